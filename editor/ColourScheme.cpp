/*
 * Turns the stored scheme setting into a set of display colours and puts it on an editor control
 * and its line-number gutter. One table, shades(), pairs each colour number the text carries with
 * a role and a dark shade; the role list and both schemes are built from it, so they cover the
 * same colours. SchemeSetting feeds SchemeFor, and ApplyScheme takes the resulting scheme. Nothing
 * is cached here, so a saved change reaches a control only when a scheme is applied to it again.
 */
#include "editor/ColourScheme.h"

#include "colour/EmbeddedColours.h"
#include "platform/LineNumberArea.h"
#include "platform/RichTextBox.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace editor {

namespace {

const QString App = QStringLiteral("NordigHTML");
const QString Section = QStringLiteral("Colours");

// The dark scheme's shade of each role: light enough to read on its background.
struct Shade {
    // Red is in the low byte: 10485760 is 0xA00000, so blue 160 with no red or green.
    int stored;
    QString role;
    QColor dark;
};

// The "Text" entry must stay first, because DarkScheme takes its plain text colour from there. The
// embedded colours are read from the palette at each call.
QList<Shade> shades() {
    const ColorCode::EmbeddedPaletteType& e = ColorCode::EmbeddedPalette;
    return {
        {0, QStringLiteral("Text"), QColor(0xd4, 0xd4, 0xd4)},
        {8388736, QStringLiteral("Attribute values"), QColor(0xd7, 0xa6, 0xff)},
        {10485760, QStringLiteral("Tags"), QColor(0x7c, 0xb7, 0xff)},
        {8421440, QStringLiteral("Comments"), QColor(0x7f, 0xc8, 0xb8)},
        {128, QStringLiteral("Server scripts"), QColor(0xff, 0x8a, 0x80)},
        {e.code, QStringLiteral("CSS and JavaScript code"), QColor(0xc8, 0xc8, 0xc8)},
        {e.comment, QStringLiteral("CSS and JavaScript comments"), QColor(0x8f, 0xc0, 0x7a)},
        {e.string, QStringLiteral("CSS and JavaScript strings"), QColor(0xe8, 0xa8, 0x7c)},
        {e.number, QStringLiteral("CSS and JavaScript numbers"), QColor(0xf4, 0x9a, 0xc1)},
        {e.keyword, QStringLiteral("CSS and JavaScript keywords"), QColor(0x6c, 0xb0, 0xf0)},
        {e.property, QStringLiteral("CSS properties and selectors"), QColor(0xe0, 0xd0, 0x8a)},
    };
}

} // namespace

QList<std::pair<int, QString>> ColourRoles() {
    QList<std::pair<int, QString>> out;
    for (const Shade& s : shades())
        out.append({s.stored, s.role});
    return out;
}

ColourScheme LightScheme() {
    ColourScheme s;
    s.name = QStringLiteral("Light");
    s.background = Qt::white;
    s.text = Qt::black;
    for (const Shade& shade : shades())
        s.shown.emplace_back(shade.stored, platform::colorOf(shade.stored));
    return s;
}

ColourScheme DarkScheme() {
    ColourScheme s;
    s.name = QStringLiteral("Dark");
    s.background = QColor(0x1e, 0x1e, 0x1e);
    s.text = shades().first().dark;
    for (const Shade& shade : shades())
        s.shown.emplace_back(shade.stored, shade.dark);
    return s;
}

// Returns the spelling of the list, not the stored one: " dark " gives "Dark". SchemeFor relies on
// this, as its comparisons are case-sensitive.
QString SchemeSetting() {
    const QString v = platform::GetSetting(App, Section, QStringLiteral("Scheme")).trimmed();
    for (const char* known : {"Light", "Dark", "System"})
        if (v.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known);
    return QStringLiteral("Light");
}

void SaveSchemeSetting(const QString& scheme) {
    platform::SaveSetting(App, Section, QStringLiteral("Scheme"), scheme);
}

// Lightness runs from 0 to 255, so "System" turns dark in the lower half; any other text gives the
// light scheme.
ColourScheme SchemeFor(const QString& setting, const QPalette& desktop) {
    if (setting == QLatin1String("Dark")) return DarkScheme();
    if (setting == QLatin1String("System") && desktop.color(QPalette::Window).lightness() < 128)
        return DarkScheme();
    return LightScheme();
}

ColourScheme CurrentScheme() {
    return SchemeFor(SchemeSetting(), QGuiApplication::palette());
}

// Each channel is made linear before weighting. The order of the arguments does not matter: black
// and white give 1.05 / 0.05 = 21, equal colours 1.
double Contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void ApplyScheme(platform::RichTextBox& rtf, const ColourScheme& scheme) {
    QPalette pal = rtf.palette();
    pal.setColor(QPalette::Base, scheme.background);
    pal.setColor(QPalette::Text, scheme.text);
    rtf.setPalette(pal);
    // Only colours that change are listed. In the dark scheme the tags' 10485760 maps to 16758652
    // (0xFFB77C). The list is handed over even when empty, so that a former scheme's pairs do not
    // linger.
    std::vector<std::pair<int, int>> map;
    for (const auto& [stored, colour] : scheme.shown) {
        const int shown = platform::colorNumber(colour.red(), colour.green(), colour.blue());
        if (shown != stored) map.emplace_back(stored, shown);
    }
    rtf.setShownColors(std::move(map));
    // The gutter beside the text goes with it: the desktop's colours in the light scheme.
    if (auto* gutter = rtf.findChild<platform::LineNumberArea*>()) {
        // The choice goes by name: a scheme called anything but "Light" gets the shaded gutter.
        if (scheme.name == QLatin1String("Light")) {
            // An empty palette drops the gutter's own colours, so it inherits again.
            gutter->setPalette(QPalette());
        } else {
            QPalette g = gutter->palette();
            // A factor of 130 makes the background 1.3 times as bright: 30 per channel becomes 39.
            g.setColor(QPalette::Window, scheme.background.lighter(130));
            g.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
            gutter->setPalette(g);
        }
    }
}

} // namespace editor
