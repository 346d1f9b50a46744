#include "editor/ColourScheme.h"

#include "platform/RichTextBox.h"
#include "platform/Settings.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace editor {

namespace {

const QString App = QStringLiteral("NordigHTML");
const QString Section = QStringLiteral("Colours");

QColor fromNumber(int n) {
    return QColor(n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff);
}

// The dark scheme's shade of each role: light enough to read on its background.
struct Shade {
    int stored;
    const char* role;
    const char* dark;
};
const Shade Shades[] = {
    {0, "Text", "#d4d4d4"},
    {8388736, "Attribute values", "#d7a6ff"},
    {10485760, "Tags", "#7cb7ff"},
    {8421440, "Comments", "#7fc8b8"},
    {128, "Server scripts", "#ff8a80"},
};

} // namespace

QList<std::pair<int, QString>> ColourRoles() {
    QList<std::pair<int, QString>> out;
    for (const Shade& s : Shades)
        out.append({s.stored, QString::fromLatin1(s.role)});
    return out;
}

ColourScheme LightScheme() {
    ColourScheme s;
    s.name = QStringLiteral("Light");
    s.background = Qt::white;
    s.text = Qt::black;
    for (const Shade& shade : Shades)
        s.shown.emplace_back(shade.stored, fromNumber(shade.stored));
    return s;
}

ColourScheme DarkScheme() {
    ColourScheme s;
    s.name = QStringLiteral("Dark");
    s.background = QColor(0x1e, 0x1e, 0x1e);
    s.text = QColor(QLatin1String(Shades[0].dark));
    for (const Shade& shade : Shades)
        s.shown.emplace_back(shade.stored, QColor(QLatin1String(shade.dark)));
    return s;
}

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

ColourScheme SchemeFor(const QString& setting, const QPalette& desktop) {
    if (setting == QLatin1String("Dark")) return DarkScheme();
    if (setting == QLatin1String("System") && desktop.color(QPalette::Window).lightness() < 128)
        return DarkScheme();
    return LightScheme();
}

ColourScheme CurrentScheme() {
    return SchemeFor(SchemeSetting(), QGuiApplication::palette());
}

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
    std::vector<std::pair<int, int>> map;
    for (const auto& [stored, colour] : scheme.shown) {
        const int shown = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
        if (shown != stored) map.emplace_back(stored, shown);
    }
    rtf.setShownColors(std::move(map));
}

} // namespace editor
