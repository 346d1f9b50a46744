/*
 * Walks script text once from left to right and hands each stretch that has a colour of its own to
 * a callback, as offset, length and colour. Offsets count from the start of the given text, and
 * the caller adds the text's place in the document. Whatever is not reported, such as operators
 * and ordinary names, keeps the code colour that PaintEmbedded lays down first. The one thing
 * remembered between tokens is whether a dot came just before.
 */
#include "colour/EmbeddedColours.h"

#include <algorithm>
#include <array>

// JavaScript's tokens: comments, strings (template literals whole), numbers, keywords and the
// property names after a ".". One forward walk; what a key changes is recoloured by the caller.
namespace ColorCode {

namespace {

// Order is free here, since isKeyword sorts a copy, but the count must match: a size too large
// adds empty words.
constexpr std::array<QStringView, 51> kKeywords = {
    u"Infinity", u"NaN",    u"async",    u"await",    u"break",   u"case",       u"catch",
    u"class",    u"const",  u"continue", u"debugger", u"default", u"delete",     u"do",
    u"else",     u"export", u"extends",  u"false",    u"finally", u"for",        u"from",
    u"function", u"get",    u"if",       u"import",   u"in",      u"instanceof", u"let",
    u"new",      u"null",   u"of",       u"return",   u"set",     u"static",     u"super",
    u"switch",   u"this",   u"throw",    u"true",     u"try",     u"typeof",     u"undefined",
    u"var",      u"void",   u"while",    u"with",     u"yield",   u"enum",       u"implements",
    u"package",  u"private"};

// The binary search needs sorted words, so a sorted copy is built on the first call and kept.
// Matching is case-sensitive.
bool isKeyword(QStringView word) {
    static const auto sorted = [] {
        auto k = kKeywords;
        std::sort(k.begin(), k.end());
        return k;
    }();
    return std::binary_search(sorted.begin(), sorted.end(), word);
}

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
bool identStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'$';
}
bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

void TokenizeJs(QStringView s, const EmbeddedPaint& paint) {
    const EmbeddedPaletteType& p = EmbeddedPalette;
    const qsizetype n = s.size();
    bool afterDot = false;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        qsizetype j = i + 1;
        if (c == u'/' && j < n && s[j] == u'/') {
            while (j < n && !isBreak(s[j]))
                ++j;
            paint(int(i), int(j - i), p.comment);
        } else if (c == u'/' && j < n && s[j] == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            j = close < 0 ? n : close + 2;
            paint(int(i), int(j - i), p.comment);
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            // A quoted string ends at its line; a template literal may span lines.
            while (j < n) {
                // Skipping two characters keeps an escaped quote from ending the string.
                if (s[j] == u'\\') {
                    j += 2;
                    continue;
                }
                if (s[j] == c) {
                    ++j;
                    break;
                }
                if (c != u'`' && isBreak(s[j])) break;
                ++j;
            }
            // A backslash as the last character takes j one past the end.
            j = std::min(j, n);
            paint(int(i), int(j - i), p.string);
        } else if (c.isDigit() || (c == u'.' && j < n && s[j].isDigit())) {
            // A sign belongs to the number only after an exponent: "1e-5" is one token, but
            // "0x1e+2" stops before the "+".
            while (j < n &&
                   (identPart(s[j]) || s[j] == u'.' ||
                    ((s[j] == u'+' || s[j] == u'-') && (s[j - 1] == u'e' || s[j - 1] == u'E') &&
                     !s.mid(i, 2).startsWith(u"0x", Qt::CaseInsensitive))))
                ++j;
            paint(int(i), int(j - i), p.number);
        } else if (identStart(c)) {
            while (j < n && identPart(s[j]))
                ++j;
            // The dot is tested first, so "default" in "x.default" is a property.
            const QStringView word = s.mid(i, j - i);
            if (afterDot)
                paint(int(i), int(j - i), p.property);
            else if (isKeyword(word))
                paint(int(i), int(j - i), p.keyword);
        }
        // White space leaves the flag alone, so "a. b" still makes b a property.
        if (j == i + 1 && !c.isSpace())
            afterDot = c == u'.';
        else if (j > i + 1)
            afterDot = false;
        i = j;
    }
}

} // namespace ColorCode
