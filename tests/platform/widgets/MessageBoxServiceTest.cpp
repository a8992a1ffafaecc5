#include "TestSupport.h"
#include "platform/widgets/MessageBoxService.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>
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
// What a label puts on the screen, line ends as LF: its text as it stands when
// shown as plain text, or what the markup renders to when taken for rich text.
QString shownText(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    const bool rich = format == Qt::RichText
                      || (format != Qt::PlainText && format != Qt::MarkdownText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    QString text = document.toPlainText();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

struct ShownBox {
    QString message, explanation;
    bool messageBold = false;
    int messageHeight = 0, explanationHeight = 0;
};

// Reads the labels of the box once it is up, saves a picture of it and closes it.
void readLater(ShownBox *seen, const QString &pictureName)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            readLater(seen, pictureName);
            return;
        }
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
            seen->message = shownText(label);
            seen->messageBold = label->font().bold();
            seen->messageHeight = label->height();
        }
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
            seen->explanation = label->isVisible() ? shownText(label) : QString();
            seen->explanationHeight = label->height();
        }
        box->grab().save(testOutputPath(pictureName));
        box->buttons().first()->click();
    });
}

} // namespace

TEST(MessageBoxService, ShowsTextsAsWrittenAndBreaksAtEveryLineEnd)
{
    MessageBoxService service;
    const QChar cr(13);
    struct Case {
        const char *name;
        QString message, explanation;
        QString shownMessage, shownExplanation; // line ends as LF
    } cases[] = {
        {"quotes", "Please click \"Cancel\" & wait", "clicking on the \"Use\" button keeps 'both' & more",
         "Please click \"Cancel\" & wait", "clicking on the \"Use\" button keeps 'both' & more"},
        {"markup", "<b>not bold</b> &amp; <filename>", "a < b > c &quot; &lt;br&gt; <br> x",
         "<b>not bold</b> &amp; <filename>", "a < b > c &quot; &lt;br&gt; <br> x"},
        {"cr", QString("Error Reporter Problem") + cr + cr + "Unable to report the error because none" + cr
                   + "Please contact Maker & Co <support@example.com>.",
         "one" + QString(cr) + "two",
         "Error Reporter Problem\n\nUnable to report the error because none\nPlease contact Maker & Co <support@example.com>.",
         "one\ntwo"},
        {"lf-crlf", "first\nsecond", "a \"1\"\r\nb & c\nd\r\ne", "first\nsecond", "a \"1\"\nb & c\nd\ne"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MessageDialogRequest request;
        request.message = c.message;
        request.explanation = c.explanation;
        ShownBox seen;
        readLater(&seen, QStringLiteral("messagebox-%1.png").arg(QLatin1String(c.name)));
        service.showMessage(request);
        EXPECT_EQ(seen.message.toStdString(), c.shownMessage.toStdString());
        EXPECT_EQ(seen.explanation.toStdString(), c.shownExplanation.toStdString());
        EXPECT_TRUE(seen.messageBold);
        // Every line of the text has a line of its own on the screen.
        QFont bold = QApplication::font();
        bold.setBold(true);
        EXPECT_GE(seen.messageHeight, (c.shownMessage.count('\n') + 1) * QFontMetrics(bold).lineSpacing());
        EXPECT_GE(seen.explanationHeight,
                  (c.shownExplanation.count('\n') + 1) * QFontMetrics(QApplication::font()).lineSpacing());
    }
}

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
