#include "editor/EditingSettings.h"

#include "platform/Settings.h"

#include <QList>
#include <utility>

namespace editor {

namespace {

const QString App = QStringLiteral("NordigHTML");
const QString Section = QStringLiteral("Editing");

bool readSwitch(const QString& key) {
    // Anything but "false" keeps the aid on, as an absent key does.
    return platform::GetSetting(App, Section, key, QStringLiteral("true")).trimmed().toLower() !=
           QLatin1String("false");
}

QString text(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

EditingSettings EditingSettings::Read() {
    EditingSettings s;
    s.closeTags = readSwitch(QStringLiteral("CloseTags"));
    s.autoIndent = readSwitch(QStringLiteral("AutoIndent"));
    s.completion = readSwitch(QStringLiteral("Completion"));
    s.embeddedColours = readSwitch(QStringLiteral("EmbeddedColours"));
    s.validate = readSwitch(QStringLiteral("Validate"));
    s.spelling = readSwitch(QStringLiteral("Spelling"));
    return s;
}

void EditingSettings::Write() const {
    platform::SaveSettings(App, Section,
                           {{QStringLiteral("CloseTags"), text(closeTags)},
                            {QStringLiteral("AutoIndent"), text(autoIndent)},
                            {QStringLiteral("Completion"), text(completion)},
                            {QStringLiteral("EmbeddedColours"), text(embeddedColours)},
                            {QStringLiteral("Validate"), text(validate)},
                            {QStringLiteral("Spelling"), text(spelling)}});
}

EditingSettings EditingSettings::AllOff() {
    EditingSettings s;
    s.closeTags = s.autoIndent = s.completion = s.embeddedColours = s.validate = s.spelling = false;
    return s;
}

} // namespace editor
