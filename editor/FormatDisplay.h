#pragma once
// The toolbar's Bold, Italic, Underline and alignment buttons mirror the formatting of the
// selection in the document.

class frmMain;

namespace platform {
class RichTextBox;
}

namespace editor {

// Sets the six buttons from the control's selection.
void UpdateFormatButtons(frmMain& main, const platform::RichTextBox& rtf);

} // namespace editor
