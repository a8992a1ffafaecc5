/*
 * Checks that LabelTextFit::setFittedText fits each text into a fixed 224 by 27 word-wrapped label
 * that starts at 10 points, with 6 points as the smallest size it may use. The cases run in order
 * on one label, so the final short text shows that each call undoes the shrinking, ellipsis and
 * tooltip left by the call before it. Every step also checks that the label keeps its geometry and
 * that nothing in the window is clipped, and it saves a picture.
 */
#include "LabelFitCheck.h"
#include "TestSupport.h"
#include "controls/LabelTextFit.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

TEST(LabelTextFit, ShrinksThenShortensAndGoesBackForAShortText)
{
    QWidget window;
    window.resize(300, 60);
    auto *label = new QLabel(&window);
    label->setGeometry(10, 10, 224, 27);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font = label->font();
    font.setPointSizeF(10);
    label->setFont(font);
    const QString medium = QStringLiteral("Click \"Start Processing\" to watermark images, resize images and embedd IPTC.");
    // Four copies of the medium sentence are expected to need shortening as well as shrinking,
    // even at the 6 point floor.
    const QString endless = medium.repeated(4);
    struct Case {
        const char *name;
        QString text;
        bool smaller, shortened;
    } cases[] = {
        {"short", "Ready", false, false},
        {"medium", medium, true, false},
        {"endless", endless, true, true},
        {"short-again", "Ready", false, false},
    };
    window.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LabelTextFit::setFittedText(label, c.text, 6);
        EXPECT_EQ(label->geometry(), QRect(10, 10, 224, 27));
        EXPECT_EQ(label->font().pointSizeF() < 10, c.smaller);
        EXPECT_GE(label->font().pointSizeF(), 6);
        EXPECT_TRUE(clippedLabels(&window).isEmpty()) << clippedLabels(&window).join('\n').toStdString();
        if (c.shortened) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
            // With the trailing ellipsis removed, the shown text must be a prefix of the full
            // text, and the full text moves to the tooltip.
            EXPECT_TRUE(c.text.startsWith(label->text().chopped(1)));
            EXPECT_EQ(label->toolTip(), c.text);
        } else {
            EXPECT_EQ(label->text(), c.text);
            EXPECT_TRUE(label->toolTip().isEmpty());
        }
        window.grab().save(testOutputPath(QStringLiteral("label-fit-%1.png").arg(QLatin1String(c.name))));
    }
}
