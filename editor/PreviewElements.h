#pragma once
// The elements of a page's source as the beside preview numbers them, so that the page and its
// source can point at each other: every opening, self-closed and void tag in the order of the
// text, less those inside title and textarea (their contents are text to a browser). The copy
// of the page the preview shows carries each one's number in a data-nordig-n attribute, so the
// browser's own additions (an html, body or tbody the source leaves out) never shift them.

#include <QString>

namespace platform {
class RichTextBox;
}

namespace editor {

class MarkupIndex;

// The attribute that carries an element's number in the page the preview shows.
inline constexpr char ElementNumberAttribute[] = "data-nordig-n";

// The text, each element's name followed by its number: ` data-nordig-n="7"`.
QString NumberElements(const platform::RichTextBox& text, MarkupIndex& index);
// The number of the innermost element around a document position (in one of its tags or in
// its content), or -1 when there is none.
int ElementAt(const platform::RichTextBox& text, MarkupIndex& index, int docPosition);
// The document position of the "<" of the element of that number, or -1.
int ElementStart(const platform::RichTextBox& text, MarkupIndex& index, int number);

} // namespace editor
