#pragma once
// Every key of the program, gathered when asked from what takes the keys: the actions of the
// main window (its menus, toolbar, window keys and panes), those of a document window, and the
// editing keys' table (editor/EditingKeys.h). Nothing is written down twice, so the list
// follows every key added or changed.

#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace app {

struct Shortcut {
    QString keys;  // as the desktop writes them ("Ctrl+S")
    QString does;  // the action's text, or what the editing key does
    QString where; // "File menu", "Main window", "Document text", ...
};

// The text an action shows, without its access-key marks ("&Open..." gives "Open...").
QString ActionText(const QAction& action);

// The keys of the main window's actions, a fresh document window's and the editing keys, in
// that order; one key doing the same in several places is listed once, with every place.
QList<Shortcut> ProgramShortcuts(QWidget& mainWindow);

} // namespace app
