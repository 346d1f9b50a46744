#include "colour/ColorCode.h"
#include "colour/EmbeddedColours.h"

#include <algorithm>
#include <map>

// Finding style and script elements and colouring their content: in a pass (ColorTags calls
// PaintEmbedded for each element it meets) and around the caret after a key or a paste.
namespace ColorCode {

namespace {

// 0x00BBGGRR numbers.
constexpr EmbeddedPaletteType kEmbeddedDefaults = {
    0x333333, // code: dark grey, #333333
    0x327D2E, // comment: green, #2E7D32
    0x0047B3, // string: burnt orange, #B34700
    0x5B18C2, // number: crimson, #C2185B
    0xB85700, // keyword: blue, #0057B8
    0x004C6A, // property or selector: olive brown, #6A4C00
};

std::map<const platform::ITextControl*, std::function<bool()>>& switches() {
    static std::map<const platform::ITextControl*, std::function<bool()>> s;
    return s;
}

// How far back from the caret the opening tag of the element around it is looked for.
constexpr int MaxElementReach = 4 << 20;
constexpr int MaxTagLength = 2048;

bool nameEnds(QChar c) {
    return c.isNull() || c.isSpace() || c == u'>' || c == u'/';
}

// The value of attribute `name` in a tag, or a null view when it has none.
QStringView attribute(QStringView tag, QLatin1String name) {
    qsizetype from = 1;
    while (from < tag.size()) {
        const qsizetype at = tag.indexOf(name, from, Qt::CaseInsensitive);
        if (at < 0) return {};
        from = at + name.size();
        if (!tag[at - 1].isSpace()) continue;
        qsizetype i = from;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=') continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
            const qsizetype close = tag.indexOf(tag[i], i + 1);
            return tag.mid(i + 1, (close < 0 ? tag.size() - 1 : close) - i - 1);
        }
        qsizetype e = i;
        while (e < tag.size() && !tag[e].isSpace() && tag[e] != u'>')
            ++e;
        return tag.mid(i, e - i);
    }
    return {};
}

bool isJavaScriptType(QStringView type) {
    type = type.left(type.indexOf(u';')).trimmed();
    if (type.isEmpty()) return true;
    static const QLatin1String kTypes[] = {QLatin1String("text/javascript"),
                                           QLatin1String("application/javascript"),
                                           QLatin1String("module"),
                                           QLatin1String("text/ecmascript"),
                                           QLatin1String("application/ecmascript"),
                                           QLatin1String("application/x-javascript"),
                                           QLatin1String("application/x-ecmascript"),
                                           QLatin1String("text/x-javascript"),
                                           QLatin1String("text/x-ecmascript"),
                                           QLatin1String("text/jscript"),
                                           QLatin1String("text/livescript"),
                                           QLatin1String("text/javascript1.0"),
                                           QLatin1String("text/javascript1.1"),
                                           QLatin1String("text/javascript1.2"),
                                           QLatin1String("text/javascript1.3"),
                                           QLatin1String("text/javascript1.4"),
                                           QLatin1String("text/javascript1.5")};
    return std::any_of(std::begin(kTypes), std::end(kTypes),
                       [&](QLatin1String t) { return type.compare(t, Qt::CaseInsensitive) == 0; });
}

QLatin1String closingOf(EmbeddedLanguage language) {
    return language == EmbeddedLanguage::Css ? QLatin1String("</style") : QLatin1String("</script");
}

// The offset of the closing tag of the element whose content starts at `from`, or the text's
// length when it is never closed.
int closingTag(const platform::ITextControl& rtf, EmbeddedLanguage language, int from) {
    const QLatin1String closing = closingOf(language);
    for (int at = rtf.find(QStringLiteral("</"), from); at >= 0;
         at = rtf.find(QStringLiteral("</"), at + 2)) {
        const QString name = rtf.textRange(at, int(closing.size()) + 1);
        if (name.startsWith(closing, Qt::CaseInsensitive) &&
            nameEnds(name.size() > closing.size() ? name.at(closing.size()) : QChar()))
            return at;
    }
    return rtf.textLength();
}

struct Element {
    EmbeddedLanguage language;
    int from; // the content, [from, to)
    int to;
};

// The element an opening tag that starts at `lt` begins, when it is one that is coloured and
// it ends before `limit`.
std::optional<Element> elementFrom(const platform::ITextControl& rtf, int lt, int limit) {
    const int gt = rtf.findBefore(QStringLiteral(">"), lt, std::min(limit, lt + MaxTagLength));
    if (gt < 0) return std::nullopt;
    const EmbeddedLanguage language = EmbeddedLanguageOf(rtf.textRange(lt, gt - lt + 1));
    if (language == EmbeddedLanguage::None) return std::nullopt;
    return Element{language, gt + 1, closingTag(rtf, language, gt + 1)};
}

std::optional<Element> elementAround(const platform::ITextControl& rtf, int offset) {
    if (offset <= 0 || offset > rtf.textLength()) return std::nullopt;
    // The character just typed has the plain typing colour: the one before it tells too.
    const int before = offset - 1;
    // A line break just made in code takes the typing colour: the code after it tells then.
    bool coloured = IsEmbeddedColor(rtf.colorAt(before)) ||
                    (offset < rtf.textLength() && IsEmbeddedColor(rtf.colorAt(offset)));
    for (int q = before; !coloured && q >= std::max(0, offset - 2); --q) {
        if (IsEmbeddedColor(rtf.colorAt(q))) {
            coloured = true;
            break;
        }
        // Right after an opening tag the code has no colour yet.
        if (rtf.charAt(q) != u'>') continue;
        const int start = std::max(0, q - MaxTagLength);
        const QString s = rtf.textRange(start, q + 1 - start);
        const qsizetype lt = s.lastIndexOf(u'<');
        if (lt < 0) return std::nullopt;
        return elementFrom(rtf, start + int(lt), q + 1);
    }
    if (!coloured) return std::nullopt;
    // Back to the nearest opening or closing tag of a style or script element, in chunks that
    // grow, for the opening tag is most often near.
    static const QLatin1String kTags[] = {QLatin1String("script"), QLatin1String("style"),
                                          QLatin1String("/script"), QLatin1String("/style")};
    int chunk = 1024;
    for (int end = offset; end > 0 && offset - end < MaxElementReach; chunk *= 4) {
        const int start = std::max(0, end - chunk);
        // Overlapping the chunk after it by a tag's length, so no tag is cut in two.
        const QString s = rtf.textRange(start, std::min(offset, end + 8) - start);
        for (qsizetype at = s.lastIndexOf(u'<', end - start - 1); at >= 0;
             at = at > 0 ? s.lastIndexOf(u'<', at - 1) : -1) {
            const QStringView rest = QStringView(s).mid(at + 1);
            for (int k = 0; k < 4; ++k) {
                const qsizetype after = at + 1 + kTags[k].size();
                if (!rest.startsWith(kTags[k], Qt::CaseInsensitive) ||
                    !nameEnds(after < s.size() ? s.at(after) : rtf.charAt(start + int(after))))
                    continue;
                if (k >= 2) return std::nullopt;
                std::optional<Element> e = elementFrom(rtf, start + int(at), offset);
                if (!e || e->to < offset) return std::nullopt;
                return e;
            }
        }
        end = start;
    }
    return std::nullopt;
}

void paintRange(platform::ITextControl& rtf, int offset, int length, int color) {
    if (length <= 0) return;
    rtf.setSelStart(offset);
    rtf.setSelLength(length);
    rtf.setSelColor(color);
}

} // namespace

EmbeddedPaletteType EmbeddedPalette = kEmbeddedDefaults;

void ResetEmbeddedPalette() {
    EmbeddedPalette = kEmbeddedDefaults;
}

bool IsEmbeddedColor(int c) {
    const EmbeddedPaletteType& p = EmbeddedPalette;
    return c == p.code || c == p.comment || c == p.string || c == p.number || c == p.keyword ||
           c == p.property;
}

void SetEmbeddedSwitch(const platform::ITextControl& rtf, std::function<bool()> on) {
    switches()[&rtf] = std::move(on);
}

void ClearEmbeddedSwitch(const platform::ITextControl& rtf) {
    switches().erase(&rtf);
}

bool EmbeddedColoursOn(const platform::ITextControl& rtf) {
    const auto it = switches().find(&rtf);
    return it != switches().end() && it->second && it->second();
}

EmbeddedLanguage EmbeddedLanguageOf(QStringView tag) {
    if (tag.size() < 7 || tag[0] != u'<') return EmbeddedLanguage::None;
    auto named = [&](QLatin1String name) {
        return tag.mid(1).startsWith(name, Qt::CaseInsensitive) &&
               nameEnds(tag.size() > name.size() + 1 ? tag[name.size() + 1] : QChar());
    };
    if (named(QLatin1String("style"))) {
        const QStringView type = attribute(tag, QLatin1String("type"));
        return type.isNull() || type.trimmed().isEmpty() ||
                       type.trimmed().compare(QLatin1String("text/css"), Qt::CaseInsensitive) == 0
                   ? EmbeddedLanguage::Css
                   : EmbeddedLanguage::None;
    }
    if (named(QLatin1String("script"))) {
        const QStringView type = attribute(tag, QLatin1String("type"));
        return type.isNull() || isJavaScriptType(type) ? EmbeddedLanguage::JavaScript
                                                       : EmbeddedLanguage::None;
    }
    return EmbeddedLanguage::None;
}

void PaintEmbedded(platform::ITextControl& rtf, EmbeddedLanguage language, QStringView code,
                   int offset) {
    if (language == EmbeddedLanguage::None || code.isEmpty()) return;
    paintRange(rtf, offset, int(code.size()), EmbeddedPalette.code);
    const EmbeddedPaint paint = [&](int from, int length, int color) {
        paintRange(rtf, offset + from, length, color);
    };
    if (language == EmbeddedLanguage::Css)
        TokenizeCss(code, paint);
    else
        TokenizeJs(code, paint);
}

bool ColorEmbeddedAround(platform::ITextControl& rtf, int offset) {
    const std::optional<Element> e = elementAround(rtf, offset);
    if (!e) return false;
    const int selStart = rtf.selStart(), selLength = rtf.selLength();
    rtf.setColoring(true);
    PaintEmbedded(rtf, e->language, rtf.textRange(e->from, e->to - e->from), e->from);
    rtf.setSelStart(selStart);
    rtf.setSelLength(selLength);
    rtf.setColoring(false);
    return true;
}

bool MayColourEmbeddedAtCaret(const platform::ITextControl& rtf) {
    const int from = rtf.selStart(), to = from + rtf.selLength(), length = rtf.textLength();
    for (const int q : {from - 1, from, to - 1, to})
        if (q >= 0 && q < length && IsEmbeddedColor(rtf.colorAt(q))) return true;
    // Right after an opening tag the code has no colour yet.
    if (from < 1 || rtf.charAt(from - 1) != u'>') return false;
    const int start = std::max(0, from - MaxTagLength);
    const QString s = rtf.textRange(start, from - start);
    const qsizetype lt = s.lastIndexOf(u'<');
    return lt >= 0 && EmbeddedLanguageOf(QStringView(s).mid(lt)) != EmbeddedLanguage::None;
}

void ColorEmbeddedAtCaret(platform::ITextControl& rtf, platform::IProgressBar* bar) {
    if (rtf.selLength() != 0) return;
    const int caret = rtf.selStart();
    if (ColorEmbeddedAround(rtf, caret)) return;
    // A closing tag just typed: what the open element had taken in after it, up to the next
    // closing tag of its kind, is HTML again.
    if (caret < 2 || rtf.charAt(caret - 1) != u'>') return;
    const int start = std::max(0, caret - 1 - MaxTagLength);
    const QString s = rtf.textRange(start, caret - start);
    const qsizetype lt = s.lastIndexOf(u"</");
    if (lt < 0 || !IsEmbeddedColor(rtf.colorAt(caret))) return;
    for (EmbeddedLanguage language : {EmbeddedLanguage::Css, EmbeddedLanguage::JavaScript}) {
        const QLatin1String closing = closingOf(language);
        const QStringView tag = QStringView(s).mid(lt);
        if (!tag.startsWith(closing, Qt::CaseInsensitive) ||
            !nameEnds(tag.size() > closing.size() ? tag[closing.size()] : QChar()))
            continue;
        const int next = closingTag(rtf, language, caret);
        const int gt = rtf.find(QStringLiteral(">"), next);
        const int end = gt < 0 ? rtf.textLength() : gt + 1;
        // The closing tag itself too, typed in the code's colours.
        const int from = start + int(lt);
        const int selStart = rtf.selStart();
        rtf.setColoring(true);
        paintRange(rtf, from, end - from, 0);
        ColorTags(rtf, bar, from + 1, end, 0);
        rtf.setColoring(false);
        rtf.setSelStart(selStart);
        return;
    }
}

} // namespace ColorCode
