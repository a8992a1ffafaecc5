/*
 * Exercises the colour well and the about box through their public members and signals rather than
 * through dialogs. ScriptedPicker swaps the well's colour-picker hook for a lambda for its own
 * lifetime, so Push and a Space key press run a scripted answer or cancel. The well is checked by
 * reading pixels of its icon and by counting Changed signals. The about box is checked through its
 * labels, its icon square and the fit of each label's text. savePicture writes a grab of each
 * state for a person to look at.
 */
#include "KitTestSupport.h"

#include "controls/kit/pnlAboutBoxWindow.h"
#include "controls/kit/pnlColorWell.h"
#include "core/ErrorReporter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// Answers the colour picker as a person would, and counts the questions.
struct ScriptedPicker {
    // When confirm is false the lambda leaves colour untouched and returns false, which models a
    // cancelled picker.
    bool confirm = true;
    QColor answer;
    int asked = 0;
    QString prompt;
    ScriptedPicker()
    {
        // The lambda captures this, so the ScriptedPicker must outlive every Push on a well. The
        // destructor clears the hook so later tests start without it.
        pnlColorWell::setColorPicker([this](QColor &colour, const QString &p, QWidget *) {
            ++asked;
            prompt = p;
            if (confirm)
                colour = answer;
            return confirm;
        });
    }
    ~ScriptedPicker() { pnlColorWell::setColorPicker(nullptr); }
};

// Coordinates are in the icon image, not the widget; the icon is smaller than the widget.
QRgb at(const pnlColorWell &well, int x, int y)
{
    return well.icon().image().pixel(x, y);
}

} // namespace

TEST(pnlColorWell, SwatchAndFrame)
{
    pnlColorWell well;
    well.resize(40, 20);
    well.setColorValue(QColor(255, 255, 255));
    // A 40 x 20 widget yields a 30 x 10 swatch, 10 pixels less in each dimension.
    ASSERT_EQ(well.icon().size(), QSize(30, 10));
    // On a white swatch the frame is this grey, HSV value 0.67, at every pixel listed as frame
    // below.
    const QRgb grey = QColor::fromHsvF(0, 0, 0.67f).rgb();
    struct Case { int x, y; bool frame; };
    // Two pixels at the top and the sides, one at the bottom.
    for (const Case c : {Case{0, 0, true}, Case{1, 1, true}, Case{28, 5, true}, Case{29, 5, true}, Case{5, 9, true},
                         Case{2, 2, false}, Case{5, 8, false}, Case{27, 8, false}})
        EXPECT_EQ(at(well, c.x, c.y), c.frame ? grey : qRgb(255, 255, 255)) << c.x << "," << c.y;

    well.setColorValue(QColor(0, 0, 0));   // the frame cannot go below black
    EXPECT_EQ(at(well, 0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(well.Style(), 3);
    EXPECT_TRUE(well.Caption().isEmpty());

    // At 10 pixels wide no swatch fits once the size is rebuilt, so the icon is null rather than a
    // zero or negative image.
    well.resize(10, 20);   // no room for a swatch
    well.setSize(0);
    EXPECT_TRUE(well.icon().isNull());
}

TEST(pnlColorWell, PickerConfirmsOrCancels)
{
    ScriptedPicker picker;
    auto window = activeWindow();
    pnlColorWell well(window.get());
    well.resize(40, 20);
    well.show();
    int changed = 0;
    QObject::connect(&well, &pnlColorWell::Changed, [&] { ++changed; });

    // Only user picks through Push or a key emit Changed, so the connection counts user actions
    // alone.
    well.setColorValue(QColor(10, 20, 30));   // from code: never Changed
    EXPECT_EQ(changed, 0);

    picker.answer = QColor(10, 20, 30);       // the same colour confirmed still counts
    well.Push();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(picker.prompt, "Choose A Color");

    // A cancelled pick leaves both the count and the colour as they were.
    picker.confirm = false;
    well.Push();
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(well.colorValue(), QColor(10, 20, 30));

    picker.confirm = true;
    picker.answer = QColor(200, 40, 40);
    well.setFocus();
    QTest::keyClick(&well, Qt::Key_Space);    // the keyboard opens the picker as a click does
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(well.colorValue(), QColor(200, 40, 40));
    // Pixel (10, 5) lies inside the two-pixel side frame and above the bottom row, so it shows the
    // swatch colour itself.
    EXPECT_EQ(at(well, 10, 5), qRgb(200, 40, 40));

    // Keeping the count lets the next step show that setSize never calls the picker hook.
    const int asked = picker.asked;
    well.setSize(1);   // rebuilds the swatch, asks nothing
    EXPECT_EQ(picker.asked, asked);
    EXPECT_EQ(well.icon().size(), QSize(30, 10));
    savePicture(&well, QStringLiteral("colour-well"));
    // Saves the well as drawn while a press is held at (5, 5), next to the unpressed picture.
    well.pressAt(5, 5);
    savePicture(&well, QStringLiteral("colour-well-pressed"));
}

TEST(pnlAboutBox, VersionLineAlternatesAndTextsFit)
{
    // The fourth value, 45, is the build number the long version line must show. It is cleared at
    // the end so later tests don't inherit it.
    ErrorReporter::SetVersion({1, 2, 3, 45, 3});
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    // An icon of its own, as the application sets at start-up.
    QPixmap drawn(64, 64);
    drawn.fill(QColor(40, 90, 160));
    // The icon is set only while the box is built and cleared right after, yet the icon square
    // still shows this blue at (32, 32). So the box takes its icon at construction.
    QApplication::setWindowIcon(QIcon(drawn));
    pnlAboutBoxWindow about;
    QApplication::setWindowIcon(QIcon());
    // Setting BuildDate after construction still reaches the long version line, so that line is
    // composed on the click, not in the constructor.
    about.BuildDate = QDateTime(QDate(2009, 5, 9), QTime(12, 16, 25));
    EXPECT_EQ(about.size(), QSize(283, 230));
    // Equal minimum and maximum sizes mean the box cannot be resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.appVer->text(), "Version 1.2.3");
    EXPECT_EQ(about.Name->text(), "Glimmerlay");
    EXPECT_EQ(about.Information->text(), "Protect Your Images\nBeautifully, Quickly and Easily with\nthe Award Winning Glimmerlay.");

    about.show();
    // A click switches appVer from the short form to the long one with build number and build
    // date. A Space key on the focused label switches it back.
    QTest::mouseClick(about.appVer, Qt::LeftButton);
    EXPECT_TRUE(about.appVer->text().startsWith("Version 1.2.3, Build 45, on ")) << qPrintable(about.appVer->text());
    EXPECT_TRUE(about.appVer->text().contains("2009"));
    savePicture(&about, QStringLiteral("about-long-version"));
    about.appVer->setFocus();
    QTest::keyClick(about.appVer, Qt::Key_Space);
    EXPECT_EQ(about.appVer->text(), "Version 1.2.3");
    savePicture(&about, QStringLiteral("about"));
    EXPECT_EQ(about.appIcon->grab().toImage().pixel(32, 32), qRgb(40, 90, 160));

    pnlAboutBoxWindow plain;   // no icon: the square stays blank, nothing fails
    plain.show();
    savePicture(&plain, QStringLiteral("about-without-icon"));

    // Every text fits its box with this system's fonts.
    for (QLabel *label : {about.Name, about.appVer, about.Copyright, about.Information}) {
        const QFontMetrics fm(label->font());
        const int flags = Qt::AlignHCenter | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        // The 10000 high box leaves unlimited room downward, so the rectangle returned is the size
        // the text really needs at the label's width, wrapped or single-line as the label is.
        const QRect needed = fm.boundingRect(QRect(0, 0, label->width(), 10000), flags, label->text());
        EXPECT_LE(needed.height(), label->height()) << qPrintable(label->objectName());
        EXPECT_LE(needed.width(), label->width()) << qPrintable(label->objectName());
    }
    // Leaves the version empty again for whatever runs next.
    ErrorReporter::SetVersion({});
}
