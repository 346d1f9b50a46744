#pragma once
// The files last opened or saved, newest first, as the File menu lists them.

#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class MainWindowHost;

namespace commands {

class RecentFiles {
public:
    static constexpr int Max = 8;
    // Kept in the settings store's section of this name, one key a file ("File1" the newest).
    static constexpr const char* Section = "RecentFiles";

    static QStringList list();
    // Puts the file first, once, dropping the oldest beyond Max.
    static void add(const QString& path);
    static void remove(const QString& path);
};

// Lays the list out in the File menu: the first entry in the slot action, the others after it,
// each with its number as access key; the slot and the separator after it show only with
// entries.
void FillRecentFilesMenu(MainWindowHost& main, QMenu* file, QAction* slot, QAction* separator);
// Opens a listed file as File > Open does; one that is gone is taken off the list, with a
// message naming it.
void OpenRecentFile(MainWindowHost& main, const QString& path);

} // namespace commands
