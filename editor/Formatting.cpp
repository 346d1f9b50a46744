/*
 * Indents the lines of an HTML text anew by how deeply their elements are nested, leaving the line
 * breaks and the rest of each line as they are. Formatter reads the text once, character by
 * character, keeping a stack of open elements and a state that lasts across line ends; the state
 * at a line's start decides how that line is treated. The functions after it turn offsets into
 * lines and back and carry an offset over from the old text to the new. They share the same idea
 * of a line break, so their line numbers agree with the formatter's.
 */
#include "editor/Formatting.h"

#include "editor/HtmlContext.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace editor {

namespace {

// The first comparison settles ordinary characters quickly, as they lie above CR. U+2028 is not a
// break here, so it stays inside its line as content.
bool isBreak(QChar c) {
    const char16_t u = c.unicode();
    return u <= u'\r' ? u == u'\n' || u == u'\r' : u == 0x2029 || u == 0xfdd0 || u == 0xfdd1;
}

// Length of the line break at i: 2 for a CR LF, 1 for any other, 0 for none.
int breakAt(QStringView t, qsizetype i) {
    if (i >= t.size() || !isBreak(t.at(i))) return 0;
    return t.at(i) == u'\r' && i + 1 < t.size() && t.at(i + 1) == u'\n' ? 2 : 1;
}

qsizetype lineEnd(QStringView t, qsizetype from) {
    while (from < t.size() && !isBreak(t.at(from)))
        ++from;
    return from;
}

qsizetype leadLength(QStringView t, qsizetype from, qsizetype end) {
    qsizetype n = from;
    while (n < end && (t.at(n) == u' ' || t.at(n) == u'\t'))
        ++n;
    return n - from;
}

using html::isNameChar;
using html::isNameStart;

// These have no end tag, so pushing one would leave the lines after it a level too deep. The name
// must be lower-cased already, as nameAt gives it.
bool isVoid(const QString& name) {
    static const QSet<QString> names{"area",    "base",   "br",     "col",    "embed",
                                     "hr",      "img",    "input",  "link",   "meta",
                                     "param",   "source", "track",  "wbr",    "basefont",
                                     "bgsound", "frame",  "keygen", "isindex"};
    return names.contains(name);
}

// Elements whose content is kept as it is, tags and all, up to their own end tag.
bool isRaw(const QString& name) {
    return name == u"pre" || name == u"textarea" || name == u"script" || name == u"style";
}

// Whether an element `coming` begins where `top`, whose end tag may be left out, ends.
bool ends(const QString& top, const QString& coming) {
    static const QSet<QString> blocks{
        "address", "article",  "aside",      "blockquote", "details", "dialog", "div",
        "dl",      "fieldset", "figcaption", "figure",     "footer",  "form",   "h1",
        "h2",      "h3",       "h4",         "h5",         "h6",      "header", "hgroup",
        "hr",      "main",     "menu",       "nav",        "ol",      "p",      "pre",
        "section", "table",    "ul",         "li",         "dt",      "dd"};
    if (top == u"p") return blocks.contains(coming);
    if (top == u"li") return coming == u"li";
    if (top == u"dt" || top == u"dd") return coming == u"dt" || coming == u"dd";
    if (top == u"td" || top == u"th")
        return coming == u"td" || coming == u"th" || coming == u"tr" || coming == u"thead" ||
               coming == u"tbody" || coming == u"tfoot";
    if (top == u"tr")
        return coming == u"tr" || coming == u"thead" || coming == u"tbody" || coming == u"tfoot";
    if (top == u"thead" || top == u"tbody" || top == u"tfoot")
        return coming == u"thead" || coming == u"tbody" || coming == u"tfoot";
    if (top == u"option") return coming == u"option" || coming == u"optgroup";
    if (top == u"optgroup") return coming == u"optgroup";
    if (top == u"rt" || top == u"rp") return coming == u"rt" || coming == u"rp";
    if (top == u"head") return coming == u"body";
    return false;
}

// Serves for one run: the stack and the state are not reset. It holds only a view of the text,
// which must outlive it.
class Formatter {
public:
    Formatter(QStringView text, const QString& unit) : m_t(text), m_unit(unit) {}
    QString run(int first, int last);

private:
    enum class State { Text, Tag, Quote, Comment, Server, Declaration, Cdata, Raw };
    // Formatted lines get the indentation of their depth, Continuation lines (begun inside a tag)
    // one unit more than the line the tag began on, and Verbatim lines (begun inside a comment,
    // quoted value, raw element or the like) keep their own.
    enum class Line { Formatted, Continuation, Verbatim };

    qsizetype step(qsizetype j);
    qsizetype stepText(qsizetype j);
    qsizetype stepTag(qsizetype j);
    qsizetype stepRaw(qsizetype j);
    bool at(qsizetype j, QStringView s) const { return m_t.mid(j).startsWith(s); }
    // The name of a tag from j on, lower-cased; *end is where it stops.
    QString nameAt(qsizetype j, qsizetype* end) const;
    qsizetype enterServer(qsizetype j, State back);
    void beginTag(const QString& name, bool end);
    void endTag();
    void push(const QString& name);
    void pop();
    void closeTo(const QString& name);
    int depth() const { return int(m_open.size()) - m_htmlOpen; }
    const QString& indent(int level);
    QString currentIndent() {
        return m_kind == Line::Formatted ? indent(m_lineDepth) : m_lineIndent;
    }

    QStringView m_t;
    QString m_unit;
    State m_state = State::Text;
    // Where to go on after a server block: one inside a quoted value must return to the quote, not
    // to the tag.
    State m_serverBack = State::Text;
    char16_t m_serverEnd = u'%'; // the character before the block's closing ">"
    QChar m_quote;
    std::vector<QString> m_open;
    int m_htmlOpen = 0; // the html element adds no level
    std::vector<QString> m_levels;

    // The tag being read.
    QString m_tagName;
    bool m_tagIsEnd = false;
    // Set by "=", and blanks leave it set: only then does a quote open a value, so a stray quote
    // in a tag does not swallow what follows.
    bool m_expectValue = false;
    QChar m_lastInTag;
    QString m_tagLineIndent;
    QString m_rawName;

    // The line being read.
    Line m_kind = Line::Formatted;
    bool m_pending = false; // only end tags (or nothing) so far on a formatted line
    int m_lineDepth = 0;
    QString m_lineIndent; // a continuation's or a kept line's own indentation
};

// Builds the levels as they are first needed. The reference holds only until a deeper level makes
// the vector grow.
const QString& Formatter::indent(int level) {
    while (int(m_levels.size()) <= level)
        m_levels.push_back(m_unit.repeated(int(m_levels.size())));
    return m_levels[size_t(level)];
}

QString Formatter::nameAt(qsizetype j, qsizetype* end) const {
    qsizetype k = j;
    while (k < m_t.size() && isNameChar(m_t.at(k)))
        ++k;
    *end = k;
    return m_t.mid(j, k - j).toString().toLower();
}

void Formatter::push(const QString& name) {
    if (name == u"html") ++m_htmlOpen;
    m_open.push_back(name);
}

void Formatter::pop() {
    if (m_open.back() == u"html") --m_htmlOpen;
    m_open.pop_back();
}

// Closes the innermost element of that name and whatever is still open inside it. With html, body,
// div, p open, </div> finds div third from the bottom, so keep is 2 and html and body remain.
void Formatter::closeTo(const QString& name) {
    const auto found = std::find(m_open.rbegin(), m_open.rend(), name);
    if (found == m_open.rend()) return; // a stray end tag
    const size_t keep = size_t(m_open.rend() - found) - 1;
    while (m_open.size() > keep)
        pop();
}

// Changes the stack before depth() is read, so a line that starts with end tags moves out with
// them. The first opening tag fixes the line's depth, after the elements it implicitly ends are
// gone: a <tr> after an open td closes the td and then the tr, and stops at the table.
void Formatter::beginTag(const QString& name, bool end) {
    if (end) {
        closeTo(name);
        if (m_pending) m_lineDepth = depth();
    } else {
        while (!m_open.empty() && ends(m_open.back(), name))
            pop();
        if (m_pending) m_lineDepth = depth();
        m_pending = false;
    }
    m_tagName = name;
    m_tagIsEnd = end;
    m_expectValue = false;
    m_lastInTag = QChar();
    m_tagLineIndent = currentIndent();
    m_state = State::Tag;
}

// An element is pushed only when its tag is complete, so it deepens the lines after it and not its
// own. A raw element is pushed as well, since its end tag has to find it on the stack.
void Formatter::endTag() {
    m_state = State::Text;
    const bool selfClosed = m_lastInTag == u'/';
    if (m_tagIsEnd || selfClosed || isVoid(m_tagName)) return;
    push(m_tagName);
    if (isRaw(m_tagName)) {
        m_rawName = m_tagName;
        m_state = State::Raw;
    }
}

// The character after "<" is also the one expected before the closing ">": <% ends with %> and <?
// with ?>. The caller has checked that it exists.
qsizetype Formatter::enterServer(qsizetype j, State back) {
    m_serverEnd = m_t.at(j + 1).unicode();
    m_serverBack = back;
    m_state = State::Server;
    return j + 2;
}

// Handles what stands at j and returns where to read on. Blanks leave m_pending alone; text,
// comments and server blocks clear it, so an end tag later on the line no longer moves the line
// out.
qsizetype Formatter::stepText(qsizetype j) {
    const QChar c = m_t.at(j);
    if (c == u' ' || c == u'\t') return j + 1;
    if (c != u'<' || j + 1 >= m_t.size()) {
        m_pending = false;
        return j + 1;
    }
    const QChar d = m_t.at(j + 1);
    qsizetype end = 0;
    if (isNameStart(d)) {
        const QString name = nameAt(j + 1, &end);
        beginTag(name, false);
        return end;
    }
    if (d == u'/' && j + 2 < m_t.size() && isNameStart(m_t.at(j + 2))) {
        const QString name = nameAt(j + 2, &end);
        beginTag(name, true);
        return end;
    }
    m_pending = false;
    if (d == u'%' || d == u'?') return enterServer(j, State::Text);
    if (d == u'!') {
        // Comments and CDATA are tried before the plain declaration, which would end at the first
        // ">" inside them.
        if (at(j, u"<!--")) {
            m_state = State::Comment;
            return j + 4;
        }
        if (at(j, u"<![CDATA[")) {
            m_state = State::Cdata;
            return j + 9;
        }
        m_state = State::Declaration;
        return j + 2;
    }
    return j + 1;
}

qsizetype Formatter::stepTag(qsizetype j) {
    const QChar c = m_t.at(j);
    if (c == u'>') {
        endTag();
        return j + 1;
    }
    if (c == u'<' && j + 1 < m_t.size() && (m_t.at(j + 1) == u'%' || m_t.at(j + 1) == u'?'))
        return enterServer(j, State::Tag);
    // Returning before the two fields below are set lets a blank stand between "=" and the quote,
    // or between "/" and ">".
    if (c == u' ' || c == u'\t') return j + 1;
    if ((c == u'"' || c == u'\'') && m_expectValue) {
        m_quote = c;
        m_state = State::Quote;
        m_expectValue = false;
        m_lastInTag = c;
        return j + 1;
    }
    m_expectValue = c == u'=';
    m_lastInTag = c;
    return j + 1;
}

// Only the element's own end tag counts, in either case and as a whole name: </PRE> ends a pre,
// </prefix> does not. It is then read as an ordinary end tag.
qsizetype Formatter::stepRaw(qsizetype j) {
    if (m_t.at(j) != u'<' || j + 1 >= m_t.size() || m_t.at(j + 1) != u'/') return j + 1;
    const qsizetype from = j + 2;
    const qsizetype end = from + m_rawName.size();
    if (end > m_t.size() ||
        m_t.mid(from, m_rawName.size()).compare(m_rawName, Qt::CaseInsensitive) != 0 ||
        (end < m_t.size() && isNameChar(m_t.at(end))))
        return j + 1;
    beginTag(m_rawName, true);
    return end;
}

qsizetype Formatter::step(qsizetype j) {
    switch (m_state) {
    case State::Text:
        return stepText(j);
    case State::Tag:
        return stepTag(j);
    case State::Quote:
        if (m_t.at(j) == m_quote) {
            m_state = State::Tag;
            return j + 1;
        }
        // Quotes inside a server block must not end the value, as in href="<%= f("x") %>".
        if (m_t.at(j) == u'<' && j + 1 < m_t.size() &&
            (m_t.at(j + 1) == u'%' || m_t.at(j + 1) == u'?'))
            return enterServer(j, State::Quote);
        return j + 1;
    case State::Comment:
        if (at(j, u"-->")) {
            m_state = State::Text;
            return j + 3;
        }
        return j + 1;
    case State::Server:
        if (m_t.at(j) == m_serverEnd && j + 1 < m_t.size() && m_t.at(j + 1) == u'>') {
            m_state = m_serverBack;
            return j + 2;
        }
        return j + 1;
    case State::Declaration:
        if (m_t.at(j) == u'>') m_state = State::Text;
        return j + 1;
    case State::Cdata:
        if (at(j, u"]]>")) {
            m_state = State::Text;
            return j + 3;
        }
        return j + 1;
    case State::Raw:
        return stepRaw(j);
    }
    return j + 1;
}

// Reads from the first line even when first is later, since the depth there depends on what came
// before. With the lines <ul>, <li>a, <li>b, </ul> the levels are 0, 1, 1, 0: the second <li>
// starts at depth 2 but ends the first, and </ul> closes both the open li and the list.
QString Formatter::run(int first, int last) {
    QString out;
    out.reserve(m_t.size() + m_t.size() / 16);
    const qsizetype n = m_t.size();
    qsizetype start = 0;
    for (int line = 0;; ++line) {
        if (last >= 0 && line > last) {
            out += m_t.mid(start);
            break;
        }
        const qsizetype end = lineEnd(m_t, start);
        const qsizetype lead = leadLength(m_t, start, end);
        if (m_state == State::Text) {
            m_kind = Line::Formatted;
            m_pending = true;
            m_lineDepth = depth();
        } else if (m_state == State::Tag) {
            m_kind = Line::Continuation;
            m_lineIndent = m_tagLineIndent + m_unit;
        } else {
            m_kind = Line::Verbatim;
            m_lineIndent = m_t.mid(start, lead).toString();
        }
        // The whole line is read before it is written, because tags on it can still change
        // m_lineDepth. The breaks themselves are not passed to step().
        for (qsizetype j = start; j < end;)
            j = std::min(step(j), end);
        const int brk = breakAt(m_t, end);
        if (line >= first && m_kind != Line::Verbatim) {
            const QStringView content = m_t.mid(start + lead, end - start - lead);
            // A line of blanks alone comes out empty instead of being indented.
            if (!content.isEmpty()) out += currentIndent();
            out += content;
        } else {
            out += m_t.mid(start, end - start);
        }
        out += m_t.mid(end, brk);
        if (end >= n) break;
        start = end + brk;
    }
    return out;
}

} // namespace

// Lines count from 0; a negative lastLine means up to the end of the text.
QString FormatIndentation(QStringView text, const QString& unit, int firstLine, int lastLine) {
    return Formatter(text, unit).run(std::max(firstLine, 0), lastLine);
}

namespace {
int lineOf(QStringView text, int offset) {
    int line = 0;
    for (qsizetype i = 0; i < offset && i < text.size();) {
        const int brk = breakAt(text, i);
        if (brk) {
            ++line;
            i += brk;
        } else {
            ++i;
        }
    }
    return line;
}
} // namespace

LineSpan SelectedLines(QStringView text, int selStart, int selLength) {
    LineSpan span;
    span.first = lineOf(text, selStart);
    const int end = selStart + selLength;
    span.last = lineOf(text, end);
    const bool atLineStart = end > 0 && end <= text.size() && isBreak(text.at(end - 1));
    if (selLength > 0 && atLineStart && span.last > span.first) --span.last;
    return span;
}

int LineStartOffset(QStringView text, int line) {
    qsizetype at = 0;
    for (int l = 0; l < line; ++l) {
        const qsizetype end = lineEnd(text, at);
        // A line number past the last gives the end of the text.
        if (end >= text.size()) return int(text.size());
        at = end + breakAt(text, end);
    }
    return int(at);
}

// Walks both texts line by line, so they must have the same lines and differ only in indentation.
// An offset in the content keeps its distance from the content's start: with an indentation of 4
// before and 2 after, column 5 becomes 3. One inside the old indentation goes no further than the
// new one, so column 3 becomes 2.
int MapIndentedOffset(QStringView before, QStringView after, int offset) {
    qsizetype b = 0, a = 0;
    for (;;) {
        const qsizetype eb = lineEnd(before, b);
        const qsizetype ea = lineEnd(after, a);
        if (offset <= eb || eb >= before.size() || ea >= after.size()) {
            const qsizetype col = std::min<qsizetype>(offset, eb) - b;
            const qsizetype lb = leadLength(before, b, eb);
            const qsizetype la = leadLength(after, a, ea);
            const qsizetype to = col >= lb ? col - lb + la : std::min(col, la);
            return int(std::min(a + to, ea));
        }
        const int bb = breakAt(before, eb);
        const int ba = breakAt(after, ea);
        // Reached for an offset between CR and LF, which stays between them.
        if (offset < eb + bb) return int(ea + (offset - eb));
        b = eb + bb;
        a = ea + ba;
    }
}

} // namespace editor
