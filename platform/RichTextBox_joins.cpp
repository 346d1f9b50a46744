// Joined lines in the rich text control (platform/LineJoins.h): a join reads as no character,
// so the caret's two places beside it are one offset. Keys that move or delete across a join
// act as if it were not there, and a control that stops wrapping takes its joins out.

#include "platform/RichTextBox.h"

#include <QKeyEvent>
#include <QTextDocument>

namespace platform {

void RichTextBox::stepOffJoin(QKeyEvent* e) {
    // Backspace right after a join, or Delete right before one, would remove the join, which
    // changes no text: the caret goes to the join's other side first.
    const bool back = e->key() == Qt::Key_Backspace, forward = e->key() == Qt::Key_Delete;
    QTextCursor c = textCursor();
    if ((!back && !forward) || c.hasSelection() || isReadOnly()) return;
    int pos = c.position();
    for (;;) {
        const QTextBlock b = document()->findBlock(pos);
        if (back && pos == b.position() && m_text.afterJoin(b.blockNumber()))
            --pos;
        else if (forward && pos == b.position() + b.length() - 1 &&
                 m_text.beforeJoin(b.blockNumber()))
            ++pos;
        else
            break;
    }
    if (pos == c.position()) return;
    c.setPosition(pos);
    setTextCursor(c);
}

void RichTextBox::toolkitKeyOverJoins(QKeyEvent* e) {
    // A move that only crossed a join left the caret at the same offset: the key goes on.
    const int revision = document()->revision();
    const int from = textCursor().position();
    const int offset = m_text.toOffset(from);
    toolkitKey(e);
    const int to = textCursor().position();
    if (document()->revision() == revision && to != from && m_text.toOffset(to) == offset)
        toolkitKey(e);
}

void RichTextBox::setLineWrapMode(LineWrapMode mode) {
    // Without wrapping, the pieces of a joined line would show as lines of their own.
    if (mode == NoWrap && m_text.mayHaveJoins) unjoinLines();
    QPlainTextEdit::setLineWrapMode(mode);
}

bool RichTextBox::unjoinLines() {
    QTextDocument* d = document();
    // As a fold's split: no step of its own, so outside the history while there is none, or
    // within the step on top; a recorded change would cost the redo steps.
    const bool quiet = !d->isUndoAvailable() && !d->isRedoAvailable();
    if (d->isRedoAvailable() || coloring() || m_replaceDepth > 0) return false;
    std::vector<int> joins;
    for (QTextBlock b = d->begin(); b.next().isValid(); b = b.next())
        if (m_text.beforeJoin(b.blockNumber())) joins.push_back(b.position() + b.length() - 1);
    const QTextCursor caret = textCursor();
    int anchor = caret.anchor(), position = caret.position();
    m_folding = true;
    if (quiet) d->setUndoRedoEnabled(false);
    QTextCursor u(d);
    if (quiet) {
        u.beginEditBlock();
    } else {
        m_joining = true;
        u.joinPreviousEditBlock();
    }
    for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
        u.setPosition(*it);
        u.setPosition(*it + 1, QTextCursor::KeepAnchor);
        u.removeSelectedText();
        if (anchor > *it) --anchor;
        if (position > *it) --position;
    }
    u.endEditBlock();
    m_joining = false;
    if (quiet) d->setUndoRedoEnabled(true);
    m_folding = false;
    m_text.mayHaveJoins = false;
    m_text.prefixValid = false;
    m_text.invalidateCaches();
    QTextCursor c(d);
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
    return true;
}

} // namespace platform
