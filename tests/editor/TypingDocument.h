#pragma once
// Where the typing tests start: a started main window, its chooser closed, the colouring state
// and palette fresh, and the first document's window; and each character's colour as a letter.

#include "../app/ShellSupport.h"
#include "colour/ColorCode.h"
#include "platform/RichTextBox.h"

namespace typing {

// Settings cleared (the aids off), then the main window started; its first document, or null.
inline frmDocument* startDocument(std::unique_ptr<frmMain>& main) {
    shell::clearSettings();
    ColorCode::ColorState = {};
    ColorCode::ResetPalette();
    main = shell::startMain();
    shell::closeChooser();
    return main->activeDocument();
}

// D black, T tag, V value, C comment, ? anything else.
inline QString colourLetters(const platform::RichTextBox& rtf) {
    QString out;
    for (int i = 0; i < rtf.textLength(); ++i) {
        const int c = rtf.colorAt(i);
        out += c == 0          ? u'D'
               : c == 10485760 ? u'T'
               : c == 8388736  ? u'V'
               : c == 8421440  ? u'C'
                               : u'?';
    }
    return out;
}

} // namespace typing
