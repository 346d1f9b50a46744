// Joined lines in the rich text control (platform/LineJoins.h): a join reads as no character,
// so the caret's two places beside it are one offset. Keys that move or delete across a join
// act as if it were not there, and a control that stops wrapping takes its joins out.

#include "platform/RichTextBox.h"

#include <QKeyEvent>
#include <QTextDocument>
#include <algorithm>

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
    // Outside the history while there is none; else a step that changes no text (the saved
    // state stays), which an undo goes through into the step below. A recorded change would
    // cost the redo steps.
    const bool quiet = !d->isUndoAvailable() && !d->isRedoAvailable();
    if (d->isRedoAvailable() || coloring() || m_replaceDepth > 0) return false;
    endAction();
    std::vector<int> joins;
    for (QTextBlock b = d->begin(); b.next().isValid(); b = b.next())
        if (m_text.beforeJoin(b.blockNumber())) joins.push_back(b.position() + b.length() - 1);
    if (joins.empty()) {
        if (quiet) m_text.mayHaveJoins = false;
        return true;
    }
    // The colours of the stretch, which the change would give the colour before it.
    const bool colours = m_text.colors.lineCount() == d->blockCount();
    const QTextBlock firstBlock = d->findBlock(joins.front());
    const int line = firstBlock.blockNumber(), from = firstBlock.position();
    const int to = joins.back() + 1;
    const ColorStore::Spans spans =
        colours ? m_text.colors.slice(line, from, from, to) : ColorStore::Spans{};
    const QTextCursor caret = textCursor();
    int anchor = caret.anchor(), position = caret.position();
    m_folding = true;
    if (quiet) d->setUndoRedoEnabled(false);
    QTextCursor u(d);
    u.beginEditBlock();
    if (!quiet) linkToStepBelow();
    for (auto it = joins.rbegin(); it != joins.rend(); ++it) {
        u.setPosition(*it);
        u.setPosition(*it + 1, QTextCursor::KeepAnchor);
        u.removeSelectedText();
        if (anchor > *it) --anchor;
        if (position > *it) --position;
    }
    u.endEditBlock();
    if (quiet) d->setUndoRedoEnabled(true);
    m_folding = false;
    if (colours) {
        // Each character keeps its colour; an undo or redo puts the colours back itself.
        auto moved = [&joins](int p) {
            return p - int(std::lower_bound(joins.begin(), joins.end(), p) - joins.begin());
        };
        std::vector<ColorStore::Run> runs;
        for (size_t i = 0; i < spans.size(); ++i) {
            const int a = moved(from + spans[i].start);
            const int b = moved(i + 1 < spans.size() ? from + spans[i + 1].start : to);
            if (a < b) runs.push_back({a, b, spans[i].color});
        }
        m_text.colors.paint(line, from, runs);
        m_text.colors.forgetShown();
    }
    // An undo can bring the joins back.
    if (quiet) m_text.mayHaveJoins = false;
    m_text.prefixValid = false;
    m_text.invalidateCaches();
    QTextCursor c(d);
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
    return true;
}

} // namespace platform
