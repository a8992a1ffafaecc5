#include "platform/widgets/MessageBoxService.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString boldHtml(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QLatin1String("<b>") + html + QLatin1String("</b>");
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
    box.setTextFormat(Qt::RichText);
    box.setText(boldHtml(request.message));
    if (!request.explanation.isEmpty())
        box.setInformativeText(request.explanation.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>")));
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
