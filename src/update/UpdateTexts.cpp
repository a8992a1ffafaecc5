/*
 * Builds the update window's messages. Each English text is looked up through Localized under an
 * "UpdateWindow." key, and its placeholders are then filled from the application name, the feed,
 * or the path of the saved file.
 */
#include "update/UpdateTexts.h"

#include "core/Localized.h"
#include "core/PartsOfQRX.h"

#include <QFileInfo>
#include <QLocale>

namespace UpdateTexts {

QString replaceFirst(const QString &text, const QString &placeholder, const QString &value)
{
    // The search ignores case, so noNewerVersionMessage can pass "<ApplicationName>" and still
    // match the "<applicationName>" in the text.
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    // indexOf finds an empty placeholder at 0; the isEmpty test returns the text unchanged instead
    // of inserting value at the start.
    if (at < 0 || placeholder.isEmpty())
        return text;
    QString result = text;
    return result.replace(at, placeholder.size(), value);
}

QString newerVersionMessage(const QString &version, const QString &applicationName)
{
    // Two passes, version first; only the first occurrence of each placeholder is replaced.
    const QString withVersion = replaceFirst(Localized("UpdateWindow.kMessageNewerVersion", QString::fromUtf8(kMessageNewerVersion)), QStringLiteral("<vNumber>"), version);
    return replaceFirst(withVersion, QStringLiteral("<applicationName>"), applicationName);
}

QString noNewerVersionMessage(const QString &applicationName)
{
    return replaceFirst(Localized("UpdateWindow.kMessageNoNewerVersion", QString::fromUtf8(kMessageNoNewerVersion)), QStringLiteral("<ApplicationName>"), applicationName);
}

QString downloadCompleteMessage(const QString &applicationName)
{
    return replaceFirst(Localized("UpdateWindow.kDownloadCompleteMessage", QString::fromUtf8(kDownloadCompleteMessage)), QStringLiteral("<applicationName>"), applicationName);
}

QString calculating()
{
    return Localized("UpdateWindow.kCalculating", QString::fromUtf8(kCalculating));
}

QString downloadSavedIn(const QString &path)
{
    const QFileInfo file(path);
    // Example: "/home/u/Downloads/App.dmg" gives folder "Downloads" and file "App.dmg".
    return FillPlaceholders(Localized("UpdateWindow.kDownloadSavedIn", QString::fromUtf8(kDownloadSavedIn)),
                            {{QStringLiteral("<folderName>"), QFileInfo(file.absolutePath()).fileName()},
                             {QStringLiteral("<fileName>"), file.fileName()}});
}

QString releaseDetails(const UpdateFeed &feed)
{
    // A long date in the default locale, taken from the feed's Release_Date as parsed by AsDate.
    const QString date = QLocale().toString(PartsOfQRX::AsDate(feed.releaseDate()).date(), QLocale::LongFormat);
    // The notes are decoded as bytes, so a UTF-8 character written as several =XX escapes comes
    // out whole before being read as UTF-8.
    const QString notes = QString::fromUtf8(decodeQuotedPrintable(feed.releaseNotes().toUtf8()));
    // The carriage return separates heading from notes; showNewerVersion turns it into a line
    // feed.
    return QStringLiteral("The newer version ") + feed.version() + QStringLiteral(" was released on ") + date + QChar(13) + notes;
}

} // namespace UpdateTexts
