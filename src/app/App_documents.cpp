// Documents handed to the application and exceptions that no code caught.
#include "app/App.h"

#include "app/AppWindows.h"
#include "core/FolderitemExtensions.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/PartsOfQRX.h"
#include "core/SafeFile.h"
#include "engine/WatermarkingClass.h"
#include "imaging/FileTypes.h"

#include <QFile>

#include <cerrno>

namespace {

enum class DocumentKind { Bundle, OldSetFile, WatermarkFile, Input };

struct DocumentRule {
    const FileType &(*type)();
    DocumentKind kind;
};

// Compared in this order; anything else is an input image.
constexpr DocumentRule kDocumentRules[] = {
    {&OtherFileTypes::WatermarkBundle, DocumentKind::Bundle},
    {&OtherFileTypes::GlimmerlaySet, DocumentKind::OldSetFile},
    {&OtherFileTypes::watermarkfile, DocumentKind::WatermarkFile},
};

DocumentKind kindOf(const FolderItem &item)
{
    const QString extension = FolderitemExtensions::FileExtension(item);
    for (const DocumentRule &rule : kDocumentRules)
        if (extension.compare(rule.type().Extensions().value(0), Qt::CaseInsensitive) == 0)
            return rule.kind;
    return DocumentKind::Input;
}

// Copies through a temporary file in the destination's folder, so a failed
// copy leaves nothing behind and an existing file is never replaced.
bool copyNoReplace(const QString &from, const QString &to, QString *error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = source.errorString();
        return false;
    }
    const auto copy = [&](QIODevice &temp) {
        char buffer[64 * 1024];
        for (;;) {
            const qint64 n = source.read(buffer, sizeof buffer);
            if (n < 0 || (n > 0 && temp.write(buffer, n) != n)) {
                *error = n < 0 ? source.errorString() : temp.errorString();
                return false;
            }
            if (n == 0)
                return true;
        }
    };
    return SafeFile::writeNew(to, copy, error) == SafeFile::NewFile::Written;
}

} // namespace

void App::Event_OpenDocument(const FolderItem &item)
{
    if (item.isNull())
        return;
    ErrorReporter::Add(QStringLiteral("App"), QStringLiteral("OpenDocument"),
                       QStringLiteral("Opening the file: ") + item.absolutePath());
    switch (kindOf(item)) {
    case DocumentKind::Bundle:
        v3MainWindow()->engine->ExtractWatermarkBundle(item.absolutePath(), false);
        break;
    case DocumentKind::OldSetFile:
        copyIntoSetsFolder(item, false);
        break;
    case DocumentKind::WatermarkFile:
        copyIntoSetsFolder(item, true);
        break;
    case DocumentKind::Input:
        v3MainWindow()->dfw(0)->setMyFile(FolderItem(item.absolutePath()));
        break;
    }
    ErrorReporter::Remove(QStringLiteral("App"), QStringLiteral("OpenDocument"));
}

bool App::isInputDocument(const FolderItem &item)
{
    return kindOf(item) == DocumentKind::Input;
}

bool App::copyIntoSetsFolder(const FolderItem &item, bool move)
{
    const FolderItem folder = PartsOfQRX::WatermarkSetFolder();
    if (folder.isNull())
        return false;   // the folder routine has explained and asked to quit
    // The file keeps its own name, which is one component inside the folder.
    const FolderItem target = folder.child(item.name());
    QString reason;
    bool done = false;
    if (target.isNull() || target.parent() != folder) {
        reason = QStringLiteral("The file's name cannot be used in the watermark sets folder.");
    } else if (target.exists()) {
        reason = QStringLiteral("A file of that name is already in the watermark sets folder.");
    } else if (move) {
        FolderItem moving = item;
        done = moving.moveTo(target);
        if (!done)
            reason = FolderitemExtensions::ErrorAsString(moving);
    } else {
        done = copyNoReplace(item.absolutePath(), target.absolutePath(), &reason);
    }
    if (!done) {
        ErrorReporter::LogItem(QStringLiteral("Could not place ") + item.absolutePath() + QStringLiteral(" in the sets folder: ") + reason);
        PartsOfQRX::StandardAlert(QStringLiteral("The watermark \"") + item.displayName()
                                      + (move ? QStringLiteral("\" could not be moved into the watermark sets folder.")
                                              : QStringLiteral("\" could not be copied into the watermark sets folder.")),
                                  reason);
    }
    return done;
}

bool App::Event_UnhandledException(std::exception_ptr error, const DebugTrail &trail)
{
    setQuitOnLastWindowClosed(false);
    try {
        PartsOfQRXErrorHandler::PrepareErrorHandler(v3MainWindow()->QuickSettingsOverview());
        ErrorReporter::HandleExceptionError(error, trail);
    } catch (...) {
        // A failure while reporting must not end the application it reports on.
        ErrorReporter::WriteSystemLog(QStringLiteral("An error occurred while reporting an unhandled exception."));
    }
    return true;
}
