/*
 * Reads and writes settings as text through a QSettings object opened anew in each call, with the
 * application name as organisation and application and the section as group. Numbers take the same
 * path, formatted by singleToText and parsed again on reading.
 */
#include "platform/Settings.h"

#include <QSettings>
#include <cmath>

namespace platform {

QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue) {
    QSettings s(appName, appName);
    s.beginGroup(section);
    const QVariant v = s.value(key);
    // The default stands in only for a missing key; a stored empty text is returned as it is.
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString& appName, const QString& section, const QString& key,
                 const QString& value) {
    QSettings s(appName, appName);
    s.beginGroup(section);
    s.setValue(key, value);
    s.endGroup();
    s.sync();
}

void SaveSettings(const QString& appName, const QString& section,
                  const QList<std::pair<QString, QString>>& values) {
    QSettings s(appName, appName);
    s.beginGroup(section);
    for (const auto& [key, value] : values)
        s.setValue(key, value);
    s.endGroup();
    s.sync();
}

QHash<QString, QString> GetSettings(const QString& appName, const QString& section) {
    QSettings s(appName, appName);
    s.beginGroup(section);
    QHash<QString, QString> out;
    for (const QString& key : s.childKeys())
        out.insert(key, s.value(key).toString());
    return out;
}

// 0.1f gives "0.1" and 1000 gives "1000"; from ten million on the form is exponential, "1e+07",
// which toFloat also reads.
QString singleToText(float value) {
    // Seven significant digits, the precision of a single; whole numbers carry no point.
    return QString::number(double(value), 'g', 7);
}

float GetSettingNumber(const QString& appName, const QString& section, const QString& key,
                       float defaultValue) {
    bool ok = false;
    const float v = GetSetting(appName, section, key).trimmed().toFloat(&ok);
    // toFloat accepts "inf" and "nan" as well, so those are turned away here.
    return ok && std::isfinite(v) ? v : defaultValue;
}

void SaveSettingNumber(const QString& appName, const QString& section, const QString& key,
                       float value) {
    SaveSetting(appName, section, key, singleToText(value));
}

} // namespace platform
