#pragma once
// The indentation a page uses, for the keys that indent and for formatting a whole page.

#include "platform/TextControl.h"

#include <QString>
#include <QStringView>

namespace editor {

// One level of indentation in a text: a tab where more lines start with a tab than with a
// space, else the most common step between the leading spaces of one line and the next deeper
// one; two spaces when no line is indented.
QString IndentUnit(QStringView text);
// The same for a control's text, read from a few samples of it (its start, middle and end) so
// that a page of megabytes costs no more than a small one.
QString IndentUnit(const platform::ITextControl& text);

// The unit the user chose (Tools > Options), which the control's unit then is: "Tab", a number
// of spaces, or empty for the page's own.
void SetChosenIndentUnit(const QString& setting);

// The spaces and tabs a line starts with.
QStringView LeadingWhitespace(QStringView line);

} // namespace editor
