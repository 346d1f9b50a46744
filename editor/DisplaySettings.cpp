/*
 * Loads the text display options from the settings store, saves them back and puts them on a
 * document window. Read starts from the struct's defaults and replaces a number only when it
 * parses and lies in range, so a missing or damaged entry falls back to the default. Write stores
 * under the same keys, and ApplyDisplay may run again on the same window after a change.
 */
#include "editor/DisplaySettings.h"

#include "editor/Indentation.h"
#include "editor/frmDocument.h"
#include "platform/RichTextBox.h"
#include "platform/Settings.h"

#include <QFontMetricsF>

namespace editor {

namespace {
const QString App = QStringLiteral("NordigHTML");
const QString Section = QStringLiteral("Editing");
} // namespace

DisplaySettings DisplaySettings::Read() {
    const QHash<QString, QString> stored = platform::GetSettings(App, Section);
    auto get = [&stored](const char* key) {
        return stored.value(QString::fromLatin1(key)).trimmed();
    };
    DisplaySettings s;
    if (const QString f = get("FontName"); !f.isEmpty()) s.fontFamily = f;
    bool ok = false;
    if (const double size = get("FontSize").toDouble(&ok); ok && size >= 4 && size <= 96)
        s.fontSize = size;
    // An absent key gives an empty string, which fails toInt, so the default 0 stays; a stored 40
    // is out of range and ignored.
    if (const int tab = get("TabWidth").toInt(&ok); ok && tab >= 0 && tab <= 32) s.tabWidth = tab;
    // "TAB" is taken as "Tab" and "04" as "4"; "0", "17" or other words leave the unit empty.
    const QString unit = get("IndentUnit");
    if (unit.compare(QLatin1String("Tab"), Qt::CaseInsensitive) == 0)
        s.indentUnit = QStringLiteral("Tab");
    else if (const int n = unit.toInt(&ok); ok && n >= 1 && n <= 16)
        s.indentUnit = QString::number(n);
    // Only the word false, in any case, turns wrapping off.
    s.wordWrap = get("WordWrap").toLower() != QLatin1String("false");
    s.lineNumbers = get("LineNumbers").toLower() != QLatin1String("false");
    return s;
}

void DisplaySettings::Write() const {
    auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    platform::SaveSettings(App, Section,
                           {{QStringLiteral("FontName"), fontFamily},
                            {QStringLiteral("FontSize"), QString::number(fontSize)},
                            {QStringLiteral("TabWidth"), QString::number(tabWidth)},
                            {QStringLiteral("IndentUnit"), indentUnit},
                            {QStringLiteral("WordWrap"), flag(wordWrap)},
                            {QStringLiteral("LineNumbers"), flag(lineNumbers)}});
}

void ApplyDisplay(frmDocument& doc, const DisplaySettings& s) {
    SetChosenIndentUnit(s.indentUnit);
    platform::RichTextBox& rtf = *doc.rtfText;
    QFont font(s.fontFamily);
    font.setPointSizeF(s.fontSize);
    if (font != rtf.font()) rtf.setFont(font);
    // The stops are measured in the chosen font, so a font change needs them set again.
    if (s.tabWidth > 0)
        rtf.setTabStopDistance(QFontMetricsF(font).horizontalAdvance(u' ') * s.tabWidth);
    else
        rtf.setTabStopDistance(80); // the control's own
    const auto mode = s.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
    if (rtf.lineWrapMode() != mode) rtf.setLineWrapMode(mode);
}

} // namespace editor
