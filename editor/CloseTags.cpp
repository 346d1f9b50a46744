#include "editor/CloseTags.h"

#include "colour/ColorCode.h"
#include "editor/HtmlContext.h"

namespace editor {

namespace {

using html::Region;

// How many elements of one name, nested, the caret may already sit in the closing of.
constexpr int NestingLooked = 16;

int leadingNamed(const QStringList& names, const QString& name) {
    int n = 0;
    while (n < names.size() && names.at(n).compare(name, Qt::CaseInsensitive) == 0)
        ++n;
    return n;
}

bool closeOpeningTag(platform::ITextControl& rtf, platform::IProgressBar* bar) {
    if (rtf.selLength() > 0) return false;
    const int caret = rtf.selStart();
    const std::optional<html::TagAt> tag = html::tagAt(rtf, caret);
    if (!tag || tag->closing || tag->name.isEmpty() || tag->inValue || tag->endsWithSlash ||
        html::isVoidElement(tag->name))
        return false;
    if (html::regionAt(rtf, tag->start) != Region::Markup) return false;
    // Already closed: the closing tags that follow at this level hold one more of this name
    // than the elements of this name it is nested in directly.
    const int after =
        leadingNamed(html::closersAfter(rtf, caret, NestingLooked, tag->name), tag->name);
    if (after > 0 && after > leadingNamed(html::openElements(rtf, tag->start, after), tag->name))
        return false;
    rtf.setSelText(QStringLiteral(">"));
    ColorCode::InsertColored(rtf, bar, QStringLiteral("</") + tag->name + u'>', -1);
    rtf.setSelStart(caret + 1);
    rtf.setSelColor(0);
    return true;
}

bool completeClosingTag(platform::ITextControl& rtf, platform::IProgressBar* bar) {
    if (rtf.selLength() > 0) return false;
    const int lt = rtf.selStart() - 1;
    if (lt < 0 || rtf.charAt(lt) != u'<') return false;
    // A "<" in an attribute value starts no tag.
    if (const std::optional<html::TagAt> tag = html::tagAt(rtf, lt); tag && tag->inValue)
        return false;
    QString name;
    const Region region = html::regionAt(rtf, lt, &name);
    if (region == Region::Comment || region == Region::ServerScript) return false;
    if (region == Region::Markup) {
        const QStringList open = html::openElements(rtf, lt, 1);
        if (open.isEmpty()) return false;
        name = open.first();
    }
    // The tag ends here, as if its ">" had been typed.
    ColorCode::ColorKey(rtf, u'>');
    ColorCode::InsertColored(rtf, bar, u'/' + name + u'>', -1);
    rtf.setSelColor(0);
    return true;
}

} // namespace

bool CloseTagOnKey(platform::ITextControl& rtf, platform::IProgressBar* bar, QChar typed) {
    if (typed == u'>') return closeOpeningTag(rtf, bar);
    if (typed == u'/') return completeClosingTag(rtf, bar);
    return false;
}

} // namespace editor
