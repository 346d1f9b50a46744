#pragma once
// Return with no modifier, indenting: the new line keeps the leading white space of the line it
// splits, and one level more after a block element's opening tag left open at the end of the
// line; between an opening tag and its closing tag, the closing tag goes on a line of its own
// at the line's indentation and the caret on an indented line between.

#include "platform/TextControl.h"

#include <QString>

namespace editor {

// Puts in the line break (`lineBreak`, the kind the document uses at the caret) with the
// indentation after it, replacing the selection. False when there is no indentation to add:
// the control then types the break as it always does.
bool IndentOnReturn(platform::ITextControl& rtf, const QString& lineBreak);

} // namespace editor
