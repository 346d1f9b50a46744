#include "editor/HtmlContext.h"

#include <algorithm>
#include <array>

namespace editor::html {

namespace {

using platform::ITextControl;

bool inList(QStringView name, const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    });
}

bool isRawTextElement(QStringView lower) {
    return lower == u"script" || lower == u"style";
}

// The text read through the control a chunk at a time, the chunks laid out for a scan in one
// direction; reading a character outside the text gives a null character.
class Reader {
public:
    enum Direction { Backward, Forward };
    Reader(const ITextControl& text, Direction direction)
        : m_text(text), m_length(text.textLength()), m_direction(direction) {}

    int length() const { return m_length; }
    QChar at(int i) {
        if (i < 0 || i >= m_length) return {};
        if (i < m_base || i >= m_base + int(m_chunk.size())) load(i);
        return m_chunk.at(i - m_base);
    }
    // Whether the text at i is `word`, case aside, and no name character follows it.
    bool nameAt(int i, QStringView word) {
        for (qsizetype k = 0; k < word.size(); ++k)
            if (at(i + int(k)).toLower() != word.at(k)) return false;
        return !isNameChar(at(i + int(word.size())));
    }
    // The tag name that follows the "<" at l.
    TagName tagName(int l) {
        TagName out;
        int i = l + 1;
        if (at(i) == u'/') {
            out.closing = true;
            ++i;
        }
        if (!isNameStart(at(i))) return out;
        while (isNameChar(at(i)) && out.name.size() < 64)
            out.name += at(i++);
        return out;
    }

private:
    // The first chunk is small, since most questions are settled near where they start; each
    // further one is larger, up to a size whose reading costs little beside its scan.
    void load(int i) {
        constexpr int Slack = 64, Largest = 1 << 16;
        m_base = m_direction == Backward ? std::max(0, i - m_size + Slack) : std::max(0, i - Slack);
        m_chunk = m_text.textRange(m_base, m_size);
        m_size = std::min(m_size * 2, Largest);
    }

    const ITextControl& m_text;
    int m_length;
    Direction m_direction;
    int m_base = 0;
    int m_size = 1024;
    QString m_chunk;
};

// The offset of the first `needle` at or after `from` that starts before `end`, or -1.
int findAfter(Reader& r, QStringView needle, int from, int end) {
    for (int j = from; j < end; ++j) {
        if (r.at(j) != needle.front()) continue;
        qsizetype k = 1;
        while (k < needle.size() && r.at(j + int(k)) == needle.at(k))
            ++k;
        if (k == needle.size()) return j;
    }
    return -1;
}

// The offset of the nearest "<!--" that starts at or before `from`, or -1 (not before stop).
int commentOpenBefore(Reader& r, int from, int stop) {
    for (int j = from; j >= stop; --j)
        if (r.at(j) == u'<' && r.at(j + 1) == u'!' && r.at(j + 2) == u'-' && r.at(j + 3) == u'-')
            return j;
    return -1;
}

int scriptOpenBefore(Reader& r, int from, int stop) {
    for (int j = from; j >= stop; --j)
        if (r.at(j) == u'<' && r.at(j + 1) == u'%') return j;
    return -1;
}

// The opening tag of a script or style element before `from`.
int rawOpenBefore(Reader& r, int from, int stop, QStringView lower) {
    for (int j = from; j >= stop; --j)
        if (r.at(j) == u'<' && r.nameAt(j + 1, lower)) return j;
    return -1;
}

// The "<" of the closing tag of a script or style element at or after `from`.
int rawCloseAfter(Reader& r, int from, int end, QStringView lower) {
    for (int c = findAfter(r, u"</", from, end); c >= 0; c = findAfter(r, u"</", c + 2, end))
        if (r.nameAt(c + 2, lower)) return c;
    return -1;
}

} // namespace

bool isNameStart(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_' ||
           c == u'.';
}

bool isVoidElement(QStringView name) {
    static constexpr std::array names{"area",  "base", "br",   "col",    "embed", "hr", "img",
                                      "input", "link", "meta", "source", "track", "wbr"};
    return inList(name, names);
}

bool isBlockElement(QStringView name) {
    static constexpr std::array names{
        "address",  "article",    "aside",   "blockquote", "body",  "caption",  "center",
        "colgroup", "dd",         "details", "dialog",     "div",   "dl",       "dt",
        "fieldset", "figcaption", "figure",  "footer",     "form",  "frameset", "h1",
        "h2",       "h3",         "h4",      "h5",         "h6",    "head",     "header",
        "hgroup",   "html",       "li",      "main",       "map",   "menu",     "nav",
        "noscript", "object",     "ol",      "optgroup",   "p",     "script",   "section",
        "select",   "style",      "summary", "table",      "tbody", "td",       "template",
        "tfoot",    "th",         "thead",   "tr",         "ul"};
    return inList(name, names);
}

TagName parseTagName(QStringView tag) {
    TagName out;
    qsizetype i = 1;
    if (tag.size() > i && tag.at(i) == u'/') {
        out.closing = true;
        ++i;
    }
    if (tag.size() <= i || !isNameStart(tag.at(i))) return out;
    const qsizetype from = i;
    while (i < tag.size() && isNameChar(tag.at(i)))
        ++i;
    out.name = tag.mid(from, i - from).toString();
    return out;
}

Region regionAt(const ITextControl& text, int offset, QString* rawName) {
    Reader r(text, Reader::Backward);
    offset = std::clamp(offset, 0, r.length());
    // Only what lies before the offset counts: a marker the offset cuts is not there yet.
    auto peek = [&](int j) { return j < offset ? r.at(j) : QChar(); };
    const int stop = std::max(0, offset - LookBound);
    for (int i = offset - 1; i >= stop; --i) {
        const QChar c = r.at(i);
        if (c == u'>') {
            if (r.at(i - 1) == u'%') return Region::Markup;
            if (r.at(i - 1) == u'-' && r.at(i - 2) == u'-') return Region::Markup;
        } else if (c == u'<') {
            const QChar n = peek(i + 1);
            if (n == u'%') return Region::ServerScript;
            if (n == u'!' && peek(i + 2) == u'-' && peek(i + 3) == u'-') return Region::Comment;
            const bool closing = n == u'/';
            const int name = i + (closing ? 2 : 1);
            for (const QStringView raw : {QStringView(u"script"), QStringView(u"style")}) {
                if (name + raw.size() >= offset || !r.nameAt(name, raw)) continue;
                if (closing) return Region::Markup;
                // Inside the opening tag itself the offset is still in markup.
                if (findAfter(r, u">", i, offset) < 0) return Region::Markup;
                if (rawName) *rawName = r.tagName(i).name;
                return Region::RawText;
            }
        }
    }
    return Region::Markup;
}

std::optional<TagAt> tagAt(const ITextControl& text, int offset) {
    constexpr int TagBound = 1 << 16;
    Reader r(text, Reader::Backward);
    offset = std::clamp(offset, 0, r.length());
    const int stop = std::max(0, offset - TagBound);
    // Back to the last ">": the first "<" after it starts the tag, unless a quoted value holds
    // the "<" nearer the offset.
    int first = -1;
    for (int i = offset - 1; i >= stop; --i) {
        const QChar c = r.at(i);
        if (c == u'>') break;
        if (c == u'<') first = i;
    }
    if (first < 0) return std::nullopt;
    const QString t = text.textRange(first, offset - first);
    QChar quote;
    qsizetype lt = 0; // the last "<" outside a value
    QChar previous;   // the last character outside a value that is not a blank
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if ((c == u'"' || c == u'\'') && previous == u'=')
            quote = c;
        else if (c == u'<')
            lt = i;
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') previous = c;
    }
    const TagName name = parseTagName(QStringView(t).mid(lt));
    TagAt tag;
    tag.start = first + int(lt);
    tag.name = name.name;
    tag.closing = name.closing;
    tag.inValue = !quote.isNull();
    tag.endsWithSlash = !tag.inValue && t.endsWith(u'/');
    return tag;
}

QStringList openElements(const ITextControl& text, int offset, int count) {
    Reader r(text, Reader::Backward);
    offset = std::clamp(offset, 0, r.length());
    const int stop = std::max(0, offset - LookBound);
    QStringList pending; // closing tags met on the way back, the innermost last
    QStringList out;
    int i = offset - 1;
    while (i >= stop && out.size() < count) {
        while (i >= stop && r.at(i) != u'>')
            --i;
        if (i < stop) break;
        const int g = i;
        if (r.at(g - 1) == u'-' && r.at(g - 2) == u'-') {
            const int l = commentOpenBefore(r, g - 3, stop);
            if (l < 0) break;
            i = l - 1;
            continue;
        }
        if (r.at(g - 1) == u'%') {
            const int l = scriptOpenBefore(r, g - 2, stop);
            if (l < 0) break;
            i = l - 1;
            continue;
        }
        int l = g - 1;
        while (l >= stop && r.at(l) != u'<')
            --l;
        if (l < stop) break;
        const TagName tag = r.tagName(l);
        const bool selfClosed = r.at(g - 1) == u'/';
        i = l - 1;
        if (tag.name.isEmpty()) continue;
        const QString lower = tag.name.toLower();
        if (tag.closing) {
            if (isRawTextElement(lower)) {
                // Its content is not markup: go straight to its opening tag.
                const int open = rawOpenBefore(r, l - 1, stop, lower);
                if (open < 0) break;
                i = open - 1;
            } else {
                pending.append(lower);
            }
            continue;
        }
        if (selfClosed || isVoidElement(lower)) continue;
        if (!pending.isEmpty()) {
            // Closed: its closing tag, and any left unmatched inside it, are done with. One
            // without a closing tag among closed siblings was closed by what followed it.
            const qsizetype k = pending.lastIndexOf(lower);
            if (k >= 0) pending.erase(pending.begin() + k, pending.end());
            continue;
        }
        out.append(tag.name);
    }
    return out;
}

QStringList closersAfter(const ITextControl& text, int offset, int count, QStringView sameAs) {
    Reader r(text, Reader::Forward);
    offset = std::clamp(offset, 0, r.length());
    const int end = int(std::min<qint64>(r.length(), qint64(offset) + LookBound));
    QStringList opened; // elements opened after the offset, the innermost last
    QStringList out;
    int i = offset;
    while (i < end && out.size() < count) {
        while (i < end && r.at(i) != u'<')
            ++i;
        if (i >= end) break;
        const int l = i;
        if (r.at(l + 1) == u'!' && r.at(l + 2) == u'-' && r.at(l + 3) == u'-') {
            const int c = findAfter(r, u"-->", l + 4, end);
            if (c < 0) break;
            i = c + 3;
            continue;
        }
        if (r.at(l + 1) == u'%') {
            const int c = findAfter(r, u"%>", l + 2, end);
            if (c < 0) break;
            i = c + 2;
            continue;
        }
        const int g = findAfter(r, u">", l + 1, end);
        if (g < 0) break;
        const TagName tag = r.tagName(l);
        const bool selfClosed = r.at(g - 1) == u'/';
        i = g + 1;
        if (tag.name.isEmpty()) continue;
        const QString lower = tag.name.toLower();
        if (!tag.closing) {
            if (selfClosed || isVoidElement(lower)) continue;
            if (isRawTextElement(lower)) {
                const int c = rawCloseAfter(r, i, end, lower);
                if (c < 0) break;
                i = c; // its closing tag is read next
            }
            opened.append(lower);
            continue;
        }
        const qsizetype k = opened.lastIndexOf(lower);
        if (k >= 0) {
            opened.erase(opened.begin() + k, opened.end());
            continue;
        }
        // It closes an element opened before the offset; whatever opened after it and is
        // still open was closed by it.
        opened.clear();
        if (!sameAs.isEmpty() && lower.compare(sameAs, Qt::CaseInsensitive) != 0) break;
        out.append(tag.name);
    }
    return out;
}

} // namespace editor::html
