#include "editor/CompletionContext.h"

#include <algorithm>

namespace editor {

namespace {

bool isElementChar(QChar c) {
    return c.isLetterOrNumber() || c == u'-' || c == u':' || c == u'_' || c == u'.';
}

bool isAttributeChar(QChar c) {
    return !c.isSpace() && c != u'"' && c != u'\'' && c != u'>' && c != u'<' && c != u'/' &&
           c != u'=' && !c.isNull();
}

bool isValueChar(QChar c) {
    return !c.isSpace() && c != u'"' && c != u'\'' && c != u'>' && c != u'<' && !c.isNull();
}

bool isEntityChar(QChar c) {
    return c.unicode() < 128 && c.isLetterOrNumber();
}

// Where a word that starts at `start` and reaches the caret ends: past the word's characters
// that follow the caret.
template <typename Pred>
void finish(CompletionContext& ctx, const platform::ITextControl& rtf, int caret, Pred inWord) {
    const QString ahead = rtf.textRange(caret, 64);
    int n = 0;
    while (n < ahead.size() && inWord(ahead.at(n)))
        ++n;
    ctx.end = caret + n;
    ctx.next = n < ahead.size() ? ahead.at(n) : QChar();
}

// The names of the attributes from `from` to the end of the tag, read no further than a tag
// could reasonably reach.
QStringList attributesAhead(const platform::ITextControl& rtf, int from) {
    const QString t = rtf.textRange(from, 2048);
    QStringList names;
    qsizetype p = 0;
    while (p < t.size()) {
        const QChar c = t.at(p);
        if (c == u'>' || c == u'<') break;
        if (c.isSpace() || c == u'/' || !isAttributeChar(c)) {
            ++p;
            continue;
        }
        const qsizetype s = p;
        while (p < t.size() && isAttributeChar(t.at(p)))
            ++p;
        names.append(t.mid(s, p - s).toLower());
        while (p < t.size() && t.at(p).isSpace())
            ++p;
        if (p >= t.size() || t.at(p) != u'=') continue;
        ++p;
        while (p < t.size() && t.at(p).isSpace())
            ++p;
        if (p < t.size() && (t.at(p) == u'"' || t.at(p) == u'\'')) {
            const qsizetype close = t.indexOf(t.at(p), p + 1);
            if (close < 0) break;
            p = close + 1;
        } else {
            while (p < t.size() && !t.at(p).isSpace() && t.at(p) != u'>')
                ++p;
        }
    }
    return names;
}

} // namespace

CompletionContext FindCompletionContext(const platform::ITextControl& rtf, int caret) {
    CompletionContext ctx;
    caret = std::clamp(caret, 0, rtf.textLength());
    // Back to the nearest "<" or ">", reading more of the text only while neither is found.
    QString w;
    int base = caret;
    qsizetype open = -1;
    for (int n = 256;; n *= 4) {
        base = std::max(0, caret - n);
        w = rtf.textRange(base, caret - base);
        const qsizetype lt = w.lastIndexOf(u'<'), gt = w.lastIndexOf(u'>');
        if (lt >= 0 || gt >= 0) {
            open = lt > gt ? lt : -1;
            break;
        }
        if (base == 0 || n >= MaxTagScan) break;
    }

    // A character reference: "&" and letters or digits up to the caret.
    qsizetype i = w.size();
    while (i > 0 && isEntityChar(w.at(i - 1)))
        --i;
    if (i > 0 && w.at(i - 1) == u'&' && w.size() - i <= 40) {
        ctx.kind = CompletionContext::Entity;
        ctx.start = base + int(i);
        ctx.prefix = w.mid(i);
        finish(ctx, rtf, caret, isEntityChar);
        return ctx;
    }
    if (open < 0) return ctx;

    // Inside a tag: read it forward from its "<" to the caret.
    const qsizetype len = w.size();
    qsizetype p = open + 1;
    if (p < len && !w.at(p).isLetter()) return ctx; // a closing tag, comment or script block
    const qsizetype nameStart = p;
    while (p < len && isElementChar(w.at(p)))
        ++p;
    if (p == len) {
        ctx.kind = CompletionContext::Element;
        ctx.start = base + int(nameStart);
        ctx.prefix = w.mid(nameStart);
        finish(ctx, rtf, caret, isElementChar);
        return ctx;
    }
    const QString element = w.mid(nameStart, p - nameStart);
    if (!w.at(p).isSpace() && w.at(p) != u'/') return ctx;
    QStringList written;
    const auto attributeHere = [&](qsizetype start) {
        ctx.kind = CompletionContext::Attribute;
        ctx.start = base + int(start);
        ctx.prefix = w.mid(start);
        ctx.element = element;
        finish(ctx, rtf, caret, isAttributeChar);
        ctx.written = written + attributesAhead(rtf, ctx.end);
        return ctx;
    };
    while (p < len) {
        const QChar c = w.at(p);
        if (c.isSpace() || c == u'/') {
            ++p;
            continue;
        }
        const qsizetype attrStart = p;
        while (p < len && isAttributeChar(w.at(p)))
            ++p;
        if (p == len) return attributeHere(attrStart);
        if (p == attrStart) { // a stray quote or "=": step over it
            ++p;
            continue;
        }
        const QString attribute = w.mid(attrStart, p - attrStart);
        written.append(attribute.toLower());
        qsizetype q = p;
        while (q < len && w.at(q).isSpace())
            ++q;
        if (q == len || w.at(q) != u'=') {
            p = q;
            continue;
        }
        ++q;
        while (q < len && w.at(q).isSpace())
            ++q;
        const QChar quote = q < len ? w.at(q) : QChar();
        const bool quoted = quote == u'"' || quote == u'\'';
        qsizetype valueEnd = q;
        if (quoted) {
            valueEnd = w.indexOf(quote, q + 1);
        } else {
            while (valueEnd < len && !w.at(valueEnd).isSpace())
                ++valueEnd;
            if (valueEnd == len) valueEnd = -1;
        }
        if (valueEnd < 0) {
            // The caret is in this value: complete the keyword it is typing, a
            // blank-separated one in a list such as rel's.
            qsizetype s = len;
            const qsizetype from = quoted ? q + 1 : q;
            while (s > from && isValueChar(w.at(s - 1)))
                --s;
            ctx.kind = CompletionContext::Value;
            ctx.start = base + int(s);
            ctx.prefix = w.mid(s);
            ctx.element = element;
            ctx.attribute = attribute;
            finish(ctx, rtf, caret, isValueChar);
            return ctx;
        }
        p = quoted ? valueEnd + 1 : valueEnd;
    }
    // Between attributes: a name may start here.
    return attributeHere(len);
}

} // namespace editor
