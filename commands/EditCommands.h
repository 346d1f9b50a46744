#pragma once
// The clipboard commands, printing and the toolbar's tag buttons, all on the active document
// window; with none open they do nothing.

#include <QString>

class MainWindowHost;

namespace commands {

// Copy puts the selection on the clipboard as its text and as rich-text markup; Cut copies and
// then removes the selection, even when the clipboard could not take it.
void EditCopy(MainWindowHost& main);
void EditCut(MainWindowHost& main);
// Paste replaces the selection with the clipboard's rich text (its text in its colours) or,
// failing that, its plain text; an empty clipboard just removes the selection.
void EditPaste(MainWindowHost& main);

// Asks for a printer and prints the selection, or the whole text when nothing is selected.
void PrintCommand(MainWindowHost& main);

// The tag a toolbar button inserts, or empty for a button without one.
QString ToolbarTag(const QString& key);
// Puts the button's tag in place of the selection, the caret after it. False for a key
// without a tag or with no document window open.
bool InsertToolbarTag(MainWindowHost& main, const QString& key);

} // namespace commands
