#include "editor/AutoIndent.h"

#include "editor/HtmlContext.h"
#include "editor/Indentation.h"

#include <algorithm>

namespace editor {

namespace {

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The offset the line holding `offset` starts at.
int lineStart(const platform::ITextControl& rtf, int offset) {
    constexpr int Chunk = 512;
    while (offset > 0) {
        const int from = std::max(0, offset - Chunk);
        const QString part = rtf.textRange(from, offset - from);
        for (qsizetype i = part.size() - 1; i >= 0; --i)
            if (isBreak(part.at(i))) return from + int(i) + 1;
        offset = from;
    }
    return 0;
}

// What follows `offset` on its line, at most `most` characters of it.
QString restOfLine(const platform::ITextControl& rtf, int offset, int most) {
    const QString part = rtf.textRange(offset, most);
    qsizetype i = 0;
    while (i < part.size() && !isBreak(part.at(i)))
        ++i;
    return part.left(i);
}

// The opening tag that ends `text` (white space aside): its name, or empty when the text ends
// otherwise, or with a closing, void or self-closed tag.
QString openingTagAtEnd(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    if (end == 0 || text.at(end - 1) != u'>') return {};
    const qsizetype lt = text.left(end).lastIndexOf(u'<');
    if (lt < 0) return {};
    const QStringView tag = text.mid(lt, end - lt);
    const html::TagName name = html::parseTagName(tag);
    if (name.closing || name.name.isEmpty() || tag.endsWith(u"/>") ||
        html::isVoidElement(name.name))
        return {};
    return name.name;
}

// Whether `text` starts (white space aside) with the closing tag of `name`.
bool startsWithClosing(QStringView text, const QString& name) {
    const QStringView t = text.trimmed();
    if (!t.startsWith(u"</")) return false;
    const html::TagName tag = html::parseTagName(t);
    return tag.closing && tag.name.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IndentOnReturn(platform::ITextControl& rtf, const QString& lineBreak) {
    constexpr int Reach = 4096; // of a line, read at each end of the split
    const int s = rtf.selStart();
    const int e = s + rtf.selLength();
    const int ls = lineStart(rtf, s);
    const QString head = rtf.textRange(ls, std::min(s - ls, Reach));
    const QString indent = LeadingWhitespace(head).toString();
    const QString before = rtf.textRange(std::max(ls, s - Reach), s - std::max(ls, s - Reach));
    const QString rest = restOfLine(rtf, e, Reach);
    const QString opened = openingTagAtEnd(before);

    if (!opened.isEmpty() && startsWithClosing(rest, opened)) {
        // The white space before the closing tag gives way to the indentation.
        const int lead = int(LeadingWhitespace(rest).size());
        const QString unit = IndentUnit(rtf);
        rtf.setSelLength(e + lead - s);
        rtf.setSelText(lineBreak + indent + unit + lineBreak + indent);
        rtf.setSelStart(s + int(lineBreak.size() + indent.size() + unit.size()));
        return true;
    }
    const bool deeper =
        !opened.isEmpty() && html::isBlockElement(opened) && !rest.trimmed().startsWith(u"</");
    if (!deeper && indent.isEmpty()) return false;
    rtf.setSelText(lineBreak + indent + (deeper ? IndentUnit(rtf) : QString()));
    return true;
}

} // namespace editor
