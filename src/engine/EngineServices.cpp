#include "engine/EngineServices.h"

#include "core/AppLog.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "platform/Dialogs.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FolderItem.h"
#include "platform/GuiDispatcher.h"
#include "platform/UserFolders.h"

#include <QFileInfo>
#include <atomic>

namespace EngineServices {

QString FileFormat(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("NILBINARYSTREAM") : FolderitemExtensions::FileFormat(FolderItem(path));
}

QString FileBaseType(const QString &path)
{
    return path.isEmpty() ? QString() : FolderitemExtensions::FileBaseType(FolderItem(path));
}

qint64 TotalLength(const QString &path)
{
    return FolderitemExtensions::TotalLength(FolderItem(path));
}

std::optional<QStringList> Keywords(const QString &path)
{
    const QVariant value = FolderitemExtensions::SpotlightValue(FolderItem(path), QStringLiteral("kMDItemKeywords"));
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    return value.toStringList();
}

QString Comment(const QString &path)
{
    const FolderItem item(path);
    QString comment = FolderitemExtensions::Comment(item);
    if (comment.isEmpty())
        comment = FolderitemExtensions::SpotlightValue(item, QStringLiteral("kMDItemComment")).toString();
    return comment;
}

QDateTime CreationDate(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

void SetCreationDate(const QString &, const QDateTime &)
{
    // The file systems here keep no settable creation date.
}

QString MacCreator(const QString &path)
{
    return ExtendedAttributes::macCreator(path);
}

void SetMacTypeAndCreator(const QString &path, const QString &type, const QString &creator)
{
    if (!type.isEmpty())
        ExtendedAttributes::setMacType(path, type);
    if (!creator.isEmpty())
        ExtendedAttributes::setMacCreator(path, creator);
}

QString ErrorAsString(int errnoValue, const QString &path)
{
    FolderItem item(path);
    item.setLastErrorCode(FolderItem::errorCodeForErrno(errnoValue));
    return FolderitemExtensions::ErrorAsString(item);
}

QString ApplicationName()
{
    return GlobalApplicationSpecificProperties::ApplicationName();
}

QString CurrentDateAndTimeAsString()
{
    return PartsOfQRX::BFMODCurrentDateAndTimeAsString();
}

QString LibraryFolder()
{
    return UserFolders::library();
}

QString DocumentsFolder()
{
    return UserFolders::documents();
}

QString MsgDialog(const QString &title, const QString &message, const QString &explanation,
                  const QString &actionCaption, const QString &cancelCaption, const QString &alternateCaption,
                  int icon, QObject *parentWindow)
{
    return PartsOfQRX::BFMODMsgDialog(title, message, explanation, actionCaption, cancelCaption, alternateCaption,
                                      icon, parentWindow);
}

void StandardAlert(const QString &message, const QString &explanation, QObject *parentWindow)
{
    PartsOfQRX::StandardAlert(message, explanation, parentWindow);
}

namespace {
std::atomic<DialogService *> g_questionService{nullptr};
}

DialogService *SetQuestionService(DialogService *service)
{
    return g_questionService.exchange(service);
}

MessageDialogResult AskQuestion(const MessageDialogRequest &request)
{
    if (!g_questionService.load())
        return Dialogs::showMessage(request);
    MessageDialogResult result;
    GuiDispatcher::runBlocking([&] {
        // Taken out meanwhile: the general service answers after all.
        DialogService *service = g_questionService.load();
        result = service ? service->showMessage(request) : Dialogs::showMessage(request);
    });
    return result;
}

void AppLog(const QString &message)
{
    ::AppLog::log(message);
}

} // namespace EngineServices
