// Folds: lines of the text hidden behind the first line of their stretch. A hidden line is a
// hidden block, so a fold's first line and its last must end blocks of their own; where a
// packed break ends them, it becomes a block break first. That change reads the same as text
// and colours, and rides in the undo step on top (undoing that step opens the fold), or goes
// unrecorded while there is no history at all.

#include "platform/RichTextBox.h"

#include "platform/PlainLayout.h"

#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>

namespace platform {

namespace {

// While a document has no history at all, a split is made with its recording off. The public
// switch would also compact the whole text's buffer each time, so the flag is set itself,
// reached as platform/UndoTrim.cpp reaches the stack.
template <typename Tag, typename Tag::Type Member> struct Reach {
    friend typename Tag::Type member(Tag) { return Member; }
};
struct UndoEnabledTag {
    using Type = bool QTextDocumentPrivate::*;
    friend Type member(UndoEnabledTag);
};
template struct Reach<UndoEnabledTag, &QTextDocumentPrivate::undoEnabled>;

void setRecording(QTextDocument* doc, bool on) {
    QTextDocumentPrivate::get(doc)->*member(UndoEnabledTag{}) = on;
}

} // namespace

PlainLayout* RichTextBox::newLayout(QTextDocument* doc) {
    auto* layout = new PlainLayout(doc);
    layout->beforeRelayout = [this, doc](const QTextBlock& block) {
        if (doc == document()) formatLine(block);
    };
    return layout;
}

std::pair<int, bool> RichTextBox::lineEndOf(int docPosition) const {
    const QTextBlock b = document()->findBlock(docPosition);
    if (!b.isValid()) return {document()->characterCount() - 1, false};
    const std::vector<int>& seps = m_text.packedBreaks(b, b.blockNumber());
    const auto it = std::lower_bound(seps.begin(), seps.end(), docPosition - b.position());
    if (it != seps.end()) return {b.position() + *it, true};
    // A joined line ends in its last piece.
    if (m_text.beforeJoin(b.blockNumber())) return lineEndOf(b.next().position());
    return {b.position() + b.length() - 1, false};
}

bool RichTextBox::splitPackedBreak(int docPosition) {
    QTextDocument* d = document();
    const bool quiet = !d->isUndoAvailable() && !d->isRedoAvailable();
    // A recorded change needs a step below to join, and would cost the redo steps.
    if (d->isRedoAvailable()) return false;
    if (coloring() || m_replaceDepth > 0) return false;
    const QTextBlock b = d->findBlock(docPosition);
    const int n = b.blockNumber(), at = b.position(), length = b.length();
    const bool colours = m_text.colors.lineCount() == d->blockCount();
    const ColorStore::Spans spans =
        colours ? m_text.colors.slice(n, at, at, at + length) : ColorStore::Spans{};
    m_folding = true;
    if (quiet) setRecording(d, false);
    QTextCursor u(d);
    if (quiet) {
        u.beginEditBlock();
    } else {
        m_joining = true;
        u.joinPreviousEditBlock();
    }
    u.setPosition(docPosition);
    u.setPosition(docPosition + 1, QTextCursor::KeepAnchor);
    QTextCharFormat f = u.charFormat();
    f.clearProperty(BreakKindProperty); // the base kind, as the packed break was
    f.clearProperty(LiteralProperty);
    u.insertBlock(u.blockFormat(), f);
    u.endEditBlock();
    m_joining = false;
    if (quiet) setRecording(d, true);
    m_folding = false;
    if (colours) {
        // One character became another: every colour stays where it was.
        std::vector<ColorStore::Run> runs;
        for (size_t i = 0; i < spans.size(); ++i) {
            const int from = at + spans[i].start;
            const int to = at + (i + 1 < spans.size() ? spans[i + 1].start : length);
            if (from < to) runs.push_back({from, to, spans[i].color});
        }
        m_text.colors.paint(n, at, runs);
        m_text.colors.forgetShown();
    }
    return true;
}

void RichTextBox::applyFolds(bool maySplit) {
    QTextDocument* d = document();
    // Folds of another text, or emptied by an edit, are gone.
    std::erase_if(m_folds, [d](const Fold& f) {
        return f.from.document() != d || f.from.position() >= f.to.position();
    });
    std::sort(m_folds.begin(), m_folds.end(),
              [](const Fold& a, const Fold& b) { return a.from.position() < b.from.position(); });
    // The outermost folds' hidden lines, from the break after the first to the last line's end.
    struct Span {
        int first, last; // the break ending the first line, the last line's last character
    };
    std::vector<Span> spans;
    int coveredTo = -1;
    for (const Fold& f : m_folds) {
        const int from = f.from.position(), to = f.to.position();
        const int firstEnd = lineEndOf(from).first;
        // On one line now, or within an outer fold.
        if (to - 1 <= firstEnd || from <= coveredTo) continue;
        spans.push_back({firstEnd, to - 1});
        coveredTo = to - 1;
    }
    // Boundaries in packed blocks become block breaks, the last first: a split moves no text.
    if (maySplit) {
        std::vector<int> breaks;
        for (const Span& s : spans) {
            if (const auto [at, packed] = lineEndOf(s.first); packed) breaks.push_back(at);
            if (const auto [at, packed] = lineEndOf(s.last); packed) breaks.push_back(at);
        }
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
            if (!splitPackedBreak(*it)) break;
        // A break put in at a cursor leaves it after the break. (In an edit block, a cursor
        // put somewhere does not lay its line out.)
        QTextCursor quiet(d);
        quiet.beginEditBlock();
        for (Fold& f : m_folds)
            f.brk.setPosition(lineEndOf(f.from.position()).first);
        quiet.endEditBlock();
    }
    // The blocks to hide: those wholly within a span.
    std::vector<std::pair<QTextCursor, QTextCursor>> hidden;
    for (const Span& s : spans) {
        // The first line's block, whether its break is packed or not, stays shown.
        const QTextBlock first = d->findBlock(s.first).next();
        QTextBlock last = d->findBlock(s.last);
        if (lineEndOf(s.last).second) last = last.previous(); // its end is packed: shown
        if (!first.isValid() || !last.isValid() || last.blockNumber() < first.blockNumber())
            continue;
        hidden.emplace_back(QTextCursor(d), QTextCursor(d));
        hidden.back().first.setPosition(first.position());
        hidden.back().second.setPosition(last.position());
    }
    int dirtyFrom = d->characterCount(), dirtyTo = -1;
    auto mark = [&](const std::pair<QTextCursor, QTextCursor>& range, bool visible) {
        if (range.first.document() != d) return;
        QTextBlock b = d->findBlock(range.first.position());
        const QTextBlock last = d->findBlock(range.second.position());
        if (!b.isValid() || !last.isValid()) return;
        dirtyFrom = std::min(dirtyFrom, b.position());
        dirtyTo = std::max(dirtyTo, last.position() + last.length());
        for (; b.isValid(); b = b.next()) {
            b.setVisible(visible);
            if (b == last) break;
        }
    };
    for (const auto& range : m_hidden)
        mark(range, true);
    for (const auto& range : hidden)
        mark(range, false);
    m_hidden = std::move(hidden);
    if (dirtyTo > dirtyFrom) {
        d->markContentsDirty(dirtyFrom, std::min(dirtyTo, d->characterCount()) - dirtyFrom);
        viewport()->update();
    }
}

bool RichTextBox::fold(int docFrom, int docTo) {
    docTo = std::min(docTo, document()->characterCount() - 1);
    if (docTo - 1 <= lineEndOf(docFrom).first) return false;
    if (isFolded(docFrom)) return true;
    QTextDocument* d = document();
    Fold f{QTextCursor(d), QTextCursor(d), QTextCursor(d)};
    f.from.setPosition(docFrom);
    f.to.setPosition(docTo);
    f.brk.setPosition(lineEndOf(docFrom).first);
    m_folds.push_back(f);
    watchCaret();
    caretOutOfFolds();
    applyFolds(true);
    return true;
}

void RichTextBox::foldEach(const std::vector<std::pair<int, int>>& stretches) {
    QTextDocument* d = document();
    // Within an edit block a cursor put somewhere does not lay its line out to find its x.
    QTextCursor quiet(d);
    quiet.beginEditBlock();
    std::vector<int> folded;
    for (const Fold& f : m_folds)
        folded.push_back(f.from.position());
    std::sort(folded.begin(), folded.end());
    for (auto [from, to] : stretches) {
        to = std::min(to, d->characterCount() - 1);
        if (to - 1 <= lineEndOf(from).first ||
            std::binary_search(folded.begin(), folded.end(), from))
            continue;
        Fold f{QTextCursor(d), QTextCursor(d), QTextCursor(d)};
        f.from.setPosition(from);
        f.to.setPosition(to);
        f.brk.setPosition(lineEndOf(from).first);
        m_folds.push_back(f);
    }
    quiet.endEditBlock();
    watchCaret();
    caretOutOfFolds();
    applyFolds(true);
}

bool RichTextBox::unfold(int docFrom) {
    const auto it = std::find_if(m_folds.begin(), m_folds.end(), [&](const Fold& f) {
        return f.from.document() == document() && f.from.position() == docFrom;
    });
    if (it == m_folds.end()) return false;
    m_folds.erase(it);
    applyFolds(true);
    return true;
}

bool RichTextBox::isFolded(int docFrom) const {
    return std::any_of(m_folds.begin(), m_folds.end(), [&](const Fold& f) {
        return f.from.document() == document() && f.from.position() == docFrom;
    });
}

void RichTextBox::unfoldAll() {
    if (m_folds.empty() && m_hidden.empty()) return;
    m_folds.clear();
    applyFolds(false);
}

std::vector<std::pair<int, int>> RichTextBox::folds() const {
    std::vector<std::pair<int, int>> out;
    for (const Fold& f : m_folds)
        if (f.from.document() == document()) out.emplace_back(f.from.position(), f.to.position());
    std::sort(out.begin(), out.end());
    return out;
}

void RichTextBox::openTouchedFolds(int position, int added) {
    if (m_resetting) {
        // A new text: nothing of the old one is hidden any more.
        m_folds.clear();
        m_hidden.clear();
        return;
    }
    const int reach = position + added;
    const size_t before = m_folds.size();
    std::erase_if(m_folds, [&](const Fold& f) {
        const int from = f.from.position(), to = f.to.position();
        if (f.from.document() != document() || from >= to) return true;
        if (reach < from || position > to) return false;
        // Undo and redo may join or split the fold's blocks: it opens.
        if (m_historyMove) return true;
        // Past the first line, or its break removed. A break put in place of the packed one
        // at the cursor (a split) leaves the cursor after it.
        auto isBreak = [this](int at) {
            const QChar c = document()->characterAt(at);
            return c == QChar::ParagraphSeparator || c == QChar(0x2028);
        };
        int b = f.brk.position();
        if (!isBreak(b)) --b;
        if (b < from || !isBreak(b)) return true;
        return reach > b || position > b;
    });
    // Inside the document's report of the change: only blocks are shown or hidden, no split.
    if (m_folds.size() != before || m_folds.empty()) applyFolds(false);
}

void RichTextBox::caretOutOfFolds() {
    // A caret that a new fold would hide goes to the start of the outermost fold around it.
    const int caret = textCursor().position();
    std::optional<int> outer;
    for (const Fold& f : m_folds) {
        const int from = f.from.position();
        if (caret > f.brk.position() && caret <= f.to.position() && (!outer || from < *outer))
            outer = from;
    }
    if (!outer) return;
    QTextCursor c(document());
    c.setPosition(*outer);
    setTextCursor(c);
}

void RichTextBox::watchCaret() {
    if (m_foldWatch) return;
    m_foldWatch = true;
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &RichTextBox::revealCaret);
}

void RichTextBox::revealCaret() {
    if (m_folds.empty()) return;
    const QTextCursor c = textCursor();
    if (c.block().isVisible() && document()->findBlock(c.anchor()).isVisible()) return;
    const int lo = std::min(c.anchor(), c.position()), hi = std::max(c.anchor(), c.position());
    std::erase_if(m_folds, [&](const Fold& f) {
        const int from = f.from.position(), to = f.to.position();
        const int firstEnd = lineEndOf(from).first;
        return (lo > firstEnd && lo <= to) || (hi > firstEnd && hi <= to);
    });
    applyFolds(false);
    // Folds inside the opened one show their own boundaries once the event is over.
    QMetaObject::invokeMethod(
        this, [this] { applyFolds(true); }, Qt::QueuedConnection);
    ensureCursorVisible();
}

void RichTextBox::replaceInAction(int docFrom, int docTo, const QString& text, int color) {
    QTextCursor c(document());
    c.setPosition(docFrom);
    c.setPosition(docTo, QTextCursor::KeepAnchor);
    m_insertColor = color;
    beginEdit(c);
    c.insertText(text);
    endEdit(c);
    m_insertColor.reset();
    mendBreakPairs();
}

} // namespace platform
