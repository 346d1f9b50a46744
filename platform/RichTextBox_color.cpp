// The rich text control's colours: kept in a ColorStore beside the document, carried along by
// its edits, changed by passes (each change one undo step of the document's), and handed to
// the layouts of the lines on screen just before they are painted.

#include "platform/RichTextBox.h"

#include "platform/Memory.h"
#include <private/qtextengine_p.h>

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace platform {

int colorNumber(int red, int green, int blue) {
    return (red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16);
}

QColor colorOf(int n) {
    return QColor(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff);
}

namespace {

// Text never coloured reads as colour 0.
int asNumber(int stored) {
    return std::max(stored, 0);
}

} // namespace

// A colour change on the document's undo stack. Undo and redo both exchange the lines' colours
// with the saved ones; the stack's order guarantees the text is as it was at the change.
class ColorUndo : public QAbstractUndoItem {
public:
    ColorUndo(RichTextBox* box, std::vector<ColorStore::Saved> saved)
        : m_box(box), m_saved(std::move(saved)) {}
    void undo() override {
        if (m_box) m_box->exchangeColors(m_saved);
    }
    void redo() override { undo(); }

private:
    QPointer<RichTextBox> m_box;
    std::vector<ColorStore::Saved> m_saved;
};

// The end of a step that goes on in a linked one (redo takes that one too), or the start of
// one that goes on below (undo takes that one too).
class StepLink : public QAbstractUndoItem {
public:
    StepLink(RichTextBox* box, bool below) : m_box(box), m_below(below) {}
    void undo() override {
        if (m_box && m_below) m_box->m_linked = true;
    }
    void redo() override {
        if (m_box && !m_below) m_box->m_linked = true;
    }

    bool below() const { return m_below; }

private:
    QPointer<RichTextBox> m_box;
    bool m_below;
};

void RichTextBox::linkToStepBelow() {
    document()->appendUndoItem(new StepLink(this, true));
}

UndoTie RichTextBox::undoTieOf(const QAbstractUndoItem* item) {
    const auto* link = dynamic_cast<const StepLink*>(item);
    if (!link) return UndoTie::None;
    return link->below() ? UndoTie::Below : UndoTie::Above;
}

void RichTextBox::resetColors() {
    m_text.removed.clear();
    std::vector<int> lengths;
    lengths.reserve(document()->blockCount());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lengths.push_back(b.length());
    m_text.colors.reset(lengths);
}

bool RichTextBox::colorsInStep() const {
    const QTextDocument* d = document();
    if (m_text.colors.lineCount() != d->blockCount() ||
        m_text.colors.totalLength() != d->characterCount())
        return false;
    int n = 0;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next(), ++n)
        if (m_text.colors.lineLength(n) != b.length()) return false;
    return true;
}

void RichTextBox::updateColors(int pos, int removed, int added) {
    QTextDocument* d = document();
    const int oldTotal = m_text.colors.totalLength(), newTotal = d->characterCount();
    if (m_text.colors.lineCount() == 0 || oldTotal < 1) {
        resetColors();
        return;
    }
    // The counts reported can take in the document's closing separator on one side only; widen
    // the change until the text after it is the same length before and after.
    pos = std::clamp(pos, 0, std::min(oldTotal, newTotal) - 1);
    int r = std::clamp(removed, 0, oldTotal - pos), a = std::clamp(added, 0, newTotal - pos);
    const int suffix = std::min(oldTotal - pos - r, newTotal - pos - a);
    r = oldTotal - pos - suffix;
    a = newTotal - pos - suffix;

    int color = ColorStore::Unpainted;
    if (m_insertColor)
        color = *m_insertColor;
    else if (m_typingColor && m_typingColor->position == pos)
        color = m_typingColor->color;
    else if (pos > 0)
        color = storedColor(pos - 1); // text before pos is unchanged, and so are its lines

    const QTextBlock first = d->findBlock(pos);
    const QTextBlock last = pos + a < newTotal ? d->findBlock(pos + a) : d->lastBlock();
    std::vector<int> lengths;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        lengths.push_back(b.length());
        if (b == last) break;
    }
    // Text the toolkit itself puts back (undo, redo) where the same stretch was removed gets
    // its colours back; text any edit removes keeps them for a while for that.
    std::optional<ColorStore::Spans> restore;
    if (!m_insertColor && a > 0)
        for (auto it = m_text.removed.rbegin(); it != m_text.removed.rend(); ++it)
            // Undo puts back what an edit or a redo removed; redo what an undo removed.
            if (it->position == pos && it->length == a &&
                (m_historyDirection == 0 || (m_historyDirection < 0) == (it->direction >= 0))) {
                restore = std::move(it->spans);
                m_text.removed.erase(std::next(it).base());
                break;
            }
    constexpr int KeptRemovals = 64, LargestKept = 1 << 20;
    if (r > 0 && r <= LargestKept) {
        if (int(m_text.removed.size()) >= KeptRemovals)
            m_text.removed.erase(m_text.removed.begin());
        m_text.removed.push_back(
            {pos, r, m_text.colors.slice(first.blockNumber(), first.position(), pos, pos + r),
             m_historyMove ? m_historyDirection : 0});
    }
    if (!m_text.colors.replace(first.blockNumber(), first.position(), pos, r, a, color, lengths)) {
        qWarning("RichTextBox: colours out of step with the text; colours cleared");
        resetColors();
        return;
    }
    if (!restore) return;
    std::vector<ColorStore::Run> runs;
    for (size_t i = 0; i < restore->size(); ++i) {
        const int to = i + 1 < restore->size() ? (*restore)[i + 1].start : a;
        runs.push_back({pos + (*restore)[i].start, pos + to, (*restore)[i].color});
    }
    m_text.colors.paint(first.blockNumber(), first.position(), runs);
}

int RichTextBox::storedColor(int pos) const {
    const QTextBlock b = document()->findBlock(pos);
    return m_text.colors.colorAt(b.blockNumber(), pos - b.position());
}

int RichTextBox::inheritedColor(int pos) const {
    // The character before, a line break at the start of a line; at the very start, where
    // nothing comes before, the first character's.
    if (pos > 0) return storedColor(pos - 1);
    return document()->characterCount() > 1 ? storedColor(0) : ColorStore::Unpainted;
}

int RichTextBox::typingColor() const {
    const QTextCursor c = textCursor();
    if (m_typingColor && !c.hasSelection() && m_typingColor->position == c.position())
        return m_typingColor->color;
    return inheritedColor(c.position());
}

int RichTextBox::firstSelectedColor() const {
    return storedColor(textCursor().selectionStart());
}

int RichTextBox::colorAt(int offset) const {
    if (coloring()) const_cast<RichTextBox*>(this)->flushPaint();
    const BlockInfo b = m_text.blockAtOffset(offset);
    const int col = std::min(std::clamp(offset, 0, m_text.textLength()) - b.start, b.length);
    return asNumber(m_text.colors.colorAt(b.number, b.docStart - b.block.position() + col));
}

std::optional<int> RichTextBox::selColor() const {
    if (coloring()) const_cast<RichTextBox*>(this)->flushPaint();
    const int start = selStart(), length = selLength();
    if (length == 0)
        return asNumber(coloring() ? inheritedColor(m_text.toDocPosition(start)) : typingColor());
    const int from = m_text.toDocPosition(start), to = m_text.toDocPosition(start + length);
    const QTextBlock b = document()->findBlock(from);
    const int found = m_text.colors.rangeColor(b.blockNumber(), b.position(), from, to);
    if (found == ColorStore::Mixed) return std::nullopt;
    return asNumber(found == ColorStore::NoColor ? typingColor() : found);
}

void RichTextBox::setSelColor(int color) {
    if (coloring()) {
        if (m_vLength <= 0) {
            flushPaint();
            applySelection(m_vStart, 0);
            m_typingColor = TypingColor{textCursor().position(), color};
            return;
        }
        m_paint.add(m_vStart, m_vStart + m_vLength, color);
        return;
    }
    const QTextCursor c = textCursor();
    if (!c.hasSelection()) {
        m_typingColor = TypingColor{c.position(), color};
        return;
    }
    const QTextBlock b = document()->findBlock(c.selectionStart());
    paintRuns({{c.selectionStart(), c.selectionEnd(), color}}, b.blockNumber(), b.position());
}

void RichTextBox::flushPaint() {
    if (m_paint.empty()) return;
    const std::vector<ColorStore::Run> all = m_paint.take();
    if (all.empty()) return;
    int line = 0, lineStart = 0;
    const std::vector<ColorStore::Run> runs = toDocRuns(all, &line, &lineStart);
    paintRuns(runs, line, lineStart);
}

std::vector<ColorStore::Run> RichTextBox::toDocRuns(const std::vector<ColorStore::Run>& runs,
                                                    int* line, int* lineStart) const {
    std::vector<ColorStore::Run> out;
    out.reserve(runs.size());
    adviseLargeBlock(out.data(), out.capacity() * sizeof(ColorStore::Run));
    const int length = m_text.textLength();
    constexpr size_t ManyRuns = 4096;
    if (runs.size() >= ManyRuns && !m_text.mayHaveJoins) {
        // A pass over much of the text: one walk along the breaks that read as CR LF, the only
        // ones an offset counts twice, costs less than a look-up per line. Break k has its CR
        // at offset crlf[k] + k and its LF one after; the LF half's position is after the break.
        // A text without CR LF breaks has its offsets for positions.
        const bool none = length == document()->characterCount() - 1;
        const std::vector<int> noBreaks;
        const std::vector<int>& crlf = none ? noBreaks : m_text.crlfBreakPositions();
        size_t k = 0;
        auto convert = [&](int o) {
            o = std::clamp(o, 0, length);
            while (k < crlf.size() && crlf[k] + int(k) + 1 < o)
                ++k;
            if (k < crlf.size() && o == crlf[k] + int(k) + 1) return crlf[k] + 1;
            return o - int(k);
        };
        for (const ColorStore::Run& r : runs) {
            const int from = convert(r.from);
            out.push_back({from, convert(r.to), r.color});
        }
        const QTextBlock first = document()->findBlock(out.front().from);
        *line = first.blockNumber();
        *lineStart = first.position();
        return out;
    }
    BlockInfo b = m_text.blockAtOffset(runs.front().from);
    *line = b.number;
    *lineStart = b.block.position();
    // One forward walk over the lines: offsets grow by a line's text and its break's width.
    auto convert = [&](int o) {
        o = std::clamp(o, 0, length);
        while (!b.last() && o >= b.start + b.length + b.breakWidth) {
            const BlockInfo next = m_text.nextLine(b);
            if (!next.block.isValid()) break;
            b = next;
        }
        const int col = o - b.start;
        return col <= b.length ? b.docStart + col : b.docStart + b.length + 1;
    };
    for (const ColorStore::Run& r : runs) {
        const int from = convert(r.from);
        out.push_back({from, convert(r.to), r.color});
    }
    return out;
}

void RichTextBox::paintRuns(const std::vector<ColorStore::Run>& runs, int line, int lineStart) {
    std::vector<ColorStore::Saved> saved = m_text.colors.paint(line, lineStart, runs);
    if (saved.empty()) return;
    showColors();
    QTextDocument* d = document();
    if (!d->isUndoRedoEnabled()) return;
    QTextCursor c(d);
    beginEdit(c, true);
    d->appendUndoItem(new ColorUndo(this, std::move(saved)));
    endEdit(c);
}

void RichTextBox::exchangeColors(std::vector<ColorStore::Saved>& saved) {
    m_text.colors.exchange(saved);
    // Within an undo or redo that also changes the text, marking lines dirty would hand the
    // change to the layout before the document reports it: the lines are shown after it.
    if (!m_historyMove) showColors();
}

void RichTextBox::beginEdit(QTextCursor& cursor, bool colours) {
    // Only a step of the control's own can be taken further: the toolkit's single edits cannot.
    const bool open = (coloring() && m_passEdited) ||
                      (m_actionOpen && document()->availableUndoSteps() == m_actionTop);
    if (open && m_topColours == colours) {
        m_joining = true;
        cursor.joinPreviousEditBlock();
    } else if (open) {
        // Colours and the text they colour are steps of their own, linked: within one step the
        // document reports its text changes only at the end, after the colours were put back.
        QTextCursor below(document());
        m_joining = true;
        below.joinPreviousEditBlock();
        document()->appendUndoItem(new StepLink(this, false));
        below.endEditBlock();
        m_joining = false;
        cursor.beginEditBlock();
        document()->appendUndoItem(new StepLink(this, true));
    } else {
        cursor.beginEditBlock();
    }
    m_topColours = colours;
    if (coloring()) m_passEdited = true;
}

void RichTextBox::endEdit(QTextCursor& cursor) {
    cursor.endEditBlock();
    m_joining = false;
    openAction();
}

void RichTextBox::openAction() {
    m_actionOpen = true;
    m_actionTop = document()->availableUndoSteps();
    if (m_actionEndQueued) return;
    m_actionEndQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_actionEndQueued = false;
            endAction();
            boundHistory();
        },
        Qt::QueuedConnection);
}

void RichTextBox::continueTypingRun() {
    const int top = document()->availableUndoSteps();
    if (!m_actionOpen || top != m_actionTop || !m_typed || textCursor().hasSelection() ||
        textCursor().position() != m_typed->position)
        return;
    m_typingRun = TypingRun{m_typed->position, top, m_topColours, m_typed->inRun};
}

void RichTextBox::endAction() {
    m_actionOpen = false;
    m_typed.reset();
    m_mendFrom = m_mendTo = -1;
}

void RichTextBox::setShownColors(std::vector<std::pair<int, int>> map) {
    if (map == m_shownColors) return;
    m_shownColors = std::move(map);
    // Every line is painted again in its new shades as it comes into view.
    m_text.colors.forgetShown();
    viewport()->update();
}

int RichTextBox::shownColor(int stored) const {
    for (const auto& [from, to] : m_shownColors)
        if (from == stored) return to;
    return stored;
}
namespace {
// Where the run that ends a line ends in its layout's formats: past any line's end.
constexpr int OpenEnd = 1 << 30;
} // namespace

QList<QTextLayout::FormatRange> RichTextBox::lineFormats(const QTextBlock& b, int n) const {
    const ColorStore::Spans& spans = m_text.colors.spans(n);
    const int chars = b.length() - 1;
    QList<QTextLayout::FormatRange> ranges;
    for (size_t i = 0; i < spans.size(); ++i) {
        const int from = spans[i].start;
        const int to = std::min(i + 1 < spans.size() ? spans[i + 1].start : chars, chars);
        if (spans[i].color == ColorStore::Unpainted || from >= to) continue;
        QTextLayout::FormatRange range;
        range.start = from;
        // The run that ends the line runs on past it, so that keys typed at the line's end in
        // its colour leave the line's formats as they were.
        range.length = to == chars ? OpenEnd - from : to - from;
        range.format.setForeground(colorOf(shownColor(spans[i].color)));
        ranges.append(range);
    }
    return ranges;
}

void RichTextBox::formatLine(const QTextBlock& b) {
    if (m_applyingFormats || m_resetting || m_text.colors.lineCount() != document()->blockCount())
        return;
    const int n = b.blockNumber();
    QTextLayout* layout = b.layout();
    const QList<QTextLayout::FormatRange> ranges = lineFormats(b, n);
    m_text.colors.markShown(n);
    if (b.length() <= 1 || layout->formats() == ranges) return;
    // The engine's own call: the layout's would report a change of the document.
    layout->engine()->setFormats(ranges);
}

void RichTextBox::showColors() {
    QTextDocument* d = document();
    if (m_text.colors.lineCount() != d->blockCount()) return;
    const qreal bottom = viewport()->height();
    QAbstractTextDocumentLayout* documentLayout = d->documentLayout();
    QTextBlock b = firstVisibleBlock();
    // Each line's top is the bottom of the one before: a line is measured (and so laid out)
    // only once its colours are in.
    qreal top = contentOffset().y();
    for (int n = b.isValid() ? b.blockNumber() : 0; b.isValid(); b = b.next(), ++n) {
        // A folded line is coloured when it shows again: asking a hidden block's geometry
        // would lay it out.
        if (!b.isVisible()) continue;
        if (top > bottom) break;
        if (!m_text.colors.shown(n)) {
            m_text.colors.markShown(n);
            const QList<QTextLayout::FormatRange> ranges = lineFormats(b, n);
            QTextLayout* layout = b.layout();
            // An empty line has nothing to colour, what its layout still holds shows nowhere,
            // and formats the layout already holds need no new layout.
            if (b.length() > 1 && !(ranges.isEmpty() && layout->formats().isEmpty()) &&
                layout->formats() != ranges) {
                if (m_painting) {
                    // The paint lays the line out as it reaches it, once; the layout's own call
                    // would have the document lay it out at once and the paint again.
                    layout->engine()->setFormats(ranges);
                } else {
                    // Colours change no metrics, but a layout given formats must be laid out
                    // again; that also repaints the line. The layout counts the characters
                    // changed twice, so one character keeps the change to this line (and the
                    // repaint to it, not the whole view).
                    layout->setFormats(ranges);
                    d->markContentsDirty(b.position(), 1);
                }
            }
        }
        top += documentLayout->blockBoundingRect(b).height();
    }
}

void RichTextBox::paintEvent(QPaintEvent* e) {
    {
        // Lines coloured now are painted by this paint; the repaints they ask for would only
        // paint them twice.
        const QSignalBlocker quiet(document()->documentLayout());
        m_painting = true;
        showColors();
        m_painting = false;
    }
    QPlainTextEdit::paintEvent(e);
}

} // namespace platform
