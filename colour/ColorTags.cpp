#include "colour/ColorCode.h"
#include "colour/EmbeddedColours.h"

#include <algorithm>

// Colouring over a range or the whole text: tags, attribute values, comments and script blocks,
// found by plain forward search. In the scans l and g are 0-based offsets and p a 1-based
// position; StartPos, EndPos and ColorAttributes' L and G are 1-based positions.
namespace ColorCode {

namespace {

const QString kLt = QStringLiteral("<");
const QString kGt = QStringLiteral(">");
const QString kCommentEnd = QStringLiteral("->");
const QString kScriptOpen = QStringLiteral("<%");
const QString kScriptClose = QStringLiteral("%>");
const QString kClosingOpen = QStringLiteral("</");

void paint(platform::ITextControl& rtf, int offset, int length, const QString& colour) {
    // An empty range would only change the typing colour, which a pass must leave alone.
    if (length <= 0) return;
    bool ok = false;
    const int n = colour.toInt(&ok);
    if (!ok) return;
    rtf.setSelStart(offset);
    rtf.setSelLength(length);
    rtf.setSelColor(n);
}

// The text searched through the control: a search costs only the stretch it covers, so a pass
// over a small range stays small on a large page.
class ControlText {
public:
    explicit ControlText(const platform::ITextControl& rtf) : m_rtf(rtf) {}
    int find(const QString& needle, int from) const { return m_rtf.find(needle, from); }
    int findBefore(const QString& needle, int from, int end) const {
        return m_rtf.findBefore(needle, from, end);
    }
    QChar at(int offset) const { return m_rtf.charAt(offset); }
    QString mid(int from, int length) const { return m_rtf.textRange(from, length); }

private:
    const platform::ITextControl& m_rtf;
};

// The whole text read once, for a pass over all of it.
class StringText {
public:
    explicit StringText(QString text) : m_text(std::move(text)) {}
    int find(const QString& needle, int from) const { return int(m_text.indexOf(needle, from)); }
    int findBefore(const QString& needle, int from, int end) const {
        const int i = find(needle, from);
        return i < end ? i : -1;
    }
    QChar at(int offset) const {
        return offset >= 0 && offset < m_text.size() ? m_text.at(offset) : QChar();
    }
    QString mid(int from, int length) const { return m_text.mid(from, length); }

private:
    QString m_text;
};

// Where the closing tag of a style or script element whose content starts at `from` begins;
// the text's length when there is none.
template <class Text>
int closingTag(const Text& t, EmbeddedLanguage language, int from, int length) {
    const QLatin1String closing =
        language == EmbeddedLanguage::Css ? QLatin1String("</style") : QLatin1String("</script");
    for (int at = t.find(kClosingOpen, from); at >= 0; at = t.find(kClosingOpen, at + 2)) {
        const QChar after = t.at(at + int(closing.size()));
        if (t.mid(at, int(closing.size())).compare(closing, Qt::CaseInsensitive) == 0 &&
            (after.isNull() || after.isSpace() || after == u'>' || after == u'/'))
            return at;
    }
    return length;
}

template <class Text>
void scanTags(platform::ITextControl& rtf, platform::IProgressBar* bar, const Text& t, int startPos,
              int endPos, bool embedded) {
    const int length = rtf.textLength();
    int p = startPos;
    int counter = 0;
    for (;;) {
        if (++counter == 100) counter = 0;
        if (bar) bar->setProgressValue(counter);
        // Only a tag that starts inside the range; a range pass then costs what the range does.
        const int l = t.findBefore(kLt, p - 1, endPos);
        if (l < 0) break;
        int g = t.find(kGt, l);
        if (g < 0) break;
        if (t.at(l + 1) == u'!' && t.at(l + 2) == u'-') {
            const int close = t.find(kCommentEnd, l);
            if (close < 0) {
                // A comment that never closes runs to the end of the text, and ends the scan.
                paint(rtf, l, length - l, CommentColor);
                break;
            }
            g = close + 1;
            paint(rtf, l, g - l + 1, CommentColor);
        } else {
            const QString tag = t.mid(l, g - l + 1);
            ColorAttributes(rtf, tag, l + 1, g + 1);
            const QChar first = t.at(l + 1);
            const EmbeddedLanguage language = embedded && (first == u's' || first == u'S')
                                                  ? EmbeddedLanguageOf(tag)
                                                  : EmbeddedLanguage::None;
            if (language != EmbeddedLanguage::None) {
                // The element's content is CSS or JavaScript, not markup: the scan goes on at
                // its closing tag.
                const int close = closingTag(t, language, g + 1, length);
                PaintEmbedded(rtf, language, t.mid(g + 1, close - g - 1), g + 1);
                if (close >= length) break;
                g = close - 1;
            }
        }
        // The bound is tested after the tag is coloured, so the last tag may reach past it.
        p = g + 1;
        if (p >= endPos) break;
    }
}

template <class Text>
void scanScripts(platform::ITextControl& rtf, const Text& t, int startPos, int endPos) {
    const int selStart = rtf.selStart(), selLength = rtf.selLength();
    if (endPos == -1) endPos = rtf.textLength();
    startPos = std::max(startPos, 1);
    rtf.setColoring(true);
    int p = startPos;
    for (;;) {
        const int l = t.findBefore(kScriptOpen, p - 1, endPos);
        if (l < 0) break;
        const int g = t.find(kScriptClose, l);
        if (g < 0) break;
        paint(rtf, l, g + 2 - l, ScriptColor);
        p = g + 2; // the position of the block's ">"
        if (p >= endPos) break;
    }
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.setColoring(false);
    rtf.setControlFocus();
}

// A pass over the whole text reads it once; a range pass searches through the control.
bool readWhole(int startPos, int endPos, int length) {
    return startPos <= 1 && endPos >= length;
}

} // namespace

void ColorDocument(platform::ITextControl& rtf, platform::IProgressBar* bar) {
    // The whole text black first, in the same pass: a refresh gives the same colours for the
    // same text, whatever was typed or pasted before it.
    rtf.setColoring(true);
    paint(rtf, 0, rtf.textLength(), QStringLiteral("0"));
    ColorTags(rtf, bar, 1, -1, 0);
    rtf.setColoring(false);
    rtf.setSelStart(0);
}

void ReColor(platform::ITextControl& rtf, platform::IProgressBar* bar) {
    ResetPalette();
    ColorDocument(rtf, bar);
}

void ColorTags(platform::ITextControl& rtf, platform::IProgressBar* bar, int StartPos, int EndPos,
               qint16 SkipScripts) {
    const int selStart = rtf.selStart(), selLength = rtf.selLength();
    const int length = rtf.textLength();
    if (EndPos == -1) EndPos = length;
    StartPos = std::max(StartPos, 1);

    rtf.setColoring(true);
    rtf.setControlVisible(false);
    if (bar) bar->setProgressVisible(true);

    const bool embedded = EmbeddedColoursOn(rtf);
    auto run = [&](const auto& text) {
        scanTags(rtf, bar, text, StartPos, EndPos, embedded);
        if (bar) bar->setProgressVisible(false);
        rtf.setControlVisible(true);
        if (!SkipScripts) scanScripts(rtf, text, StartPos, EndPos);
    };
    if (readWhole(StartPos, EndPos, length)) {
        run(StringText(rtf.text()));
    } else {
        run(ControlText(rtf));
        // A range inside an element's code: the element is coloured as code again.
        if (embedded) {
            ColorEmbeddedAround(rtf, StartPos);
            ColorEmbeddedAround(rtf, EndPos);
        }
    }

    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.setColoring(false);
    rtf.setControlFocus();
}

void ColorScripts(platform::ITextControl& rtf, int StartPos, int EndPos) {
    const int length = rtf.textLength();
    const int end = EndPos == -1 ? length : EndPos;
    if (readWhole(StartPos, end, length))
        scanScripts(rtf, StringText(rtf.text()), StartPos, EndPos);
    else
        scanScripts(rtf, ControlText(rtf), StartPos, EndPos);
}

void ColorAttributes(platform::ITextControl& rtf, const QString& tag, int L, int G) {
    // R is the rest of the tag still to read; its first character is at offset G - R's length.
    QStringView r(tag);
    auto offsetOf = [&](QStringView part) { return G - int(part.size()); };
    bool first = true;
    while (!r.isEmpty()) {
        qsizetype e = r.indexOf(u'=');
        if (e < 0 && first) {
            paint(rtf, L - 1, G - L + 1, TagColor);
            return;
        }
        if (e >= 0 && r.startsWith(u'<')) {
            paint(rtf, L - 1, G - L + 1, TagColor);
            r = r.mid(e + 1);
        }
        // The value: up to and including the first space. A quoted value runs to its own
        // closing quote, so a space or "=" inside it starts nothing new.
        QStringView v;
        const QChar open = r.isEmpty() ? QChar() : r.front();
        const qsizetype matching =
            (open == u'"' || open == u'\'') ? r.indexOf(open, 1) : qsizetype(-1);
        if (matching >= 0) {
            v = r.left(matching + 1);
        } else {
            const qsizetype s = r.indexOf(u' ');
            v = s >= 0 ? r.left(s + 1) : QStringView();
            const qsizetype q = r.indexOf(u'"', 1);
            if (v.contains(u'"') && q >= 0) v = r.left(q + 1);
        }
        paint(rtf, offsetOf(r), int(v.size()), ValueColor);
        r = r.mid(v.size());
        e = r.indexOf(u'=');
        if (e < 0) {
            paint(rtf, offsetOf(r), int(r.size()) - 1, ValueColor);
            return;
        }
        r = r.mid(e + 1);
        first = false;
    }
}

} // namespace ColorCode
