#pragma once

#include "platform/CoreFoundation.h"

#include <QString>
#include <QVariant>

// Shared preferences by domain: one INI file per domain in the Preferences
// folder ("<domain>.ini").
class CFPreferences {
public:
    // A new store reference the caller owns (release it), or 0 when the key is unset.
    static CoreFoundation::Ref CopyAppValue(const QString &key, const QString &domain);
    static QVariant value(const QString &key, const QString &domain);
    // An invalid value removes the key.
    static bool SetAppValue(const QString &key, const QVariant &value, const QString &domain);
    static QString fileOf(const QString &domain);
};
