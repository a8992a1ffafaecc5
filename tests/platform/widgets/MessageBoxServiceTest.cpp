#include "platform/widgets/MessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Clicks the button with the given caption once the box is up.
void clickLater(const QString &caption, QStringList *seenCaptions, Qt::WindowModality *modality = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            clickLater(caption, seenCaptions, modality);
            return;
        }
        if (modality)
            *modality = box->windowModality();
        for (QAbstractButton *button : box->buttons())
            seenCaptions->append(button->text());
        for (QAbstractButton *button : box->buttons())
            if (button->text() == caption) {
                button->click();
                return;
            }
        box->reject();
    });
}
} // namespace

TEST(MessageBoxService, ShowsOnlyTheGivenButtonsAndReturnsThePressedCaption)
{
    MessageBoxService service;
    struct Case {
        QString action, cancel, alternate, press;
        QStringList shown;
    } cases[] = {
        {"", "", "", defaultActionCaption(), {defaultActionCaption()}},
        {"Proceed", "Cancel", "", "Cancel", {"Proceed", "Cancel"}},
        {"Continue Without", "Cancel", "Re-enable", "Re-enable", {"Continue Without", "Cancel", "Re-enable"}},
    };
    for (const Case &c : cases) {
        MessageDialogRequest request;
        request.title = "Glimmerlay";
        request.message = "JPEG Quality is set low";
        request.actionCaption = c.action;
        request.cancelCaption = c.cancel;
        request.alternateCaption = c.alternate;
        request.icon = 1;
        QStringList seen;
        clickLater(c.press, &seen);
        EXPECT_EQ(service.showMessage(request).caption, c.press);
        seen.sort();
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
}

TEST(MessageBoxService, ParentWindowMakesItWindowModal)
{
    MessageBoxService service;
    QWidget window;
    window.show();
    MessageDialogRequest request;
    request.message = "Sheet";
    request.parentWindow = &window;
    QStringList seen;
    Qt::WindowModality modality = Qt::NonModal;
    clickLater(defaultActionCaption(), &seen, &modality);
    service.showMessage(request);
    EXPECT_EQ(modality, Qt::WindowModal);
}
