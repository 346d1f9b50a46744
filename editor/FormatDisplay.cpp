/*
 * Presses or releases toolbar buttons to match the selection's formatting; a button the toolbar
 * lacks is skipped.
 */
#include "editor/FormatDisplay.h"

#include "editor/MainWindowHost.h"
#include "platform/RichTextBox.h"

#include <QAction>

namespace editor {

namespace {

void setPressed(MainWindowHost& main, const char* key, bool pressed) {
    if (QAction* button = main.toolbarButton(QString::fromLatin1(key))) button->setChecked(pressed);
}

} // namespace

void UpdateFormatButtons(MainWindowHost& main, const platform::RichTextBox& rtf) {
    // A reading without one value (a partly formatted selection) shows not pressed.
    setPressed(main, "Bold", rtf.selBold().value_or(false));
    setPressed(main, "Italic", rtf.selItalic().value_or(false));
    setPressed(main, "Underline", rtf.selUnderline().value_or(false));
    // The control's values are 0 for left, 1 for right and 2 for centre. An empty optional equals
    // none of them, so without a single value all three buttons are released.
    const std::optional<int> align = rtf.selAlignment();
    setPressed(main, "Align Left", align == 0);
    setPressed(main, "Center", align == 2);
    setPressed(main, "Align Right", align == 1);
}

} // namespace editor
