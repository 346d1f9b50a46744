// The rich text control's text model: CR LF offsets over a document that holds one block per
// line, and reading and writing the text in that form.

#include "platform/RichTextBox.h"

#include "platform/Rtf.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTextDocument>
#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Text in CR LF form split into the document's lines: "\n" for every break, with the kind of
// each break (true for a lone LF).
struct Lines {
    QString text;
    std::vector<bool> lf;
};

Lines toLines(const QString& in) {
    Lines out;
    out.text.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in.at(i);
        if (c == u'\r') {
            out.text += u'\n';
            out.lf.push_back(false);
            if (i + 1 < n && in.at(i + 1) == u'\n') ++i;
        } else if (c == u'\n') {
            out.text += u'\n';
            out.lf.push_back(true);
        } else {
            out.text += c;
        }
    }
    return out;
}

} // namespace

void RichTextBox::invalidateCaches() {
    m_cacheValid = false;
    m_textBlockNumber = -1;
    m_textCache.clear();
    m_length = -1;
}

void RichTextBox::onContentsChange(int position, int removed, int added) {
    if (m_applyingFormats) return;
    invalidateCaches();
    if (!m_resetting) updateColors(position, removed, added);
    // Only a change that adds or removes line breaks moves the count of breaks before a line.
    if (m_prefixValid && (int(m_crlfPrefix.size()) != document()->blockCount() + 1 ||
                          document()->findBlock(position) !=
                              document()->findBlock(position + std::max(added, removed))))
        m_prefixValid = false;
}

bool RichTextBox::isLfBreak(const QTextBlock& block) const {
    const QTextBlock next = block.next();
    return next.isValid() && next.charFormat().hasProperty(LfBreakProperty);
}

int RichTextBox::crlfBreaksBefore(int n) const {
    if (!m_mayHaveLf) return n;
    if (!m_prefixValid || int(m_crlfPrefix.size()) != document()->blockCount() + 1) {
        m_crlfPrefix.assign(1, 0);
        m_crlfPrefix.reserve(document()->blockCount() + 1);
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            m_crlfPrefix.push_back(m_crlfPrefix.back() + (b.next().isValid() && !isLfBreak(b)));
        m_prefixValid = true;
    }
    return m_crlfPrefix[std::clamp(n, 0, int(m_crlfPrefix.size()) - 1)];
}

int RichTextBox::textLength() const {
    if (m_length < 0) {
        const QTextDocument* d = document();
        m_length = d->characterCount() - 1 + crlfBreaksBefore(d->blockCount() - 1);
    }
    return m_length;
}

RichTextBox::BlockInfo RichTextBox::infoFor(const QTextBlock& block, int number) const {
    const int width = !block.next().isValid() ? 0 : isLfBreak(block) ? 1 : 2;
    return {block, number, block.position() + crlfBreaksBefore(number), block.length() - 1, width};
}

RichTextBox::BlockInfo RichTextBox::blockAtOffset(int offset) const {
    offset = std::clamp(offset, 0, textLength());
    auto inside = [offset](const BlockInfo& b) {
        return offset >= b.start &&
               (offset < b.start + b.length + b.breakWidth || b.breakWidth == 0);
    };
    if (m_cacheValid && m_cache.block.isValid()) {
        if (inside(m_cache)) return m_cache;
        // Scans move forward a few lines at a time; walk instead of searching.
        BlockInfo b = m_cache;
        for (int step = 0; step < 64 && offset >= b.start + b.length + b.breakWidth; ++step) {
            const QTextBlock next = b.block.next();
            if (!next.isValid()) break;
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
        if (d->findBlockByNumber(mid).position() + crlfBreaksBefore(mid) <= offset)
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
    if (col <= b.length) return b.block.position() + col;
    return b.block.position() + b.block.length(); // between CR and LF: after the break
}

int RichTextBox::toOffset(int pos) const {
    if (m_cacheValid && m_cache.block.isValid() && pos >= m_cache.block.position() &&
        pos < m_cache.block.position() + m_cache.block.length())
        return m_cache.start + (pos - m_cache.block.position());
    const QTextBlock b = document()->findBlock(pos);
    if (!b.isValid()) return textLength();
    return pos + crlfBreaksBefore(b.blockNumber());
}

const QString& RichTextBox::blockText(const BlockInfo& info) const {
    if (m_textBlockNumber != info.number) {
        m_textCache = info.block.text();
        m_textBlockNumber = info.number;
    }
    return m_textCache;
}

QString RichTextBox::text() const {
    // The raw text in one sized pass, each break widened to its own kind: CR LF unless the
    // break table says the line ends in a lone LF.
    const QString raw = document()->toRawText();
    const char16_t* in = reinterpret_cast<const char16_t*>(raw.constData());
    const qsizetype n = raw.size();
    QString out(textLength(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    char16_t* const outEnd = o + out.size();
    int line = 0;
    for (qsizetype i = 0; i < n && o < outEnd; ++i) {
        if (in[i] != QChar::ParagraphSeparator) {
            *o++ = in[i];
            continue;
        }
        ++line;
        if (!m_mayHaveLf || crlfBreaksBefore(line) != crlfBreaksBefore(line - 1))
            *o++ = u'\r';
        if (o < outEnd)
            *o++ = u'\n';
    }
    return out;
}

void RichTextBox::setText(const QString& text) {
    m_paint.clear();
    m_typingColor.reset();
    const Lines lines = toLines(text);
    m_resetting = true;
    document()->setPlainText(lines.text);
    m_resetting = false;
    const qsizetype lfCount = std::count(lines.lf.begin(), lines.lf.end(), true);
    m_mayHaveLf = lfCount > 0;
    m_prefixValid = false;
    if (m_mayHaveLf) {
        // Mark the lone LF breaks, outside the undo history. Where most breaks are LF, one
        // mark over everything and unmarking the CR LF breaks is fewer changes.
        const bool mostlyLf = lfCount * 2 > qsizetype(lines.lf.size());
        QTextDocument* d = document();
        d->setUndoRedoEnabled(false);
        m_applyingFormats = true;
        QTextCursor c(d);
        QTextCharFormat mark;
        mark.setProperty(LfBreakProperty, true);
        if (mostlyLf) {
            c.select(QTextCursor::Document);
            c.mergeCharFormat(mark);
        }
        QTextBlock b = d->begin();
        for (bool lf : lines.lf) {
            if (lf != mostlyLf) {
                const int sep = b.position() + b.length() - 1;
                c.setPosition(sep);
                c.setPosition(sep + 1, QTextCursor::KeepAnchor);
                QTextCharFormat f;
                if (lf) f.setProperty(LfBreakProperty, true);
                c.setCharFormat(f);
            }
            b = b.next();
        }
        m_applyingFormats = false;
        d->setUndoRedoEnabled(true);
    }
    invalidateCaches();
    if (m_mayHaveLf) {
        // The kind of every break is known here; asking the document for it costs a search per
        // line. Entry n counts the CR LF breaks before line n; the last line has no break.
        m_crlfPrefix.assign(1, 0);
        m_crlfPrefix.reserve(lines.lf.size() + 2);
        for (bool lf : lines.lf) m_crlfPrefix.push_back(m_crlfPrefix.back() + (lf ? 0 : 1));
        m_crlfPrefix.push_back(m_crlfPrefix.back());
        m_prefixValid = int(m_crlfPrefix.size()) == document()->blockCount() + 1;
    }
    resetColors();
    if (coloring()) {
        m_vStart = 0;
        m_vLength = 0;
    }
}

void RichTextBox::insertConverted(QTextCursor& c, const QString& text, QTextCharFormat format) {
    format.clearProperty(LfBreakProperty);
    const Lines lines = toLines(text);
    if (lines.lf.empty()) {
        c.insertText(lines.text, format);
        return;
    }
    c.beginEditBlock();
    if (c.hasSelection()) c.removeSelectedText();
    qsizetype from = 0;
    for (bool lf : lines.lf) {
        const qsizetype at = lines.text.indexOf(u'\n', from);
        if (at > from) c.insertText(lines.text.mid(from, at - from), format);
        QTextCharFormat breakFormat = format;
        if (lf) {
            breakFormat.setProperty(LfBreakProperty, true);
            m_mayHaveLf = true;
        }
        c.insertBlock(c.blockFormat(), breakFormat);
        from = at + 1;
    }
    if (from < lines.text.size()) c.insertText(lines.text.mid(from), format);
    c.endEditBlock();
    m_prefixValid = false;
    invalidateCaches();
}

QChar RichTextBox::charAt(int offset) const {
    if (offset < 0 || offset >= textLength()) return {};
    const BlockInfo b = blockAtOffset(offset);
    const int col = offset - b.start;
    if (col < b.length) return document()->characterAt(b.block.position() + col);
    return col == b.length && b.breakWidth == 2 ? QChar(u'\r') : QChar(u'\n');
}

int RichTextBox::find(const QString& needle, int from) const {
    return findBefore(needle, from, std::numeric_limits<int>::max());
}

int RichTextBox::findBefore(const QString& needle, int from, int end) const {
    if (needle.isEmpty()) return -1;
    from = std::max(from, 0);
    end = std::min(end, textLength());
    if (from >= end) return -1;
    if (needle.contains(u'\r') || needle.contains(u'\n')) {
        const int i = int(text().indexOf(needle, from));
        return i < end ? i : -1;
    }
    // A needle without line-break characters never spans a break: search line by line.
    BlockInfo b = blockAtOffset(from);
    int col = std::max(0, from - b.start);
    for (;;) {
        if (col < b.length) {
            const int i = int(blockText(b).indexOf(needle, col));
            if (i >= 0) return b.start + i < end ? b.start + i : -1;
        }
        const QTextBlock next = b.block.next();
        if (!next.isValid() || b.start + b.length + b.breakWidth >= end) return -1;
        b = infoFor(next, b.number + 1);
        col = 0;
    }
}

QString RichTextBox::textRange(int from, int length) const {
    QString out;
    from = std::max(from, 0);
    const int end = std::min(from + std::max(length, 0), textLength());
    if (from >= end) return out;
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
        if (col == b.length && b.breakWidth == 2) {
            out += u'\r';
            ++pos;
            continue;
        }
        out += u'\n';
        ++pos;
        const QTextBlock next = b.block.next();
        if (!next.isValid()) break;
        b = infoFor(next, b.number + 1);
    }
    return out;
}

bool RichTextBox::loadFile(const QString& path, QString* error, TextEncoding* encoding) {
    QByteArray bytes;
    if (!readFileBytes(path, &bytes, error)) return false;
    if (!isRtf(bytes)) {
        DecodedText decoded = decodeText(bytes);
        setText(decoded.text);
        if (encoding) *encoding = decoded.encoding;
        return true;
    }
    if (encoding) *encoding = TextEncoding::utf8();
    // A rich-text file comes in as its text in its colours, which are part of the load and
    // not a step of the (new) undo history.
    const RtfText rich = readRtf(bytes);
    setText(rich.text);
    if (!rich.colors.empty()) {
        std::vector<ColorStore::Run> runs;
        for (const RtfText::Run& r : rich.colors) runs.push_back({r.from, r.to, r.color});
        int line = 0, lineStart = 0;
        const std::vector<ColorStore::Run> doc = toDocRuns(runs, &line, &lineStart);
        document()->setUndoRedoEnabled(false);
        paintRuns(doc, line, lineStart);
        document()->setUndoRedoEnabled(true);
    }
    return true;
}

} // namespace platform
