#pragma once
// The per-user settings store, addressed by application name, section and key, holding text.
// Organisation and application are both "NordigHTML"; the store is the platform's native one.

#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace platform {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = {});
void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value);
// Several keys of one section, written to the store together: one write of the file, not one
// a key.
void SaveSettings(const QString& appName, const QString& section,
                  const QList<std::pair<QString, QString>>& values);

// Every key of a section with its text, read from the store in one go.
QHash<QString, QString> GetSettings(const QString& appName, const QString& section);

// A number stored as the text of a single-precision value ("1000"); a text that is missing or
// does not read as a number gives the default.
float GetSettingNumber(const QString& appName, const QString& section, const QString& key,
                       float defaultValue);
void SaveSettingNumber(const QString& appName, const QString& section, const QString& key,
                       float value);
QString singleToText(float value);

} // namespace platform
