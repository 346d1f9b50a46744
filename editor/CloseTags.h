#pragma once
// Closing tags typed for the user. Each runs after the type-as-you-go colouring has seen the
// character, and puts the character in itself with what it adds, in the key's own undo step.

#include "platform/TextControl.h"

#include <QChar>

namespace editor {

// ">" ending an opening tag puts its closing tag after the caret, the caret between; "/" right
// after "<" writes the name of the nearest element still open and ">". False (nothing done)
// when the character completes nothing: a void element, a tag ended by "/>", a comment, a
// server-script block, an attribute value, an element already closed after the caret.
bool CloseTagOnKey(platform::ITextControl& rtf, platform::IProgressBar* bar, QChar typed);

} // namespace editor
