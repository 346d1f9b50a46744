/*
 * Reads and writes the switches of the editing aids as text values in one section of the settings
 * store. Read and Write share the section and the key names, and text() writes the words that
 * isOn() tells apart, so what is written reads back the same.
 */
#include "editor/EditingSettings.h"

#include "platform/Settings.h"

#include <QList>
#include <utility>

namespace editor {

namespace {

const QString App = QStringLiteral("NordigHTML");
const QString Section = QStringLiteral("Editing");

// Anything but "false" keeps the aid on, as an absent key does.
bool isOn(const QHash<QString, QString>& stored, const QString& key) {
    // An absent key gives an empty string, which is not "false". Blanks around the word and its
    // case do not count: " False " is off, while "0" or "no" leaves the aid on.
    return stored.value(key).trimmed().toLower() != QLatin1String("false");
}

QString text(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

EditingSettings EditingSettings::Read() {
    const QHash<QString, QString> stored = platform::GetSettings(App, Section);
    EditingSettings s;
    s.closeTags = isOn(stored, QStringLiteral("CloseTags"));
    s.autoIndent = isOn(stored, QStringLiteral("AutoIndent"));
    s.completion = isOn(stored, QStringLiteral("Completion"));
    s.embeddedColours = isOn(stored, QStringLiteral("EmbeddedColours"));
    s.validate = isOn(stored, QStringLiteral("Validate"));
    s.spelling = isOn(stored, QStringLiteral("Spelling"));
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
    // The members start as true, so a switch added to the struct must join this line too, or it
    // would stay on.
    s.closeTags = s.autoIndent = s.completion = s.embeddedColours = s.validate = s.spelling = false;
    return s;
}

} // namespace editor
