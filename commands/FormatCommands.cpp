#include "commands/FormatCommands.h"

#include "commands/DocumentFile.h"
#include "editor/Formatting.h"
#include "editor/Indentation.h"
#include "editor/MainWindowHost.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"

#include <QScrollBar>
#include <algorithm>

namespace commands {

bool FormatText(frmDocument& doc, bool selectedLines) {
    platform::RichTextBox& rtf = *doc.rtfText;
    const QString before = rtf.text();
    const int selStart = rtf.selStart();
    const int selLength = rtf.selLength();
    editor::LineSpan lines{0, -1};
    if (selectedLines && selLength > 0) lines = editor::SelectedLines(before, selStart, selLength);
    const QString after =
        editor::FormatIndentation(before, editor::IndentUnit(rtf), lines.first, lines.last);
    if (after == before) return false;
    // Lines keep their places, so a caret in view stays where it is on the screen.
    const QRect caret = rtf.cursorRect();
    const bool caretShown = rtf.viewport()->rect().intersects(caret);
    NewText in;
    in.fill = [&after](platform::RichTextBox& r) {
        r.setText(after);
        return true;
    };
    in.alwaysUndoStep = true;
    in.belongs = NewText::Belongs::Unchanged;
    LoadIntoDocument(doc, in);
    // The colouring pass leaves the caret at the start; it goes back to its characters.
    const int from = editor::MapIndentedOffset(before, after, selStart);
    const int to = editor::MapIndentedOffset(before, after, selStart + selLength);
    rtf.setSelStart(from);
    rtf.setSelLength(to - from);
    rtf.ensureCursorVisible();
    // The control scrolls by lines.
    const int line = std::max(1, rtf.cursorRect().height());
    if (caretShown)
        rtf.verticalScrollBar()->setValue(rtf.verticalScrollBar()->value() +
                                          (rtf.cursorRect().top() - caret.top()) / line);
    return true;
}

void FormatDocument(MainWindowHost& main) {
    if (frmDocument* doc = main.activeDocument()) FormatText(*doc, false);
}

void FormatSelection(MainWindowHost& main) {
    if (frmDocument* doc = main.activeDocument()) FormatText(*doc, true);
}

} // namespace commands
