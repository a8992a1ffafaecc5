#include "help/HelpWindowv3.h"

#include "TestSupport.h"
#include "controls/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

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
    EXPECT_FALSE(QFileInfo::exists(folder)); // gone at the close, before the window is
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST(HelpWindow, TitlesSearchCaptionAndMenuCommands)
{
    TempHome home;
    const QString root = home.file(QStringLiteral("Book.hv3"));
    writeBook(root);
    writeFileBytes(root + QStringLiteral("/Default/bookinfo.txt"),
                   "<helpviewer>homepage=home.html;searchcaption=Search;title=Guide</helpviewer>");
    writeFileBytes(root + QStringLiteral("/Default/plain.html"), "<helpviewer>title=Set by command</helpviewer><p>Plain</p>");
    writeFileBytes(root + QStringLiteral("/Default/forced.html"),
                   "<helpviewer>title=Fixed;bookname=Guide:forced</helpviewer><html><head><title>Ignored</title></head><p>F</p></html>");
    HelpWindowv3 w;
    w.LoadHelpBook(FolderItem(root), QStringLiteral("Default"));
    // The page's own title reaches the window after the book's title command.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Welcome"));
    w.ShowPage(QStringLiteral("plain.html"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Set by command")); // no page title: the command's stays
    w.ShowPage(QStringLiteral("forced.html"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fixed"));
    w.ShowPage(QStringLiteral("next.html"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fixed"));

    // The search caption as a grey placeholder, dropped while the field has the focus.
    QLineEdit *field = w.SearchField();
    const QColor text = field->palette().color(QPalette::Text);
    w.SearchField_LostFocus();
    EXPECT_EQ(field->text(), QStringLiteral("Search"));
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0x88, 0x88, 0x88));
    w.SearchField_GotFocus();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->palette().color(QPalette::Text), text);
    field->setText(QStringLiteral("sea"));
    w.SearchField_LostFocus();
    EXPECT_EQ(field->text(), QStringLiteral("sea"));

    // Refresh reads the page on show again from its file; Reload starts a new back list.
    writeFileBytes(root + QStringLiteral("/Default/next.html"), "<p>Changed on disk</p>");
    EXPECT_FALSE(w._FileRefreshPage_Action());
    EXPECT_TRUE(w.Viewer()->toPlainText().contains(QStringLiteral("Changed on disk")));
    EXPECT_FALSE(w.book().History.isEmpty());
    EXPECT_FALSE(w._FileReloadBook_Action());
    EXPECT_EQ(w.book().currentpage, QStringLiteral("home.html"));
    EXPECT_TRUE(w.book().History.isEmpty());
    EXPECT_FALSE(w.book().ForceBookName); // the reloaded book does not force its name
}

TEST(HelpWindow, EditItemsAndKeysActOnThePage)
{
    TempHome home;
    const QString root = home.file(QStringLiteral("Book.hv3"));
    writeBook(root);
    HelpWindowv3 w;
    w.LoadHelpBook(FolderItem(root), QStringLiteral("Default"));
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(QApplication::activeWindow(), &w);
    MenuBar1 *bar = MenuBar1::instance();
    QApplication::clipboard()->clear();
    bar->item(QStringLiteral("EditSelectAll"))->trigger();
    EXPECT_TRUE(w.Viewer()->textCursor().hasSelection());
    bar->item(QStringLiteral("EditCopy"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("Welcome")));
    // The page is read-only: cut, paste and clear leave it as it is.
    const QString before = w.Viewer()->toPlainText();
    for (const char *name : {"EditCut", "EditPaste", "EditClear"})
        bar->item(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(w.Viewer()->toPlainText(), before);

    // The toolbar takes no focus: the usual keys press its Back and Home buttons.
    Q_EMIT w.Viewer()->anchorClicked(QUrl(QStringLiteral("page:next.html")));
    QTest::keyClick(&w, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(w.book().currentpage, QStringLiteral("home.html"));
    Q_EMIT w.Viewer()->anchorClicked(QUrl(QStringLiteral("page:next.html")));
    QTest::keyClick(&w, Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(w.book().currentpage, QStringLiteral("home.html"));
    // Tab reaches the page's link, Enter follows it.
    w.Viewer()->setFocus();
    QTest::keyClick(w.Viewer(), Qt::Key_Tab);
    QTest::keyClick(w.Viewer(), Qt::Key_Return);
    EXPECT_EQ(w.book().currentpage, QStringLiteral("next.html"));
}
