#include "platform/RichTextBox.h"

#include "platform/KeyCodes.h"
#include "platform/Twips.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace platform {

int colorNumber(int red, int green, int blue) {
    return (red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16);
}

namespace {

QColor toQColor(int n) { return QColor(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff); }

int toNumber(const QTextCharFormat& f) {
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        return 0;
    const QColor c = f.foreground().color();
    return colorNumber(c.red(), c.green(), c.blue());
}

QTextCharFormat colorFormat(int n) {
    QTextCharFormat f;
    f.setForeground(toQColor(n));
    return f;
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that comes and goes with the wrapping can make a narrow control relayout
    // forever; keep the vertical one and never need the horizontal one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::onContentsChange);
    // The control reports each change of caret or selection once.
    auto notify = [this] {
        const QTextCursor c = textCursor();
        if (c.anchor() == m_lastAnchor && c.position() == m_lastPosition)
            return;
        m_lastAnchor = c.anchor();
        m_lastPosition = c.position();
        if (!coloring() && onSelChange)
            onSelChange();
    };
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, notify);
    connect(this, &QPlainTextEdit::selectionChanged, this, notify);
}

// ---- selection ------------------------------------------------------------------------------

int RichTextBox::selStart() const {
    if (coloring())
        return m_vStart;
    return toOffset(textCursor().selectionStart());
}

int RichTextBox::selLength() const {
    if (coloring())
        return m_vLength;
    const QTextCursor c = textCursor();
    return toOffset(c.selectionEnd()) - toOffset(c.selectionStart());
}

void RichTextBox::applySelection(int start, int length) {
    QTextCursor c(document());
    c.setPosition(toDocPosition(start));
    if (length > 0)
        c.setPosition(toDocPosition(start + length), QTextCursor::KeepAnchor);
    const QTextCursor cur = textCursor();
    if (cur.anchor() == c.anchor() && cur.position() == c.position())
        return;
    setTextCursor(c);
}

void RichTextBox::setSelStart(int offset) {
    offset = std::clamp(offset, 0, textLength());
    if (coloring()) {
        m_vStart = offset;
        m_vLength = 0;
        return;
    }
    QTextCursor c(document());
    c.setPosition(toDocPosition(offset));
    setTextCursor(c);
}

void RichTextBox::setSelLength(int length) {
    const int start = selStart();
    length = std::clamp(length, 0, textLength() - start);
    if (coloring()) {
        m_vLength = length;
        return;
    }
    QTextCursor c(document());
    c.setPosition(toDocPosition(start));
    c.setPosition(toDocPosition(start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::selText() const { return textRange(selStart(), selLength()); }

void RichTextBox::setSelText(const QString& text) {
    if (coloring()) {
        flushPaint();
        applySelection(m_vStart, m_vLength);
    }
    QTextCursor c = textCursor();
    QTextCharFormat fmt;
    if (c.hasSelection()) {
        fmt = formatAt(c.selectionStart());
    } else {
        fmt = c.charFormat();
    }
    insertConverted(c, text, fmt);
    setTextCursor(c);
    if (coloring()) {
        m_vStart = toOffset(c.position());
        m_vLength = 0;
    }
}

int RichTextBox::typingColor() const { return toNumber(textCursor().charFormat()); }

QTextCharFormat RichTextBox::formatAt(int pos) const {
    const QTextBlock b = document()->findBlock(pos);
    if (pos < b.position() + b.length() - 1) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (pos >= f.position() && pos < f.position() + f.length())
                return f.charFormat();
        }
    }
    // A block's break character carries the format the next block reports as its own.
    const QTextBlock next = b.next();
    return next.isValid() ? next.charFormat() : b.charFormat();
}

int RichTextBox::rangeColor(int from, int to) const {
    int found = NoColor;
    auto see = [&found](int n) {
        if (found != NoColor && found != n)
            return false;
        found = n;
        return true;
    };
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() < to;
         b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() <= from || f.position() >= to)
                continue;
            if (!see(toNumber(f.charFormat())))
                return MixedColors;
        }
        const int breakPos = b.position() + b.length() - 1;
        if (breakPos >= from && breakPos < to && b.next().isValid() &&
            !see(toNumber(b.next().charFormat())))
            return MixedColors;
    }
    return found;
}

int RichTextBox::colorAt(int offset) const {
    if (coloring())
        const_cast<RichTextBox*>(this)->flushPaint();
    const BlockInfo b = blockAtOffset(offset);
    const int col = std::min(std::clamp(offset, 0, textLength()) - b.start, b.length);
    return toNumber(formatAt(b.block.position() + col));
}

std::optional<int> RichTextBox::selColor() const {
    if (coloring())
        const_cast<RichTextBox*>(this)->flushPaint();
    const int start = selStart(), length = selLength();
    if (length == 0) {
        if (!coloring())
            return typingColor();
        QTextCursor c(document());
        c.setPosition(toDocPosition(start));
        return toNumber(c.charFormat());
    }
    const int found = rangeColor(toDocPosition(start), toDocPosition(start + length));
    if (found == MixedColors)
        return std::nullopt;
    return found == NoColor ? typingColor() : found;
}

void RichTextBox::setSelColor(int color) {
    if (coloring()) {
        if (m_vLength <= 0) {
            flushPaint();
            applySelection(m_vStart, 0);
            mergeCurrentCharFormat(colorFormat(color));
            return;
        }
        const int s = m_vStart, e = m_vStart + m_vLength;
        // Later paints win: cut what they cover out of earlier ones.
        auto it = m_paint.lower_bound(s);
        if (it != m_paint.begin()) {
            auto prev = std::prev(it);
            if (prev->second.first > s) {
                const auto [pend, pcol] = prev->second;
                prev->second.first = s;
                if (pend > e)
                    m_paint.emplace(e, std::make_pair(pend, pcol));
            }
        }
        it = m_paint.lower_bound(s);
        while (it != m_paint.end() && it->first < e) {
            if (it->second.first > e) {
                const auto rest = it->second;
                m_paint.erase(it);
                m_paint.emplace(e, rest);
                break;
            }
            it = m_paint.erase(it);
        }
        m_paint.emplace(s, std::make_pair(e, color));
        return;
    }
    m_applyingFormats = true;
    mergeCurrentCharFormat(colorFormat(color));
    m_applyingFormats = false;
}

void RichTextBox::flushPaint() {
    if (m_paint.empty())
        return;
    // Adjacent ranges of one colour become one run, in document positions.
    struct Run {
        int from, to, color;
    };
    std::vector<Run> runs;
    runs.reserve(m_paint.size());
    for (auto it = m_paint.begin(); it != m_paint.end();) {
        const int s = it->first;
        int e = it->second.first;
        const int color = it->second.second;
        for (++it; it != m_paint.end() && it->first == e && it->second.second == color; ++it)
            e = it->second.first;
        runs.push_back({toDocPosition(s), toDocPosition(e), color});
    }
    m_paint.clear();

    // One forward walk over blocks and fragments finds the runs that change anything; runs
    // that already carry their colour cost no change and no relayout. Positions are summed
    // along the walk, since asking a block or fragment for its position costs a tree search.
    std::vector<Run> changes;
    QTextBlock block = document()->findBlock(runs.front().from);
    int blockPos = block.position();
    QTextBlock::iterator frag = block.begin();
    int fragPos = blockPos;
    for (const Run& r : runs) {
        while (block.isValid() && blockPos + block.length() <= r.from) {
            blockPos += block.length();
            block = block.next();
            frag = block.begin();
            fragPos = blockPos;
        }
        // Skip the fragments of this block that end before the run.
        while (!frag.atEnd() && fragPos + frag.fragment().length() <= r.from) {
            fragPos += frag.fragment().length();
            ++frag;
        }
        bool same = true;
        QTextBlock b = block;
        int bPos = blockPos;
        QTextBlock::iterator f = frag;
        int fPos = fragPos;
        while (same && b.isValid() && bPos < r.to) {
            for (; !f.atEnd() && fPos < r.to; ++f) {
                const QTextFragment fr = f.fragment();
                if (toNumber(fr.charFormat()) != r.color) {
                    same = false;
                    break;
                }
                fPos += fr.length();
            }
            const int sep = bPos + b.length() - 1;
            const QTextBlock next = b.next();
            if (same && sep >= r.from && sep < r.to && next.isValid() &&
                toNumber(next.charFormat()) != r.color)
                same = false;
            bPos += b.length();
            b = next;
            f = b.isValid() ? b.begin() : QTextBlock::iterator();
            fPos = bPos;
        }
        if (!same)
            changes.push_back(r);
    }
    m_applyingFormats = true;
    QTextCursor c(document());
    for (const Run& r : changes) {
        c.setPosition(r.from);
        c.setPosition(r.to, QTextCursor::KeepAnchor);
        c.mergeCharFormat(colorFormat(r.color));
    }
    m_applyingFormats = false;
}

void RichTextBox::setColoring(bool on) {
    if (on) {
        if (m_coloringDepth++ == 0) {
            m_vStart = toOffset(textCursor().selectionStart());
            m_vLength = toOffset(textCursor().selectionEnd()) - m_vStart;
            m_paint.clear();
            m_editCursor = QTextCursor(document());
            m_editCursor.beginEditBlock();
        }
        return;
    }
    if (m_coloringDepth == 0)
        return;
    if (m_coloringDepth == 1) {
        flushPaint();
        m_editCursor.endEditBlock();
        m_coloringDepth = 0;
        applySelection(m_vStart, m_vLength);
        return;
    }
    --m_coloringDepth;
}

void RichTextBox::setControlFocus() {
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

// ---- wrapping -------------------------------------------------------------------------------

void RichTextBox::setRightMargin(int twips) {
    m_rightMarginTwips = twips;
    applyWrapMargin();
}

void RichTextBox::applyWrapMargin() {
    // Changing the margins resizes the viewport and can come back here; apply each value once.
    if (m_applyingMargin)
        return;
    int pad = 0;
    if (m_rightMarginTwips > 0)
        pad = std::max(0, width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() -
                              twips::toPixelsX(m_rightMarginTwips));
    if (pad == m_marginPad)
        return;
    m_applyingMargin = true;
    m_marginPad = pad;
    setViewportMargins(0, 0, pad, 0);
    m_applyingMargin = false;
}

void RichTextBox::resizeEvent(QResizeEvent* e) {
    QPlainTextEdit::resizeEvent(e);
    applyWrapMargin();
}

// ---- events ---------------------------------------------------------------------------------

void RichTextBox::insertTyped(const QString& chars) {
    QTextCursor c = textCursor();
    if (chars == u"\r") {
        // A typed break is CR LF, whatever the format it inherits says.
        QTextCharFormat f = c.charFormat();
        f.clearProperty(LfBreakProperty);
        c.insertBlock(c.blockFormat(), f);
    } else {
        c.insertText(chars);
    }
    setTextCursor(c);
    ensureCursorVisible();
}

void RichTextBox::keyPressEvent(QKeyEvent* e) {
    int code = keyCodeOf(e);
    int shift = shiftStateOf(e->modifiers());
    // A modifier key going down counts as held in its own key-down.
    if (code == vbKeyShift)
        shift |= ShiftMask;
    else if (code == vbKeyControl)
        shift |= CtrlMask;
    else if (code == vbKeyMenu)
        shift |= AltMask;
    if (onKeyDown)
        onKeyDown(code, shift);

    // The character this key produces. Ctrl alone yields only Enter's and Space's.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool alt = e->modifiers() & Qt::AltModifier;
    const QString t = e->text();
    const bool printable = !t.isEmpty() && (t.at(0).isPrint() || t.at(0) == u'\t');
    QString chars;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        chars = QStringLiteral("\r");
    } else if (ctrl) {
        if (e->key() == Qt::Key_Space)
            chars = QStringLiteral(" ");
        else if (printable) {
            // Ctrl with a character key types nothing; the control still sees its shortcut.
            if (code == 0) {
                e->accept();
                return;
            }
            QKeyEvent bare(e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                           e->nativeVirtualKey(), e->nativeModifiers(), QString(),
                           e->isAutoRepeat(), e->count());
            QPlainTextEdit::keyPressEvent(&bare);
            e->setAccepted(bare.isAccepted());
            return;
        }
    } else if (!alt && printable) {
        chars = t;
    }
    if (isReadOnly())
        chars.clear();
    if (!chars.isEmpty()) {
        e->accept();
        if (chars.size() == 1) {
            int ascii = chars.at(0).unicode();
            if (ascii == u'\r')
                ascii = vbKeyReturn;
            if (onKeyPress)
                onKeyPress(ascii);
            if (ascii == 0)
                return;
            chars = ascii == vbKeyReturn ? QStringLiteral("\r") : QString(QChar(char16_t(ascii)));
        }
        insertTyped(chars);
        return;
    }
    if (code == 0) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void RichTextBox::keyReleaseEvent(QKeyEvent* e) {
    if (onKeyUp)
        onKeyUp(keyCodeOf(e), shiftStateOf(e->modifiers()));
    QPlainTextEdit::keyReleaseEvent(e);
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    // Pasted and dropped text follows the control's own rules for line breaks.
    if (source && source->hasText())
        setSelText(source->text());
}

void RichTextBox::mousePressEvent(QMouseEvent* e) {
    QPlainTextEdit::mousePressEvent(e);
    if (onMouseDown) {
        int button = 0;
        if (e->button() == Qt::LeftButton)
            button = 1;
        else if (e->button() == Qt::RightButton)
            button = 2;
        else if (e->button() == Qt::MiddleButton)
            button = 4;
        const QPoint p = e->position().toPoint();
        onMouseDown(button, shiftStateOf(e->modifiers()), twips::fromPixelsX(p.x()),
                    twips::fromPixelsY(p.y()));
    }
}

} // namespace platform
