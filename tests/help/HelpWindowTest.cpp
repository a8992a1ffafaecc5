#include "help/HelpWindowv3.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

void writeBook(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/Default"));
    QDir().mkpath(root + QStringLiteral("/Images"));
    writeFileBytes(root + QStringLiteral("/Default/bookinfo.txt"),
                   "<helpviewer>homepage=home.html;buttoncaption=Back;buttonaction=cmd:back;"
                   "buttoncaption=Home;buttonaction=cmd:home;buttoncaption=Settings;buttonaction=cmd:Prefs</helpviewer>");
    writeFileBytes(root + QStringLiteral("/Default/home.html"),
                   "<html><head><title>Welcome</title></head><body><h1>Welcome</h1>"
                   "<p><a href=\"page:next.html\">Next</a></p></body></html>");
    writeFileBytes(root + QStringLiteral("/Default/next.html"),
                   "<html><head><title>Next</title></head><body><p>Second page</p></body></html>");
}

} // namespace

TEST(HelpWindow, ShowsTheBookAndFollowsItsLinksAndButtons)
{
    TempHome home;
    const QString root = home.file(QStringLiteral("Book.hv3"));
    writeBook(root);
    QPointer<HelpWindowv3> w = new HelpWindowv3;
    QStringList commands;
    w->applicationCommand = [&commands](const QString &c) { commands << c; };
    w->LoadHelpBook(FolderItem(root), QStringLiteral("Default"));
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Welcome"));
    EXPECT_TRUE(w->Viewer()->toPlainText().contains(QStringLiteral("Welcome")));
    w->grab().save(testOutputPath(QStringLiteral("help-home.png")));
    const QString folder = w->book().temporaryFolder().absolutePath();

    Q_EMIT w->Viewer()->anchorClicked(QUrl(QStringLiteral("page:next.html")));
    EXPECT_TRUE(w->Viewer()->toPlainText().contains(QStringLiteral("Second page")));
    EXPECT_EQ(w->book().currentpage, QStringLiteral("next.html"));

    // Back, then Home greyed and inert while the home page shows, then the application's command.
    QCoreApplication::processEvents();
    const QList<int> edges = w->Toolbar()->ButtonX;
    ASSERT_EQ(edges.size(), 3);
    QTest::mouseClick(w->Toolbar(), Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_EQ(w->book().currentpage, QStringLiteral("home.html"));
    QTest::mouseClick(w->Toolbar(), Qt::LeftButton, {}, QPoint(edges.at(0) + 1, 10));
    EXPECT_EQ(w->book().currentpage, QStringLiteral("home.html"));
    QTest::mouseClick(w->Toolbar(), Qt::LeftButton, {}, QPoint(edges.at(1) + 1, 10));
    EXPECT_EQ(commands, QStringList{QStringLiteral("Prefs")});

    w->LoadHelpBook(FolderItem(home.file(QStringLiteral("none.hv3"))), QStringLiteral("Default"));
    EXPECT_TRUE(w->Viewer()->toPlainText().contains(QStringLiteral("Help Viewer Critical Error")));
    w->grab().save(testOutputPath(QStringLiteral("help-error-missing-book.png")));

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(QFileInfo::exists(folder));
}
