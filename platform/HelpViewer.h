#pragma once
// The help viewer: shows the program's help file with the desktop's viewer for its type.

#include <QString>

class QWidget;

namespace platform {

// Help commands, as the Help menu passes them.
enum HelpCommand { HelpContents = 3, HelpPartialKey = 261 };

struct HelpResult {
    bool ok = false;
    QString description; // why it failed; empty on success
};

// Opens helpFile for the command. The desktop viewer has no keyword search of its own, so the
// partial-key command opens the file as the contents command does and the keyword is not used.
// Fails with a description when no file is named, the file does not exist, the command is
// unknown or no viewer takes the file.
HelpResult ShowHelp(QWidget* owner, const QString& helpFile, int command,
                    const QString& keyword = QString());

} // namespace platform
