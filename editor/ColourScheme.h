#pragma once
// The colours a document's text is shown in. The text keeps its colours as coloured (the light
// palette, which copying, rich text and printing use); a scheme only changes how they show:
// the background, the plain text and each palette colour in a shade of the same role.
// Chosen by the settings store's "Colours" section, key "Scheme": "Light" (the palette as it
// is, also when absent), "Dark", or "System" (dark when the desktop's window colour is dark).

#include <QColor>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

class QPalette;

namespace platform {
class RichTextBox;
}

namespace editor {

struct ColourScheme {
    QString name;
    QColor background;
    QColor text; // what uncoloured and black text shows as
    // Each stored colour (0x00BBGGRR) with the colour it shows as.
    std::vector<std::pair<int, QColor>> shown;
};

// The colour numbers the colouring writes, each with what it paints ("Tags"): the palette's
// five, then the embedded languages' colours.
QList<std::pair<int, QString>> ColourRoles();

ColourScheme LightScheme();
ColourScheme DarkScheme();
// The stored setting ("Light" when absent or unknown), and the scheme it gives on this desktop.
QString SchemeSetting();
void SaveSchemeSetting(const QString& scheme);
ColourScheme SchemeFor(const QString& setting, const QPalette& desktop);
ColourScheme CurrentScheme();

// The contrast ratio of two colours as WCAG 2 defines it, from 1 to 21.
double Contrast(const QColor& a, const QColor& b);

void ApplyScheme(platform::RichTextBox& rtf, const ColourScheme& scheme);

} // namespace editor
