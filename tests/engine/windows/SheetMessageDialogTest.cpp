#include "engine/windows/SheetMessageDialog.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct DialogSetup {
    QString message = QStringLiteral("Replace it?");
    QString explanation = QStringLiteral("It exists.");
    QString action = QStringLiteral("OK");
    QString cancel = QStringLiteral("No");
    QString alternate;          // empty: hidden
    QString checkBox;           // empty: hidden
    bool field = false;
    bool hideAction = false;
    bool hideCancel = false;
};

std::unique_ptr<SheetMessageDialog> make(const DialogSetup &s)
{
    auto d = std::make_unique<SheetMessageDialog>();
    d->Message = s.message;
    d->Explanation = s.explanation;
    d->ActionButton->setText(s.action);
    d->CancelButton->setText(s.cancel);
    if (!s.alternate.isEmpty()) {
        d->AlternativeActionButton->setText(s.alternate);
        d->AlternativeActionButton->show();
    }
    if (!s.checkBox.isEmpty()) {
        d->cBox->setText(s.checkBox);
        d->cBox->show();
    }
    d->EditableText->setVisible(s.field);
    d->ActionButton->setVisible(!s.hideAction);
    d->CancelButton->setVisible(!s.hideCancel);
    d->LayoutDialog();
    return d;
}

// The engine's question about an output file that already exists.
MessageDialogRequest duplicateQuestion()
{
    MessageDialogRequest request;
    request.title = QStringLiteral("Glimmerlay");
    request.message = QStringLiteral("The file \"IMG_0001wtmk.jpg\" already exists in the output folder.");
    request.explanation = QStringLiteral("Do you want to overwrite it? The existing file is moved to the backup folder.");
    request.actionCaption = QStringLiteral("Don't Overwrite");
    request.cancelCaption = QStringLiteral("Cancel");
    request.alternateCaption = QStringLiteral("Overwrite");
    request.checkBoxCaption = QStringLiteral("Apply to all duplicate images");
    request.icon = 1;
    return request;
}

void typeKey(QWidget *w, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(SheetMessageDialog, LayoutOfShortTexts)
{
    struct Case {
        const char *what;
        DialogSetup setup;
        int width, height, buttonTop, explanationTop, explanationHeight, checkBoxTop;
    };
    const Case cases[] = {
        {"one-line texts, two buttons", {}, 450, 138, 98, 54, 20, 98},
        {"no message: the explanation starts the column", {.message = {}}, 450, 138, 98, 20, 20, 98},
        {"no texts: the row sits under the icon", {.message = {}, .explanation = {}}, 450, 138, 98, 20, 0, 98},
        {"check box alone shares the button row", {.checkBox = QStringLiteral("Apply")}, 450, 138, 98, 54, 20, 98},
        {"check box and third button: a row of its own",
         {.alternate = QStringLiteral("Overwrite"), .checkBox = QStringLiteral("Apply")}, 450, 172, 132, 54, 20, 98},
        {"text field: a row of its own", {.field = true}, 450, 174, 134, 54, 20, 134},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = make(c.setup);
        EXPECT_EQ(d->width(), c.width);
        EXPECT_EQ(d->height(), c.height);
        EXPECT_EQ(d->ActionButton->y(), c.buttonTop);
        EXPECT_EQ(d->CancelButton->y(), c.buttonTop);
        EXPECT_EQ(d->sttext[1]->y(), c.explanationTop);
        EXPECT_EQ(d->sttext[1]->height(), c.explanationHeight);
        EXPECT_EQ(d->cBox->y(), c.checkBoxTop);
        EXPECT_EQ(d->DialogIcon->geometry(), QRect(20, 20, 64, 64));
        EXPECT_EQ(d->sttext[0]->x(), 98);
        EXPECT_EQ(d->sttext[0]->width(), c.width - 20 - 98);
        EXPECT_EQ(d->ActionButton->x() + d->ActionButton->width(), c.width - 20);
        EXPECT_EQ(d->CancelButton->x() + d->CancelButton->width(), d->ActionButton->x() - 14);
    }
}

TEST(SheetMessageDialog, ButtonWidthsAndPlaces)
{
    // Narrow captions still make 80-wide buttons.
    auto narrow = make({});
    EXPECT_EQ(narrow->ActionButton->width(), 80);
    EXPECT_EQ(narrow->CancelButton->width(), 80);

    // Long captions widen the window to the buttons' sum plus 132.
    const QString longCaption(60, QLatin1Char('W'));
    auto wide = make({.action = longCaption, .cancel = longCaption, .alternate = longCaption});
    const int capW = wide->ActionButton->width() - 50;
    EXPECT_EQ(wide->width(), 3 * (capW + 64) + 132);
    EXPECT_EQ(wide->AlternativeActionButton->x(), 98);

    // Without the action button, cancel takes the right-hand place.
    auto noAction = make({.hideAction = true});
    EXPECT_EQ(noAction->CancelButton->x() + noAction->CancelButton->width(), noAction->width() - 20);

    // A dialog always keeps a button.
    auto none = make({.hideAction = true, .hideCancel = true});
    EXPECT_FALSE(none->ActionButton->isHidden());
}

TEST(SheetMessageDialog, LongMessageWrapsAndPushesTheExplanationDown)
{
    const QString longText = QStringLiteral("This message is far too long to stand on one line of the text column, "
                                            "so it has to wrap onto a second and maybe a third line.");
    auto d = make({.message = longText});
    EXPECT_GT(d->sttext[0]->height(), 20);
    EXPECT_EQ(d->sttext[1]->y(), d->sttext[0]->y() + d->sttext[0]->height() + 14);
    EXPECT_GE(d->ActionButton->y(), 98);
}

TEST(SheetMessageDialog, TextsThatLookLikeMarkupShowAsWritten)
{
    const QString message = QStringLiteral("<b>\"<filename>\" & more</b>");
    auto d = make({.message = message, .explanation = QStringLiteral("a < b &amp; c")});
    EXPECT_EQ(d->sttext[0]->textFormat(), Qt::PlainText);
    EXPECT_EQ(d->sttext[0]->text(), message);
    EXPECT_EQ(d->sttext[1]->textFormat(), Qt::PlainText);
    EXPECT_EQ(d->sttext[1]->text(), QStringLiteral("a < b &amp; c"));
}

// Every line end a caller uses breaks the line, and the label is as tall as its lines.
TEST(SheetMessageDialog, EveryLineEndBreaksTheLine)
{
    MessageDialogRequest request;
    request.message = QStringLiteral("First\rSecond");
    request.explanation = QStringLiteral("one\r\ntwo\rthree\nfour");
    std::unique_ptr<SheetMessageDialog> d(SheetMessageDialogService::build(request));
    d->LayoutDialog();
    EXPECT_EQ(d->sttext[0]->text(), QStringLiteral("First\nSecond"));
    EXPECT_EQ(d->sttext[1]->text(), QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_GE(d->sttext[0]->height(), 2 * QFontMetrics(d->sttext[0]->font()).lineSpacing() - 1);
    EXPECT_GE(d->sttext[1]->height(), 4 * QFontMetrics(d->sttext[1]->font()).lineSpacing() - 1);
    EXPECT_GT(d->sttext[1]->y(), d->sttext[0]->y() + QFontMetrics(d->sttext[0]->font()).lineSpacing());
    d->grab().save(testOutputPath(QStringLiteral("sheet-message-dialog-line-ends.png")));
}

TEST(SheetMessageDialog, ResultTexts)
{
    struct Case {
        const char *what;
        DialogSetup setup;
        int press;            // 0 action, 1 cancel, 2 alternative
        bool tick;
        QString fieldText;
        QString expected;
    };
    const Case cases[] = {
        {"cancel, nothing else", {}, 1, false, {}, QStringLiteral("1")},
        {"alternative with the box ticked", {.alternate = QStringLiteral("Overwrite"), .checkBox = QStringLiteral("Apply")},
         2, true, {}, QStringLiteral("2|TRUE")},
        {"action with box and field", {.checkBox = QStringLiteral("Apply"), .field = true}, 0, false,
         QStringLiteral("a|b"), QStringLiteral("0|FALSE|a|b")},
        {"action with the field only", {.field = true}, 0, false, QStringLiteral("name"), QStringLiteral("0|name")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto d = make(c.setup);
        d->cBox->setChecked(c.tick);
        d->EditableText->setText(c.fieldText);
        QPushButton *b[] = {d->ActionButton, d->CancelButton, d->AlternativeActionButton};
        b[c.press]->click();
        EXPECT_EQ(d->result(), c.expected);
    }
}

TEST(SheetMessageDialog, KeysActOnCaptionsInOrder)
{
    const DialogSetup engine{.message = QStringLiteral("The file exists."),
                       .action = QStringLiteral("Don't Overwrite"),
                       .cancel = QStringLiteral("Cancel"),
                       .alternate = QStringLiteral("Overwrite"),
                       .checkBox = QStringLiteral("Apply to all duplicate images")};
    auto d = make(engine);
    typeKey(d.get(), QStringLiteral("a"));
    EXPECT_TRUE(d->cBox->isChecked());
    EXPECT_TRUE(d->result().isEmpty());
    typeKey(d.get(), QStringLiteral("A"));
    EXPECT_FALSE(d->cBox->isChecked());

    const struct {
        const char *key;
        QString expected;
    } presses[] = {{"o", QStringLiteral("2|FALSE")}, {"C", QStringLiteral("1|FALSE")}, {"d", QStringLiteral("0|FALSE")}};
    for (const auto &p : presses) {
        auto dd = make(engine);
        typeKey(dd.get(), QString::fromLatin1(p.key));
        EXPECT_EQ(dd->result(), p.expected) << p.key;
    }

    // Hidden controls keep "Untitled" and do not answer to its first letter.
    auto plain = make({});
    typeKey(plain.get(), QStringLiteral("u"));
    EXPECT_TRUE(plain->result().isEmpty());
}

TEST(SheetMessageDialog, ServiceShowsModallyAndMapsTheAnswer)
{
    const MessageDialogRequest request = duplicateQuestion();
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<SheetMessageDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->cBox->setChecked(true);
        d->AlternativeActionButton->click();
    });
    SheetMessageDialogService service;
    const MessageDialogResult r = service.showMessage(request);
    EXPECT_EQ(r.button, DialogButton::Alternate);
    EXPECT_EQ(r.caption, QStringLiteral("Overwrite"));
    EXPECT_TRUE(r.checkBoxValue);
}

TEST(SheetMessageDialog, RendersTheDuplicateQuestion)
{
    const MessageDialogRequest request = duplicateQuestion();
    std::unique_ptr<SheetMessageDialog> d(SheetMessageDialogService::build(request));
    d->LayoutDialog();
    const QImage image = d->grab().toImage();
    EXPECT_EQ(image.size(), d->size() * image.devicePixelRatio());
    ASSERT_TRUE(image.save(testOutputPath(QStringLiteral("sheet-message-dialog.png"))));
    // The badge sits in the icon's bottom-right quarter: not the background colour there.
    const QColor background = image.pixelColor(5, 5);
    bool badge = false;
    for (int y = 20 + 32; y < 20 + 64 && !badge; ++y)
        for (int x = 20 + 32; x < 20 + 64 && !badge; ++x)
            badge = image.pixelColor(x, y) != background;
    EXPECT_TRUE(badge);
}
