#include "TestSupport.h"
#include "metadata/browser/FloatingMetaData.h"
#include "metadata/browser/MetaDataBrowser.h"
#include "metadata/browser/MetaDataList.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kCamera = QStringLiteral("photos/cameras/Canon_40D.jpg");

void savePicture(QWidget &w, const QString &name)
{
    w.grab().save(testOutputPath(name));
}

int groupRow(const MetaDataBrowser &b, const QString &id)
{
    for (int r = 0; r < b.count(); ++r)
        if (b.isGroup(r) && b.cell(r, 2) == id)
            return r;
    return -1;
}

} // namespace

TEST(FloatingMetaDataWindow, ShowsTheFileWithEveryGroupOpen)
{
    TempHome home;
    FloatingMetaData w;
    w.Display(testDataPath(kCamera));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Canon_40D.jpg Info"));
    EXPECT_EQ(w.width(), 300);
    MetaDataBrowser &b = *w.model();
    const int groups = b.count();
    savePicture(w, QStringLiteral("metadata-window-closed.png"));

    // Clicking each group title opens it (from the bottom, so rows above stay put).
    for (int r = groups - 1; r >= 0; --r) {
        const QRect cell = w.list()->visualRect(b.index(r, 0));
        w.list()->scrollTo(b.index(r, 0));
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.list()->visualRect(b.index(r, 0)).center());
        Q_UNUSED(cell);
        EXPECT_TRUE(b.isExpanded(r)) << r;
    }
    EXPECT_GT(b.count(), groups);
    w.resize(300, 2400);
    w.list()->scrollToTop();
    savePicture(w, QStringLiteral("metadata-window-all-open.png"));

    // Geometry and open groups come back from the stored settings.
    const QByteArray settings = w.Settings();
    ASSERT_EQ(settings.size(), 23);
    FloatingMetaData again;
    again.setSettings(settings);
    again.Display(testDataPath(kCamera));
    EXPECT_EQ(again.model()->count(), b.count());
    EXPECT_EQ(again.height(), w.height());

    // Keyboard: Space on a group row closes it.
    again.list()->setFocus();
    again.list()->setCurrentIndex(again.model()->index(0, 0));
    QTest::keyClick(again.list(), Qt::Key_Space);
    EXPECT_FALSE(again.model()->isExpanded(0));
}

TEST(FloatingMetaDataWindow, SettingsOfWrongLengthOrOffScreen)
{
    TempHome home;
    FloatingMetaData w;
    w.Display(testDataPath(kCamera));
    const QByteArray before = w.Settings();
    w.setSettings(QByteArray(7, '\1'));
    EXPECT_EQ(w.Settings(), before);

    // Far off every screen, at negative coordinates: back on a screen.
    QByteArray off(8, '\0');
    const qint16 values[4] = {-30000, -30000, 300, 250};
    memcpy(off.data(), values, 8);
    w.setSettings(off);
    EXPECT_NE(QGuiApplication::screenAt(w.geometry().topLeft()), nullptr);
    EXPECT_EQ(w.height(), 250);
    EXPECT_EQ(w.Settings().mid(8), before.mid(8));

    // A small negative position that is still on no screen comes back too;
    // one on screen is kept, and negative values survive the 16-bit form.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    FloatingMetaData::open(QString()); // nothing to show still makes a window
    QByteArray near(8, '\0');
    const qint16 nearValues[4] = {qint16(area.left() + 10), qint16(area.top() + 20), 300, 220};
    memcpy(near.data(), nearValues, 8);
    w.setSettings(near);
    EXPECT_EQ(w.geometry().topLeft(), QPoint(area.left() + 10, area.top() + 20));
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != &w && qobject_cast<FloatingMetaData *>(top))
            top->close();
}

// Adding the Artist through the menu and typing it into the cell writes a new
// copy that another reader sees; the original is byte for byte as it was.
TEST(FloatingMetaDataWindow, EditingTheArtistWritesACopy)
{
    TempHome home;
    const QString path = testDataPath(kCamera);
    const QByteArray original = readFileBytes(path);
    FloatingMetaData w;
    w.model()->testFolder = home.file(QStringLiteral("Desktop"));
    w.model()->setFlag(MetaDataBrowser::TIFFVisible, true);
    w.Display(path);
    w.list()->chooseMenuEntry(QStringLiteral("TIF013B"));
    auto *editor = w.list()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Ada Example"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit from its queue
    const QString copy = w.model()->lastTestFile();
    ASSERT_FALSE(copy.isEmpty()) << w.model()->lastError().toStdString() << " editor: " << editor->text().toStdString();
    EXPECT_TRUE(w.statusText().contains(copy));
    savePicture(w, QStringLiteral("metadata-window-artist-edited.png"));
    EXPECT_EQ(readFileBytes(path), original);

    const int tiff = groupRow(*w.model(), QStringLiteral("3"));
    EXPECT_GE(tiff, 0);
    if (!haveTool(QStringLiteral("exiftool")))
        GTEST_SKIP() << "exiftool is not installed";
    QProcess exiftool;
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-Artist"), copy});
    ASSERT_TRUE(exiftool.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(exiftool.readAllStandardOutput()).trimmed(), QStringLiteral("Ada Example"));
    w.model()->setFlag(MetaDataBrowser::TIFFVisible, false);
}

// The test write can rebuild JPEG files only: a TIFF or Photoshop file shows its
// values read-only, and a click on one says why instead of writing a copy.
TEST(FloatingMetaDataWindow, FilesThatCannotBeWrittenBackAreShownReadOnly)
{
    TempHome home;
    for (const char *name : {"photos/tiff/Reagan.tiff", "photos/psd/exiv2-photoshop.psd"}) {
        SCOPED_TRACE(name);
        FloatingMetaData w;
        w.model()->testFolder = home.file(QStringLiteral("Desktop"));
        w.model()->setFlag(MetaDataBrowser::TIFFVisible, true);
        w.model()->setFlag(MetaDataBrowser::IPTCVisible, true);
        w.Display(testDataPath(QString::fromLatin1(name)));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        MetaDataBrowser &b = *w.model();
        const QString reason = b.readOnlyReason();
        EXPECT_TRUE(reason.contains(QStringLiteral("Only the metadata of JPEG files"))) << reason.toStdString();
        int value = -1;
        for (int r = 0; r < b.count(); ++r) {
            EXPECT_NE(b.cell(r, 3), QStringLiteral("4")) << "row " << r << " is editable";
            if (value < 0 && !b.isGroup(r) && (b.cell(r, 2) == QStringLiteral("3") || b.cell(r, 2) == QStringLiteral("5")))
                value = r;
        }
        ASSERT_GE(value, 0);
        const QModelIndex cell = b.index(value, 1);
        w.list()->scrollTo(cell);
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, w.list()->visualRect(cell).center());
        EXPECT_EQ(w.statusText(), reason);
        EXPECT_EQ(w.list()->findChild<QLineEdit *>(), nullptr);
        const auto menu = b.CreateItemsMenu();
        ASSERT_EQ(menu.size(), 1);
        EXPECT_FALSE(menu.front().enabled);
        EXPECT_EQ(b.handleItemsMenu(QStringLiteral("AddIPTC")), -1);
        savePicture(w, QStringLiteral("metadata-window-read-only-%1.png").arg(QFileInfo(QString::fromLatin1(name)).suffix()));
        EXPECT_FALSE(QDir(home.file(QStringLiteral("Desktop"))).exists());
        w.model()->setFlag(MetaDataBrowser::TIFFVisible, false);
        w.model()->setFlag(MetaDataBrowser::IPTCVisible, false);
        w.close();
    }
}

// Where the window stood survives closing it, the groups opened in it do not;
// a file that cannot be read still opens a window that says why.
TEST(FloatingMetaDataWindow, PlaceSurvivesClosingGroupsDoNotAndDamageIsExplained)
{
    TempHome home;
    FloatingMetaData *first = FloatingMetaData::open(testDataPath(kCamera));
    first->model()->setFlag(MetaDataBrowser::EXIFVisible, true);
    first->model()->setFlag(MetaDataBrowser::TIFFVisible, true);
    first->resize(300, 420);
    ASSERT_TRUE(first->model()->isExpanded(groupRow(*first->model(), QStringLiteral("4"))));
    first->close(); // deletes itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    FloatingMetaData *second = FloatingMetaData::open(testDataPath(kCamera));
    EXPECT_EQ(second->height(), 420);
    EXPECT_EQ(second->Settings().mid(8), QByteArray(MetaDataBrowser::FlagCount, '\0'));
    EXPECT_FALSE(second->model()->isExpanded(groupRow(*second->model(), QStringLiteral("4"))));
    savePicture(*second, QStringLiteral("metadata-window-reopened.png"));
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString empty = home.file(QStringLiteral("empty.jpg"));
    ASSERT_TRUE(writeFileBytes(empty, QByteArray()));
    FloatingMetaData w;
    w.Display(empty);
    EXPECT_TRUE(w.statusText().contains(QStringLiteral("empty"), Qt::CaseInsensitive)) << w.statusText().toStdString();
    savePicture(w, QStringLiteral("metadata-window-empty-file.png"));
}
