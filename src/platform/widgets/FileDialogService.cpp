#include "platform/widgets/FileDialogService.h"

#include <QDir>
#include <QFileDialog>

QString FileDialogService::choose(const FileChooserRequest &request)
{
    auto *parent = qobject_cast<QWidget *>(request.parentWindow.data());
    QFileDialog dialog(parent, request.title, request.initialFolder);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    switch (request.mode) {
    case FileChooserMode::SelectFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    case FileChooserMode::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileChooserMode::SaveFile:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.suggestedName.isEmpty())
            dialog.selectFile(request.suggestedName);
        break;
    }
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (parent)
        dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::cleanPath(QFileInfo(dialog.selectedFiles().first()).absoluteFilePath());
}
