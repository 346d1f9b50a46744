#include "platform/RichTextBox.h"

#include "platform/KeyCodes.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>

namespace platform {

int colorNumber(int red, int green, int blue) {
    return (red & 0xff) | ((green & 0xff) << 8) | ((blue & 0xff) << 16);
}

namespace {

constexpr QChar kParagraph = QChar::ParagraphSeparator; // U+2029, a block break in raw text
constexpr QChar kLineSep = QChar::LineSeparator;        // U+2028, a lone LF inside its line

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

QString RichTextBox::toDocumentForm(const QString& text) {
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += kLineSep;
        } else {
            out += c;
        }
    }
    return out;
}

QString RichTextBox::fromDocumentForm(const QString& raw) {
    QString out;
    out.reserve(raw.size() + raw.size() / 32);
    for (const QChar c : raw) {
        if (c == kParagraph || c == u'\n')
            out += u"\r\n";
        else if (c == kLineSep)
            out += u'\n';
        else
            out += c;
    }
    return out;
}

RichTextBox::RichTextBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A scroll bar that comes and goes with the wrapping can make a narrow control relayout
    // forever; keep the vertical one and never need the horizontal one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) {
        if (!m_applyingFormats)
            invalidateCaches();
    });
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

void RichTextBox::invalidateCaches() {
    m_cacheValid = false;
    m_textBlockNumber = -1;
    m_textCache.clear();
}

// ---- offsets --------------------------------------------------------------------------------

int RichTextBox::textLength() const {
    const QTextDocument* d = document();
    return d->characterCount() - 1 + d->blockCount() - 1;
}

RichTextBox::BlockInfo RichTextBox::infoFor(const QTextBlock& block, int number) const {
    return {block, number, block.position() + number, block.length() - 1};
}

RichTextBox::BlockInfo RichTextBox::blockAtOffset(int offset) const {
    offset = std::clamp(offset, 0, textLength());
    auto inside = [offset](const BlockInfo& b) {
        return offset >= b.start && offset <= b.start + b.length + 1;
    };
    if (m_cacheValid && m_cache.block.isValid()) {
        if (inside(m_cache))
            return m_cache;
        // Scans move forward a few lines at a time; walk instead of searching.
        BlockInfo b = m_cache;
        for (int step = 0; step < 64 && offset > b.start + b.length + 1; ++step) {
            const QTextBlock next = b.block.next();
            if (!next.isValid())
                break;
            b = infoFor(next, b.number + 1);
            if (inside(b)) {
                m_cache = b;
                return b;
            }
        }
    }
    const QTextDocument* d = document();
    int lo = 0, hi = d->blockCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (d->findBlockByNumber(mid).position() + mid <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    m_cache = infoFor(d->findBlockByNumber(lo), lo);
    m_cacheValid = true;
    return m_cache;
}

int RichTextBox::toDocPosition(int offset) const {
    const BlockInfo b = blockAtOffset(offset);
    const int col = std::clamp(offset, 0, textLength()) - b.start;
    if (col <= b.length)
        return b.block.position() + col;
    return b.block.position() + b.block.length(); // between CR and LF: after the break
}

int RichTextBox::toOffset(int pos) const {
    if (m_cacheValid && m_cache.block.isValid() && pos >= m_cache.block.position() &&
        pos < m_cache.block.position() + m_cache.block.length())
        return pos + m_cache.number;
    const QTextBlock b = document()->findBlock(pos);
    return pos + (b.isValid() ? b.blockNumber() : document()->blockCount() - 1);
}

const QString& RichTextBox::blockText(const BlockInfo& info) const {
    if (m_textBlockNumber != info.number) {
        m_textCache = info.block.text();
        m_textCache.replace(kLineSep, u'\n');
        m_textBlockNumber = info.number;
    }
    return m_textCache;
}

// ---- text -----------------------------------------------------------------------------------

QString RichTextBox::text() const { return fromDocumentForm(document()->toRawText()); }

void RichTextBox::setText(const QString& text) {
    m_paint.clear();
    invalidateCaches();
    document()->setPlainText(toDocumentForm(text));
    invalidateCaches();
    if (coloring()) {
        m_vStart = 0;
        m_vLength = 0;
    }
}

QChar RichTextBox::charAt(int offset) const {
    if (offset < 0 || offset >= textLength())
        return {};
    const BlockInfo b = blockAtOffset(offset);
    const int col = offset - b.start;
    if (col < b.length) {
        const QChar c = document()->characterAt(b.block.position() + col);
        return c == kLineSep ? QChar(u'\n') : c;
    }
    return col == b.length ? QChar(u'\r') : QChar(u'\n');
}

int RichTextBox::find(const QString& needle, int from) const {
    if (needle.isEmpty())
        return -1;
    from = std::max(from, 0);
    if (from >= textLength())
        return -1;
    if (needle.contains(u'\r') || needle.contains(u'\n')) {
        const int i = int(text().indexOf(needle, from));
        return i;
    }
    // A needle without line-break characters never spans a break: search line by line.
    BlockInfo b = blockAtOffset(from);
    int col = std::max(0, from - b.start);
    for (;;) {
        if (col < b.length) {
            const int i = int(blockText(b).indexOf(needle, col));
            if (i >= 0)
                return b.start + i;
        }
        const QTextBlock next = b.block.next();
        if (!next.isValid())
            return -1;
        b = infoFor(next, b.number + 1);
        col = 0;
    }
}

QString RichTextBox::textRange(int from, int length) const {
    QString out;
    from = std::max(from, 0);
    const int end = std::min(from + std::max(length, 0), textLength());
    if (from >= end)
        return out;
    out.reserve(end - from);
    BlockInfo b = blockAtOffset(from);
    int pos = from;
    while (pos < end) {
        const int col = pos - b.start;
        if (col < b.length) {
            const int take = std::min(b.length - col, end - pos);
            out += QStringView(blockText(b)).mid(col, take);
            pos += take;
            continue;
        }
        if (col == b.length) {
            out += u'\r';
            ++pos;
            continue;
        }
        out += u'\n';
        ++pos;
        const QTextBlock next = b.block.next();
        if (!next.isValid())
            break;
        b = infoFor(next, b.number + 1);
    }
    return out;
}

bool RichTextBox::loadFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    setText(decode8Bit(bytes));
    return true;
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
    c.insertText(toDocumentForm(text), fmt);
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
    m_applyingFormats = true;
    QTextCursor c(document());
    auto it = m_paint.begin();
    while (it != m_paint.end()) {
        const int s = it->first;
        int e = it->second.first;
        const int color = it->second.second;
        ++it;
        while (it != m_paint.end() && it->first == e && it->second.second == color) {
            e = it->second.first;
            ++it;
        }
        const int ds = toDocPosition(s), de = toDocPosition(e);
        // Leave ranges that already carry the colour alone: no change, no relayout.
        if (rangeColor(ds, de) == color)
            continue;
        c.setPosition(ds);
        c.setPosition(de, QTextCursor::KeepAnchor);
        c.mergeCharFormat(colorFormat(color));
    }
    m_paint.clear();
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
    if (chars == u"\r")
        c.insertBlock();
    else
        c.insertText(chars);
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
