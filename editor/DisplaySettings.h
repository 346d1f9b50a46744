#pragma once
// How the document windows show their text, from the settings store's "Editing" section: the
// font, the tab width, wrapping, line numbers and the indent unit. With no key stored each is
// what the windows have always shown.

#include <QString>

class frmDocument;

namespace editor {

struct DisplaySettings {
    QString fontFamily = QStringLiteral("Arial"); // "FontName"
    double fontSize = 9.75;                       // "FontSize", points
    int tabWidth = 0;        // "TabWidth", in spaces; 0: the control's own tab stops
    QString indentUnit;      // "IndentUnit": "" the page's own, "Tab", or a number of spaces
    bool wordWrap = true;    // "WordWrap"
    bool lineNumbers = true; // "LineNumbers"

    static DisplaySettings Read();
    void Write() const;
    bool operator==(const DisplaySettings&) const = default;
};

// Gives the window's text the font, tab stops and wrapping (line numbers follow the View
// menu's check, which the main window keeps).
void ApplyDisplay(frmDocument& doc, const DisplaySettings& settings);

} // namespace editor
