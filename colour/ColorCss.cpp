#include "colour/EmbeddedColours.h"

#include <algorithm>

// CSS's tokens: comments, strings, numbers (with their units, and hex colours), at-rules and
// !important as keywords, and selectors and property names. A stretch that reaches a "{" before
// a ";" or "}" is a selector (or an at-rule's prelude); any other is a declaration.
namespace ColorCode {

namespace {

bool nameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u'_';
}

// Where the stretch from i ends: at the first "{", ";" or "}" outside comments and strings.
qsizetype stretchEnd(QStringView s, qsizetype i) {
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c == u'{' || c == u';' || c == u'}') return i;
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && s[j] != c && s[j] != u'\n')
                j += s[j] == u'\\' ? 2 : 1;
            i = std::min(j + 1, n);
            continue;
        }
        ++i;
    }
    return n;
}

} // namespace

void TokenizeCss(QStringView s, const EmbeddedPaint& paint) {
    const EmbeddedPaletteType& p = EmbeddedPalette;
    const qsizetype n = s.size();
    qsizetype i = 0;
    qsizetype end = -1;       // the end of the stretch being read
    bool selector = false;    // the stretch is a selector or an at-rule's prelude
    bool beforeColon = false; // in a declaration, still in its property name
    while (i < n) {
        const QChar c = s[i];
        if (i > end) {
            // A new stretch begins at each "{", ";" or "}".
            end = stretchEnd(s, i);
            selector = end < n && s[end] == u'{';
            beforeColon = !selector;
        }
        qsizetype j = i + 1;
        if (c == u'/' && j < n && s[j] == u'*') {
            const qsizetype close = s.indexOf(u"*/", i + 2);
            j = close < 0 ? n : close + 2;
            paint(int(i), int(j - i), p.comment);
        } else if (c == u'"' || c == u'\'') {
            while (j < n && s[j] != c && s[j] != u'\n')
                j += s[j] == u'\\' ? 2 : 1;
            j = std::min(j + 1, n);
            paint(int(i), int(j - i), p.string);
        } else if (c == u'{' || c == u';' || c == u'}' || c.isSpace()) {
            // nothing of its own
        } else if (c == u'@' || (c == u'!' && !selector)) {
            while (j < n && nameChar(s[j]))
                ++j;
            paint(int(i), int(j - i), p.keyword);
        } else if (selector) {
            // A selector's parts up to the next comment, string or the stretch's end.
            while (j < end && !(s[j] == u'/' && j + 1 < n && s[j + 1] == u'*') && s[j] != u'"' &&
                   s[j] != u'\'')
                ++j;
            paint(int(i), int(j - i), p.property);
        } else if (beforeColon && c == u':') {
            beforeColon = false;
        } else if (beforeColon) {
            while (j < end && s[j] != u':' && !s[j].isSpace() &&
                   !(s[j] == u'/' && j + 1 < n && s[j + 1] == u'*'))
                ++j;
            paint(int(i), int(j - i), p.property);
        } else if (c.isDigit() || c == u'#' ||
                   ((c == u'.' || c == u'-' || c == u'+') && j < n && s[j].isDigit())) {
            while (j < n && (nameChar(s[j]) || s[j] == u'.' || s[j] == u'%'))
                ++j;
            paint(int(i), int(j - i), p.number);
        } else if (nameChar(c)) {
            while (j < n && nameChar(s[j]))
                ++j;
        }
        i = j;
    }
}

} // namespace ColorCode
