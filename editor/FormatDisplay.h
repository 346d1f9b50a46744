#pragma once
// The toolbar's Bold, Italic, Underline and alignment buttons mirror the formatting of the
// selection in the document.

class MainWindowHost;

namespace platform {
class RichTextBox;
}

namespace editor {

// Sets the six buttons from the control's selection.
void UpdateFormatButtons(MainWindowHost& main, const platform::RichTextBox& rtf);

} // namespace editor
