// The rich text control's rich operations: its text with colours as rich-text markup for the
// clipboard and rich paste, and printing in colour.

#include "platform/RichTextBox.h"

#include <QMimeData>
#include <QPrinter>
#include <QTextDocument>

namespace platform {

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfAppMime = QStringLiteral("application/rtf");

QColor toQColor(int n) {
    return QColor(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff);
}

} // namespace

RtfText RichTextBox::richRange(int from, int length) const {
    RtfText out;
    out.text = textRange(from, length);
    const int n = int(out.text.size());
    int runStart = 0, runColor = 0;
    for (int i = 0; i <= n; ++i) {
        const int c = i < n ? colorAt(from + i) : -1;
        if (i < n && c == runColor) continue;
        if (runColor != 0 && i > runStart) out.colors.push_back({runStart, i, runColor});
        runStart = i;
        runColor = c;
    }
    return out;
}

QString RichTextBox::selRtf() const {
    return QString::fromLatin1(writeRtf(richRange(selStart(), selLength())));
}

void RichTextBox::setSelRtf(const QString& markup) {
    const QByteArray bytes = markup.toLatin1();
    if (!isRtf(bytes)) {
        setSelText(markup);
        return;
    }
    const RtfText rich = readRtf(bytes);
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
    doc->setDefaultFont(font());
    const bool selection = selLength() > 0;
    const RtfText rich =
        richRange(selection ? selStart() : 0, selection ? selLength() : textLength());
    QTextCursor c(doc.get());
    auto insert = [&c, &rich](int from, int to, int color) {
        if (from >= to) return;
        QString part = rich.text.mid(from, to - from);
        part.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QTextCharFormat f;
        if (color != 0) f.setForeground(toQColor(color));
        c.insertText(part, f);
    };
    int at = 0;
    for (const RtfText::Run& r : rich.colors) {
        insert(at, r.from, 0);
        insert(r.from, r.to, r.color);
        at = r.to;
    }
    insert(at, int(rich.text.size()), 0);
    return doc;
}

void RichTextBox::selPrint(QPrinter* printer) const {
    if (!printer) return;
    printDocument()->print(printer);
}

} // namespace platform
