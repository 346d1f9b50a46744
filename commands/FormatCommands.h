#pragma once
// Tools > Format Document and Format Selection: the active document re-indented by the nesting
// of its elements, in one undo step, coloured afresh. With no document window open they do
// nothing.

class MainWindowHost;
class frmDocument;

namespace commands {

// Re-indents the whole text, or with `selectedLines` the lines the selection touches (the whole
// text when nothing is selected). The caret and selection stay on their characters. False, with
// the text, its history and its saved state untouched, when the lines are formatted already.
bool FormatText(frmDocument& doc, bool selectedLines);

void FormatDocument(MainWindowHost& main);
void FormatSelection(MainWindowHost& main);

} // namespace commands
