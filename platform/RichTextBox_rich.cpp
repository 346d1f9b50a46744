// The rich text control's rich operations: its text with colours as rich-text markup for the
// clipboard and rich paste, and printing in colour.

#include "platform/RichTextBox.h"

#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>

namespace platform {

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfAppMime = QStringLiteral("application/rtf");

} // namespace

RtfText RichTextBox::richRange(int from, int length) const {
    if (coloring()) const_cast<RichTextBox*>(this)->flushPaint();
    RtfText out;
    out.text = textRange(from, length);
    from = std::max(from, 0);
    const int end = from + int(out.text.size());
    if (from >= end) return out;
    // One walk over the lines and their colour spans; a line's break takes the colour of its
    // break character for both its offsets.
    int runStart = from, runColor = 0;
    auto add = [&](int a, int b, int color) {
        a = std::max(a, from);
        b = std::min(b, end);
        if (a >= b) return;
        color = std::max(color, 0);
        if (color == runColor) return;
        if (runColor != 0 && a > runStart)
            out.colors.push_back({runStart - from, a - from, runColor});
        runStart = a;
        runColor = color;
    };
    BlockInfo b = m_text.blockAtOffset(from);
    size_t first = 0; // the span of the line's block that holds the line's start
    for (;;) {
        // In-block positions of the line, its break included.
        const int lineFrom = b.docStart - b.block.position(), lineTo = lineFrom + b.length + 1;
        auto offsetOf = [&b, lineFrom](int p) {
            const int column = p - lineFrom;
            return column <= b.length ? b.start + column : b.start + b.length + b.breakWidth;
        };
        const ColorStore::Spans& spans = m_text.colors.spans(b.number);
        if (b.index == 0) first = 0;
        if (spans.empty()) add(b.start, offsetOf(lineTo), ColorStore::Unpainted);
        while (first + 1 < spans.size() && spans[first + 1].start <= lineFrom)
            ++first;
        for (size_t i = first; i < spans.size() && spans[i].start < lineTo; ++i) {
            const int next = i + 1 < spans.size() ? spans[i + 1].start : lineTo;
            add(offsetOf(std::max(spans[i].start, lineFrom)), offsetOf(std::min(next, lineTo)),
                spans[i].color);
        }
        if (b.last() || b.start + b.length + b.breakWidth >= end) break;
        b = m_text.nextLine(b);
        if (!b.block.isValid()) break;
    }
    if (runColor != 0 && end > runStart)
        out.colors.push_back({runStart - from, end - from, runColor});
    return out;
}

QString RichTextBox::selRtf() const {
    return QString::fromLatin1(writeRtf(richRange(selStart(), selLength())));
}

void RichTextBox::setSelRtf(const QString& markup) {
    // Markup is bytes; text with a character beyond one byte cannot be markup read as such.
    const bool bytes =
        std::all_of(markup.cbegin(), markup.cend(), [](QChar c) { return c.unicode() < 0x100; });
    if (!bytes || !markup.startsWith(QLatin1String("{\\rtf"))) {
        setSelText(markup);
        return;
    }
    setSelRtf(markup.toLatin1());
}

void RichTextBox::setSelRtf(const QByteArray& markup) {
    if (!isRtf(markup)) {
        setSelText(QString::fromLatin1(markup));
        return;
    }
    const RtfText rich = readRtf(markup);
    // One pass: the text and its colours become one undo step.
    setColoring(true);
    const int start = selStart();
    setSelText(rich.text);
    const int end = selStart();
    for (const RtfText::Run& r : rich.colors) {
        setSelStart(start + r.from);
        setSelLength(r.to - r.from);
        setSelColor(r.color);
    }
    setSelStart(end);
    setColoring(false);
}

QMimeData* RichTextBox::selectionMimeData() const {
    auto* mime = new QMimeData;
    const RtfText rich = richRange(selStart(), selLength());
    mime->setText(rich.text);
    const QByteArray rtf = writeRtf(rich);
    mime->setData(kRtfMime, rtf);
    mime->setData(kRtfAppMime, rtf);
    return mime;
}

QMimeData* RichTextBox::createMimeDataFromSelection() const {
    return selectionMimeData();
}

std::unique_ptr<QTextDocument> RichTextBox::printDocument() const {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(font());
    const bool selection = selLength() > 0;
    const RtfText rich =
        richRange(selection ? selStart() : 0, selection ? selLength() : m_text.textLength());
    QString plain = rich.text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The page wraps as the control does: anywhere when a stretch is too long for word wrapping.
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    doc->setDefaultTextOption(option);
    doc->setPlainText(plain);
    // Offsets count a CR LF twice, the page once: an offset's position is the offset less the
    // LF halves before it, counted along the runs.
    const QString& t = rich.text;
    int scan = 0, halves = 0;
    auto position = [&](int to) {
        for (; scan < to; ++scan)
            if (t.at(scan) == u'\n' && scan > 0 && t.at(scan - 1) == u'\r') ++halves;
        return to - halves;
    };
    QTextCursor c(doc.get());
    c.beginEditBlock();
    for (const RtfText::Run& r : rich.colors) {
        const int a = position(r.from);
        const int b = position(r.to);
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(colorOf(r.color));
        c.mergeCharFormat(f);
    }
    c.endEditBlock();
    return doc;
}

void RichTextBox::selPrint(QPrinter* printer) const {
    if (!printer) return;
    printDocument()->print(printer);
}

} // namespace platform
