#pragma once
// Re-indenting a page by the nesting of its elements. Only the white space at the start of
// lines changes; everything else, line breaks included, stays as it was.
//
// The rules:
// - A line gets one unit per element open at its start, the html element aside (its head and
//   body stay at the margin).
// - End tags at the start of a line apply before it, so such a line goes out a level each.
// - Void elements, self-closed tags (<x/>) and elements opened and closed on one line leave the
//   level as it was; an end tag with no open element of its name is passed over.
// - An element whose end tag may be left out ends where the next one of its kind begins at the
//   same level: li ends an open li, dt and dd end dt or dd, tr ends tr, td or th, td and th end
//   td or th, option ends option, a block element (div, ul, table...) ends an open p.
// - A line that starts inside a tag, among its attributes, gets one unit more than the line
//   the tag starts on.
// - Lines that start inside pre, textarea, script or style, inside a comment, a server block
//   (<% %>, <? ?>), a declaration or a quoted attribute value stay exactly as they are.
// - A line of white space only is emptied.

#include <QString>
#include <QStringView>

namespace editor {

// The text with lines firstLine to lastLine (0-based, inclusive; lastLine -1 for the last)
// re-indented with `unit` per level; the levels come from all the text before them.
QString FormatIndentation(QStringView text, const QString& unit, int firstLine = 0,
                          int lastLine = -1);

// The lines a selection touches (from selStart, selLength characters): a selection that ends
// at the start of a line leaves that line out.
struct LineSpan {
    int first = 0;
    int last = 0;
};
LineSpan SelectedLines(QStringView text, int selStart, int selLength);

// Where an offset of `before` is in `after`, a re-indented copy of it: on the same line by the
// same character, or, inside the old indentation, as far in as the new one allows.
int MapIndentedOffset(QStringView before, QStringView after, int offset);

// The offset at which line `line` (0-based) starts, or the text's length past its last line.
int LineStartOffset(QStringView text, int line);

} // namespace editor
