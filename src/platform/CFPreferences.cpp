#include "platform/CFPreferences.h"

#include "platform/UserFolders.h"

#include <QDir>
#include <QSettings>

namespace {
bool validDomain(const QString &domain)
{
    // A domain names a file in the Preferences folder, nothing else.
    return !domain.isEmpty() && !domain.contains(QLatin1Char('/')) && !domain.contains(QChar(0))
           && domain != QLatin1String(".") && domain != QLatin1String("..");
}
} // namespace

QString CFPreferences::fileOf(const QString &domain)
{
    if (!validDomain(domain))
        return QString();
    return UserFolders::preferences() + QLatin1Char('/') + domain + QLatin1String(".ini");
}

QVariant CFPreferences::value(const QString &key, const QString &domain)
{
    const QString file = fileOf(domain);
    if (file.isEmpty())
        return QVariant();
    return QSettings(file, QSettings::IniFormat).value(key);
}

CoreFoundation::Ref CFPreferences::CopyAppValue(const QString &key, const QString &domain)
{
    return CoreFoundation::createFromVariant(value(key, domain));
}

bool CFPreferences::SetAppValue(const QString &key, const QVariant &value, const QString &domain)
{
    const QString file = fileOf(domain);
    if (file.isEmpty() || !QDir().mkpath(UserFolders::preferences()))
        return false;
    QSettings settings(file, QSettings::IniFormat);
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
