/*
 * Loads and saves text settings through a QSettings object opened afresh on each call, holding
 * nothing between calls.
 */
#include "SettingsStore.h"

#include <QSettings>


QString GetSetting(const QString &app, const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("wrenpad"), app);
    s.beginGroup(section);
    const QVariant v = s.value(key);
    // A stored empty text is still valid and is returned; the default replaces only a missing key.
    return v.isValid() ? v.toString() : defaultValue;
}

void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &text)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("wrenpad"), app);
    s.beginGroup(section);
    s.setValue(key, text);
    s.sync();
}
