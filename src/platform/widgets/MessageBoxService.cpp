#include "platform/widgets/MessageBoxService.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
// Both texts are shown as written: plain text, so quotes, ampersands and angle
// brackets are never taken for markup (Qt guesses the format of the explanation
// label otherwise). The message is bold by its font instead of by markup.
void setTexts(QMessageBox &box, const QString &message, const QString &explanation)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(withLineFeeds(message));
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    if (explanation.isEmpty())
        return;
    box.setInformativeText(withLineFeeds(explanation));
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

void setIcon(QMessageBox &box, int code)
{
    switch (code) {
    case 1:
        box.setIcon(QMessageBox::Warning);
        break;
    case 2:
        box.setIcon(QMessageBox::Critical);
        break;
    default: {
        // The note icon is the application's own where it has one.
        const QIcon appIcon = QApplication::windowIcon();
        if (!appIcon.isNull())
            box.setIconPixmap(appIcon.pixmap(64, 64));
        else
            box.setIcon(QMessageBox::Information);
    }
    }
}
} // namespace

MessageDialogResult MessageBoxService::showMessage(const MessageDialogRequest &request)
{
    auto *parent = qobject_cast<QWidget *>(request.parentWindow.data());
    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    setTexts(box, request.message, request.explanation);
    setIcon(box, request.icon);

    const QString actionCaption = request.actionCaption.isEmpty() ? defaultActionCaption() : request.actionCaption;
    QPushButton *action = box.addButton(actionCaption, QMessageBox::AcceptRole);
    QPushButton *cancel = request.cancelCaption.isEmpty()
                              ? nullptr
                              : box.addButton(request.cancelCaption, QMessageBox::RejectRole);
    QPushButton *alternate = request.alternateCaption.isEmpty()
                                 ? nullptr
                                 : box.addButton(request.alternateCaption, QMessageBox::DestructiveRole);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel ? cancel : action);

    QCheckBox *checkBox = nullptr;
    if (!request.checkBoxCaption.isEmpty()) {
        checkBox = new QCheckBox(request.checkBoxCaption, &box);
        checkBox->setChecked(request.checkBoxValue);
        box.setCheckBox(checkBox);
    }
    QLineEdit *textField = nullptr;
    if (request.showTextField) {
        textField = new QLineEdit(request.textFieldValue, &box);
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
            grid->addWidget(textField, grid->rowCount(), 1, 1, grid->columnCount() - 1);
    }

    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.exec();

    MessageDialogResult result;
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == cancel) {
        result.button = DialogButton::Cancel;
        result.caption = request.cancelCaption;
    } else if (clicked && clicked == alternate) {
        result.button = DialogButton::Alternate;
        result.caption = request.alternateCaption;
    } else {
        result.button = DialogButton::Action;
        result.caption = actionCaption;
    }
    result.checkBoxValue = checkBox ? checkBox->isChecked() : request.checkBoxValue;
    result.textFieldValue = textField ? textField->text() : request.textFieldValue;
    return result;
}
