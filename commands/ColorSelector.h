#pragma once
// The colour selector: the colour dialog, its choice written into the active document as
// "#rrggbb", in place of the colour value the caret is in or else at the caret.

#include "platform/TextControl.h"

#include <optional>
#include <utility>

class MainWindowHost;

namespace commands {

// The colour value around an offset, as (start, length): a "#rgb" or "#rrggbb", or a colour
// name, inside an attribute value or a style element; nullopt when the offset is in none.
std::optional<std::pair<int, int>> ColorValueAt(const platform::ITextControl& rtf, int offset);

// Asks for a colour, starting from the value the caret is in; OK writes it as one undo step.
// Nothing happens without an active document.
void SelectColor(MainWindowHost& host);

} // namespace commands
