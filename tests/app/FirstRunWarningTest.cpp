#include "ShellFixture.h"

#include <QKeyEvent>
#include <QLabel>

TEST(FirstRunWarning, OnlyAgreeingAnswersYes)
{
    const struct {
        WarningAnswerer::Answer answer;
        bool expected;
    } cases[] = {
        {WarningAnswerer::Agree, true},
        {WarningAnswerer::Cancel, false},
        {WarningAnswerer::Escape, false},
        {WarningAnswerer::CloseBox, false},
    };
    for (const auto &c : cases) {
        WarningAnswerer answerer(c.answer);
        importantWindow window;
        EXPECT_EQ(window.DisplayWarning(), c.expected) << int(c.answer);
        EXPECT_EQ(answerer.shown(), 1);
    }
}

TEST(FirstRunWarning, ReturnPressesNeitherButton)
{
    importantWindow window;
    window.show();
    int clicks = 0;
    for (QPushButton *b : {window.okButton, window.cancelButton})
        QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
    for (QPushButton *b : {window.okButton, window.cancelButton}) {
        b->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.okButton->isDefault() || window.okButton->autoDefault());
}

TEST(FirstRunWarning, LayoutAndTexts)
{
    importantWindow window;
    EXPECT_EQ(window.size(), QSize(500, 311));
    EXPECT_TRUE(window.windowTitle().isEmpty());
    EXPECT_EQ(window.okButton->geometry(), QRect(300, 271, 180, 20));
    EXPECT_EQ(window.cancelButton->geometry(), QRect(198, 271, 90, 20));
    EXPECT_EQ(window.okButton->text(), "I Understand and Agree");
    EXPECT_TRUE(window.StaticText1->font().bold());

    // One blank line between paragraphs, none after the last.
    const QStringList lines = window.StaticText2->text().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[1].isEmpty() && lines[3].isEmpty());
    EXPECT_TRUE(lines[2].startsWith("Glimmerlay will NEVER replace original images"));
    EXPECT_TRUE(lines[4].endsWith("will not be held liable in any way for damages."));
    EXPECT_EQ(importantWindow::warningText().count(QString("\r\r")), 2);
}
