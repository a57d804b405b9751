#pragma once
// The per-user settings store: text values under application, section and key, kept by
// QSettings in its native per-user form (organisation "wrenpad", the application's name).
#include <QString>

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
void SaveSetting(const QString &app, const QString &section, const QString &key, const QString &text);
