#include "colour/ColorCode.h"

#include <algorithm>

// Colouring around the caret: inserted text, and the colour plain typing continues in.
namespace ColorCode {

namespace {

// A match at 1-based position pos of a needle findLength long, counted from the end of a text
// length characters long (its last character being 1).
int fromEnd(int length, int pos, int findLength) {
    return length - pos - findLength + 2;
}

} // namespace

int InStrFromEnd(const QString& text, const QString& find, int start, int compare) {
    start = std::max(start, 1);
    if (start > text.size()) return 0;
    const Qt::CaseSensitivity cs = compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype i = text.indexOf(find, start - 1, cs);
    if (i < 0) return 0;
    return fromEnd(int(text.size()), int(i) + 1, int(find.size()));
}

void InsertColored(platform::ITextControl& rtf, platform::IProgressBar* bar, const QString& text,
                   qint16 SkipScripts) {
    const int s = rtf.selStart();
    if (rtf.selLength() > 0) rtf.setSelText(QString());
    rtf.setSelText(text);
    // s is an offset used as a position: the search starts at the character before the text.
    ColorTags(rtf, bar, s, s + int(text.size()), SkipScripts == -1 ? qint16(-1) : qint16(0));
}

void PasteColored(platform::ITextControl& rtf, platform::IProgressBar* bar, const QString& text) {
    const int p = rtf.selStart();
    rtf.setSelText(QString());
    // Black outside a tag, the tag's colour inside one; the pass below paints what it can.
    UpdateDefaultColor(rtf);
    bool ok = false;
    const int colour = DefaultColor.toInt(&ok);
    if (ok) rtf.setSelColor(colour);
    rtf.pasteText(text);
    const int q = rtf.selStart();
    ColorTags(rtf, bar, p, q, 0);
}

void UpdateDefaultColor(platform::ITextControl& rtf) {
    const int c = rtf.selStart();
    if (c == 0) {
        DefaultColor = QStringLiteral("0");
        return;
    }
    // Only the next ">" and the next "<" after the caret decide; nothing before it is read.
    const int length = rtf.textLength();
    const int gt = rtf.find(QStringLiteral(">"), c);
    const int lt = rtf.find(QStringLiteral("<"), c);
    const int G = gt < 0 ? 0 : gt + 1;
    const int L = lt < 0 ? 0 : lt + 1;
    const int A = L == 0 ? 0 : fromEnd(length, L, 1);
    const int B = G == 0 ? 0 : fromEnd(length, G, 1);
    if (L > G || A < B) {
        // Several colours at the selection: keep the colour there was.
        if (const std::optional<int> colour = rtf.selColor())
            DefaultColor = QString::number(*colour);
    } else {
        DefaultColor = QStringLiteral("0");
    }
}

} // namespace ColorCode
