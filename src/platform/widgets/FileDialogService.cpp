#include "platform/widgets/FileDialogService.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {
// The prompt is the chooser's message, in a row of its own above everything
// else, so it is read whole; the accept button keeps its own short caption.
void addPrompt(QFileDialog &dialog, const QString &prompt)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid) {
        dialog.setWindowTitle(prompt);
        return;
    }
    struct Placed {
        QLayoutItem *item;
        int row, column, rowSpan, columnSpan;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        p.item = grid->takeAt(0);
        placed.append(p);
    }
    for (const Placed &p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    auto *label = new QLabel(prompt, &dialog);
    label->setObjectName(QStringLiteral("prompt"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, grid->columnCount());
}
} // namespace

QString FileDialogService::choose(const FileChooserRequest &request)
{
    auto *parent = qobject_cast<QWidget *>(request.parentWindow.data());
    QFileDialog dialog(parent, request.title, request.initialFolder);
    // Qt's own chooser: the platform's may have no room for a message.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.prompt.isEmpty())
        addPrompt(dialog, request.prompt);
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
