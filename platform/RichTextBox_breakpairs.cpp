// The rich text control's lone CR and lone LF brought side by side by an edit: the text reads
// them back as one CR LF, so the control makes them one break too, in the edit's own step.

#include "platform/RichTextBox.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <algorithm>

namespace platform {

bool RichTextBox::mendBreakPair(int pos) {
    // pos is the position of the LF; the CR is just before it.
    if (m_text.breakAtPosition(pos - 1) != u'\r' || m_text.breakAtPosition(pos) != u'\n')
        return false;
    // In CR LF offsets the two breaks are where the one is: the selection stays where it was,
    // and a caret between them goes after the break.
    const int start = selStart(), length = selLength();
    QTextCursor c(document());
    m_insertColor = storedColor(pos - 1);
    m_mending = true;
    beginEdit(c);
    c.setPosition(pos - 1);
    c.setPosition(pos + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f = c.charFormat();
    c.removeSelectedText();
    f.clearProperty(LiteralProperty);
    m_text.markKind(f, CrLfKind);
    c.insertBlock(c.blockFormat(), f);
    endEdit(c);
    m_mending = false;
    m_insertColor.reset();
    if (!coloring()) {
        const bool typing = m_typingColor.has_value();
        const std::optional<TypingColor> kept = m_typingColor;
        applySelection(start, length);
        if (typing) m_typingColor = TypingColor{textCursor().position(), kept->color};
    }
    return true;
}

bool RichTextBox::removalJoinsBreaks(QKeyEvent* e) {
    if (!m_text.mayHaveOther || isReadOnly()) return false;
    const bool cut = e->matches(QKeySequence::Cut);
    const bool back = e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier);
    const bool del = e->matches(QKeySequence::Delete);
    if (!cut && !back && !del) return false;
    QTextCursor c = textCursor();
    int from = c.selectionStart(), to = c.selectionEnd();
    if (!c.hasSelection()) {
        if (cut) return false;
        QTextCursor probe = c;
        probe.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                           QTextCursor::KeepAnchor);
        from = probe.selectionStart();
        to = probe.selectionEnd();
    }
    if (from == to || m_text.breakAtPosition(from - 1) != u'\r' ||
        m_text.breakAtPosition(to) != u'\n')
        return false;
    if (cut) copy();
    beginEdit(c);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    endEdit(c);
    setTextCursor(c);
    mendBreakPairs();
    ensureCursorVisible();
    return true;
}

void RichTextBox::mendBreakPairs() {
    if (m_mendFrom < 0) return;
    const int from = m_mendFrom, to = m_mendTo;
    m_mendFrom = m_mendTo = -1;
    if (!m_text.mayHaveOther) return;
    // The far end first: mending there leaves the near one where it was.
    const int end = document()->characterCount() - 1;
    if (to != from) mendBreakPair(std::clamp(to, 0, end));
    mendBreakPair(std::clamp(from, 0, end));
}

} // namespace platform
