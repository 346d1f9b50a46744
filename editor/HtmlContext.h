#pragma once
// What the HTML source around an offset is: a comment, a server-script block, a script or style
// element's content, a tag (and whether in a quoted value), and which elements are open before
// it or closed after it. Each question reads only as far from the offset as it must, and never
// further than a bound, so that a key stays quick on a page of megabytes.

#include "platform/TextControl.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace editor::html {

// The characters a tag's name starts with (ASCII letters) and goes on with (letters, digits and
// "-", ":", "_", "."), as every scanner of the markup reads them.
bool isNameStart(QChar c);
bool isNameChar(QChar c);

// Elements that never have a closing tag.
bool isVoidElement(QStringView name);
// Elements laid out as blocks, whose content goes on lines of its own.
bool isBlockElement(QStringView name);

enum class Region {
    Markup,       // tags and text
    Comment,      // inside <!-- -->
    ServerScript, // inside <% %>
    RawText,      // the content of a script or style element
};
// The region that holds an offset: the nearest comment, server-script or script/style marker
// before it decides. A marker further back than the look-back bound is not seen. For RawText,
// *rawName gets the element's name as written.
Region regionAt(const platform::ITextControl& text, int offset, QString* rawName = nullptr);
// How far back regionAt and the element scans look, and how far ahead closersAfter reads: a
// comment, script or element longer than that is taken for closed.
constexpr int LookBound = 1 << 18;

// The tag an offset stands in, from its "<" up to the offset.
struct TagAt {
    int start = 0;              // offset of the "<"
    QString name;               // as written; empty when no name follows the "<" (or "</")
    bool closing = false;       // "</name"
    bool inValue = false;       // the offset is inside a quoted attribute value
    bool endsWithSlash = false; // the text before the offset ends with "/"
};
// The tag an offset is inside, or nullopt when a ">" or nothing comes before it on the way
// back to a "<".
std::optional<TagAt> tagAt(const platform::ITextControl& text, int offset);

// The names of the elements still open before an offset, innermost first, at most `count`.
// Comments, server-script blocks and script/style content are passed over; an opening tag
// with no closing tag among closed siblings (an optional end tag) counts as closed.
QStringList openElements(const platform::ITextControl& text, int offset, int count);
// The names of the closing tags after an offset that close elements opened before it, nearest
// (innermost) first, at most `count`; with `sameAs`, only those up to the first of another name.
QStringList closersAfter(const platform::ITextControl& text, int offset, int count,
                         QStringView sameAs = {});

// The name of a tag's text ("<div class=x>", "</p>", "<br/"), and whether it is closing.
struct TagName {
    QString name;
    bool closing = false;
};
TagName parseTagName(QStringView tag);

} // namespace editor::html
