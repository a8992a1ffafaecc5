/*
 * Checks the help book inside the application. bookProblems loads a book through HelpBook with its
 * page output captured, then walks every page reachable from the home page in breadth-first order.
 * It lists each link, anchor, command, picture, include and style sheet that does not resolve,
 * plus toolbar actions or icons that fail and pages no link reaches. The fixture's helpers click
 * toolbar buttons by caption, fill drop wells as a drop would, and follow links by emitting the
 * viewer's anchor signal. The tests drive the open help window through pages, history, commands,
 * text size and the about page. They also render pictures of the windows and toolbar icons into
 * the test output folder.
 */
#include "../ShellFixture.h"

#include "engine/WatermarkingClass.h"
#include "help/HelpWindowv3.h"
#include "metadata/browser/FloatingMetaData.h"
#include "metadata/browser/MetaDataBrowser.h"
#include "mainwindow/v3MainWindow.h"
#include "editor/WatermarkEditor.h"
#include "editor/WatermarkEditorControls.h"

#include <QComboBox>

#include <QDir>
#include <QPainter>
#include <QStyle>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTest>

namespace {

// The book the help command opens.
FolderItem shippedBook()
{
    return PartsOfQRX::ResourcesFolder().child(QStringLiteral("Glimmerlay.hv3"));
}

// What the viewer handles itself; everything else after "cmd:" goes to the application.
bool isViewerCommand(const QString &name)
{
    // The match ignores case, so "cmd:Back" counts as a viewer command.
    static const QStringList kViewer = {QStringLiteral("back"), QStringLiteral("home"), QStringLiteral("printpage"),
                                        QStringLiteral("uptext"), QStringLiteral("downtext"), QStringLiteral("about")};
    return kViewer.contains(name, Qt::CaseInsensitive);
}

// Walks the book from its home page through every page link and returns each
// link, picture or include that does not resolve, one line each.
QStringList bookProblems(const FolderItem &book)
{
    QStringList problems;
    HelpBook help;
    QString shown;
    // showFile receives the file the book would display. Reading it into shown lets the walk
    // inspect each page's final text, includes already merged.
    help.showFile = [&shown](const QString &file) { shown = QString::fromLatin1(readFileBytes(file)); };
    help.LoadHelpBook(book, QStringLiteral("Default"));
    // If the load reports a serious error or does not land on the home page, the walk ends with
    // one problem that carries what was shown.
    if (help.DisplayedSeriousError || help.currentpage != help.homepage)
        return {QStringLiteral("the book does not load: ") + shown};

    const FolderItem pages = help.languageFolder();
    // A page enters the queue only the first time a link reaches it, and only if its file exists,
    // so each page is shown once.
    QStringList queue{help.homepage};
    QSet<QString> seen{help.homepage};
    // Classifies an address by its prefix. For "page:batchoptions.html#advanced" the target is
    // "batchoptions.html" and the anchor is "advanced", which must appear in that file as an a
    // name tag, with or without quotes. A "cmd:" name must be a viewer command or an application
    // help command. A bare "#x" must be an anchor on the given page. Web and mail addresses pass
    // unchecked, and anything else is a problem.
    const auto check = [&](const QString &address, const QString &page, const QString &where) {
        const auto starts = [&address](const char *p) { return address.startsWith(QLatin1String(p), Qt::CaseInsensitive); };
        if (starts("page:")) {
            const QString target = address.mid(5).section(QLatin1Char('#'), 0, 0);
            const QString anchor = address.section(QLatin1Char('#'), 1);
            if (!pages.child(target).exists())
                problems << where + QStringLiteral(": no page ") + target;
            else if (!anchor.isEmpty()
                     && !QString::fromUtf8(readFileBytes(pages.child(target).absolutePath()))
                             .contains(QRegularExpression(QStringLiteral("<a name=\"?") + QRegularExpression::escape(anchor)
                                                          + QStringLiteral("\"?>"))))
                problems << where + QStringLiteral(": no anchor ") + address;
            // A page whose anchor is missing is still walked, as long as its file exists.
            if (pages.child(target).exists() && !seen.contains(target)) {
                seen.insert(target);
                queue << target;
            }
        } else if (starts("cmd:")) {
            const QString name = address.mid(4);
            if (!isViewerCommand(name) && !App::IsHelpCommand(name))
                problems << where + QStringLiteral(": unknown command ") + name;
        } else if (address.startsWith(QLatin1Char('#'))) {
            const QString anchor = QRegularExpression::escape(address.mid(1));
            if (!page.contains(QRegularExpression(QStringLiteral("<a name=\"?") + anchor + QStringLiteral("\"?>"))))
                problems << where + QStringLiteral(": no anchor ") + address;
        } else if (!starts("http://") && !starts("https://") && !starts("mailto:")) {
            problems << where + QStringLiteral(": neither a page, a command nor a web address: ") + address;
        }
    };

    // Toolbar actions are checked against an empty page, so a bare "#" action always reports a
    // missing anchor. Icons are checked only at indexes the icon list has.
    for (qsizetype i = 0; i < help.ButtonCaptions.size(); ++i) {
        const QString where = QStringLiteral("toolbar button ") + help.ButtonCaptions.at(i);
        // A caption with no action at its index gets an empty address, which falls through to the
        // last branch and is reported.
        check(help.ButtonActions.value(i), QString(), where);
        if (i < help.ButtonIcons.size() && help.ButtonIcons.at(i).isNull())
            problems << where + QStringLiteral(": its icon is not a picture");
    }

    // Static, so each pattern is compiled once. href captures the quoted value right after "<a";
    // sheet captures any href inside a link tag.
    static const QRegularExpression href(QStringLiteral("<a\\s+href=\"([^\"]*)\""));
    static const QRegularExpression sheet(QStringLiteral("<link[^>]*href=\"([^\"]*)\""));
    while (!queue.isEmpty()) {
        const QString name = queue.takeFirst();
        help.ShowPage(name);
        // A page that fails to show is reported and its links are skipped.
        if (help.currentpage != name) {
            problems << name + QStringLiteral(": not shown: ") + shown;
            continue;
        }
        // This is the text that appears in the page's place for an include that cannot be read.
        if (shown.contains(QLatin1String("!! The file")))
            problems << name + QStringLiteral(": an include is missing");
        // Pictures are looked up in the book's Images folder. A file that does not load as an
        // image counts as a problem, whether or not it exists.
        for (const QString &image : HelpPageText::imageNames(shown))
            if (QImage(book.child(QStringLiteral("Images")).child(image).absolutePath()).isNull())
                problems << name + QStringLiteral(": not a picture: ") + image;
        // Links are checked with this page's text, so a bare "#" anchor resolves within the page
        // itself.
        for (auto it = href.globalMatch(shown); it.hasNext();)
            check(it.next().captured(1), shown, name);
        // A page's style sheet is the book's, whose copy lies beside the page.
        for (auto it = sheet.globalMatch(shown); it.hasNext();)
            if (const QString css = it.next().captured(1); css != help.csspage)
                problems << name + QStringLiteral(": not the book's style sheet: ") + css;
    }

    // Every page of the book can be reached from the contents.
    for (const QString &file : QDir(pages.absolutePath()).entryList({QStringLiteral("*.html")}, QDir::Files))
        if (!seen.contains(file))
            problems << file + QStringLiteral(": no link leads here");
    return problems;
}

struct HelpBookInApp : ShellTest {
    // The main window as the start-up leaves it, hidden again.
    class v3MainWindow *setUpMainWindow()
    {
        // SetupRoutine performs the main window's set-up. Hiding the window afterwards lets the
        // command checks see cmd:Prefs show it again.
        class v3MainWindow *main = v3MainWindow();
        main->SetupRoutine();
        main->hide();
        return main;
    }
    static void click(class HelpWindowv3 *w, const QString &caption)
    {
        w->grab(); // the toolbar's button edges come from its last drawing
        const HelpBook &book = w->book();
        // Buttons lie side by side: the first starts at x 0, and button i starts just past
        // ButtonX[i-1]. For "Contents", at index 1, the click lands at ButtonX[0] + 1, y 10.
        const qsizetype i = book.ButtonCaptions.indexOf(caption);
        // On failure ASSERT returns from click only, and the caller then checks the page that is
        // still shown.
        ASSERT_GE(i, 0) << qPrintable(caption);
        const int x = i == 0 ? 1 : w->Toolbar()->ButtonX.at(i - 1) + 1;
        QTest::mouseClick(w->Toolbar(), Qt::LeftButton, {}, QPoint(x, 10));
    }
    // Puts an item in a well as a drop does.
    static void place(DropFolderWell *well, const QString &path)
    {
        // Setting the file and then emitting Changed is the same pair of steps a drop performs, so
        // the window's listeners react.
        well->setMyFile(FolderItem(path));
        Q_EMIT well->Changed();
    }
    static void follow(class HelpWindowv3 *w, const QString &address)
    {
        // Emitting anchorClicked sends the address through the window's own link handling without
        // a mouse click.
        Q_EMIT w->Viewer()->anchorClicked(QUrl(address));
    }
};

} // namespace

TEST_F(HelpBookInApp, EveryLinkOfTheShippedBookResolves)
{
    ASSERT_TRUE(shippedBook().exists()) << qPrintable(shippedBook().absolutePath());
    const QStringList problems = bookProblems(shippedBook());
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
}

TEST_F(HelpBookInApp, TheLinkWalkFindsBrokenLinks)
{
    // A copy of the book with one fault of each kind.
    const QString copy = home.file(QStringLiteral("Broken.hv3"));
    // Only the files of the Default and Images folders are copied into the home folder.
    for (const QString &folder : {QStringLiteral("Default"), QStringLiteral("Images")}) {
        QDir().mkpath(copy + QLatin1Char('/') + folder);
        const QDir from(shippedBook().child(folder).absolutePath());
        for (const QString &f : from.entryList(QDir::Files))
            QFile::copy(from.filePath(f), copy + QLatin1Char('/') + folder + QLatin1Char('/') + f);
    }
    QFile page(copy + QStringLiteral("/Default/index.html"));
    ASSERT_TRUE(page.open(QIODevice::Append));
    // Each appended link is one kind of fault: a missing page, an unknown command, a missing
    // anchor on this page, an address with no known prefix, and a missing anchor on another page.
    page.write("<a href=\"page:gone.html\">x</a><a href=\"cmd:nosuch\">x</a><a href=\"#nowhere\">x</a><a href=\"other.html\">x</a>"
               "<a href=\"page:batchoptions.html#nothere\">x</a>");
    page.close();
    // Removing footer.txt breaks an include; removing metadata.html breaks the page links that
    // lead to it.
    QFile::remove(copy + QStringLiteral("/Default/footer.txt"));
    QFile::remove(copy + QStringLiteral("/Default/metadata.html"));

    const QStringList problems = bookProblems(FolderItem(copy));
    const char *expected[] = {"no page gone.html", "unknown command nosuch", "no anchor #nowhere",
                              "no anchor page:batchoptions.html#nothere",
                              "neither a page, a command nor a web address: other.html", "an include is missing",
                              "no page metadata.html"};
    // filter matches substrings, so neither the order nor extra problems affect the result.
    for (const char *e : expected)
        EXPECT_EQ(problems.filter(QLatin1String(e)).size() > 0, true) << e << "\n" << qPrintable(problems.join('\n'));
}

TEST_F(HelpBookInApp, HelpMenuOpensTheBookAndItsLinksAndCommandsWork)
{
    class v3MainWindow *main = setUpMainWindow();
    app()->menuBar()->item(QStringLiteral("HelpGlimmerlayReadMe"))->trigger();
    class HelpWindowv3 *w = HelpWindowv3();
    ASSERT_TRUE(w->isVisible());
    const HelpBook &book = w->book();
    EXPECT_EQ(book.currentpage, QStringLiteral("index.html"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Glimmerlay Help"));
    EXPECT_TRUE(w->Viewer()->toPlainText().contains(QStringLiteral("Quick start")));
    EXPECT_EQ(book.ButtonCaptions, (QStringList{"Back", "Contents", "Larger", "Smaller", "About"}));
    w->grab().save(testOutputPath(QStringLiteral("help-book-home.png")));
    // Every caption fits the toolbar of the smallest window.
    ASSERT_EQ(w->size(), QSize(400, 400));
    EXPECT_LE(w->Toolbar()->ButtonX.last(), w->Toolbar()->width());

    // A page link, an anchor on the page, then Back and Contents on the toolbar.
    follow(w, QStringLiteral("page:mainwindow.html"));
    EXPECT_EQ(book.currentpage, QStringLiteral("mainwindow.html"));
    // The page's picture is shown from the copy beside the page.
    const QVariant picture = w->Viewer()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mainwindow.png")));
    EXPECT_TRUE(picture.isValid() && !picture.toByteArray().isEmpty());
    w->grab().save(testOutputPath(QStringLiteral("help-book-mainwindow.png")));
    follow(w, QStringLiteral("page:metadata.html"));
    w->grab().save(testOutputPath(QStringLiteral("help-book-metadata.png")));
    follow(w, QStringLiteral("page:batchoptions.html"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Batch Options"));
    w->Viewer()->scrollToAnchor(QStringLiteral("saving"));
    w->grab().save(testOutputPath(QStringLiteral("help-book-saving.png")));
    // A bare anchor keeps the same page and only scrolls, so the scroll value moves above 0.
    follow(w, QStringLiteral("#iptc"));
    EXPECT_EQ(book.currentpage, QStringLiteral("batchoptions.html"));
    EXPECT_GT(w->Viewer()->verticalScrollBar()->value(), 0);
    w->grab().save(testOutputPath(QStringLiteral("help-book-batchoptions.png")));
    // A page link with an anchor lands on that section, as the troubleshooting page's "Advanced" does.
    follow(w, QStringLiteral("page:troubleshooting.html"));
    follow(w, QStringLiteral("page:batchoptions.html#advanced"));
    EXPECT_EQ(book.currentpage, QStringLiteral("batchoptions.html"));
    // The text block at the viewer's top-left is the section heading, which shows the page was
    // scrolled to that anchor.
    EXPECT_EQ(w->Viewer()->cursorForPosition(QPoint(10, 10)).block().text(), QStringLiteral("Advanced"));
    w->grab().save(testOutputPath(QStringLiteral("help-book-advanced.png")));
    // History so far runs index, mainwindow, metadata, batchoptions, troubleshooting,
    // batchoptions; Back from the last page lands on troubleshooting.
    click(w, QStringLiteral("Back"));
    EXPECT_EQ(book.currentpage, QStringLiteral("troubleshooting.html"));
    // Going back drops the page that was left and its twin before it.
    click(w, QStringLiteral("Back"));
    EXPECT_EQ(book.currentpage, QStringLiteral("metadata.html"));
    click(w, QStringLiteral("Back"));
    EXPECT_EQ(book.currentpage, QStringLiteral("mainwindow.html"));
    // Only index.html remains behind mainwindow.html.
    EXPECT_EQ(book.History, QStringList{QStringLiteral("index.html")});
    click(w, QStringLiteral("Contents"));
    EXPECT_EQ(book.currentpage, QStringLiteral("index.html"));

    // The application's commands from the pages.
    ASSERT_FALSE(main->isVisible());
    follow(w, QStringLiteral("cmd:Prefs"));
    EXPECT_TRUE(main->isVisible());
    main->hide();
    follow(w, QStringLiteral("cmd:PrefsResize"));
    EXPECT_TRUE(main->isVisible());
    // cmd:PrefsResize shows the main window on panel index 2 under the Resizing title.
    EXPECT_EQ(main->PagePanel1()->currentIndex(), 2);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Glimmerlay: Resizing"));

    // Larger text edits the copy of the style sheet and shows the page again.
    const QString css = book.temporaryFolder().child(QStringLiteral("help.css")).absolutePath();
    ASSERT_TRUE(readFileBytes(css).contains("font-size: 13px"));
    click(w, QStringLiteral("Larger"));
    EXPECT_TRUE(readFileBytes(css).contains("font-size: 15px"));
    EXPECT_EQ(book.currentpage, QStringLiteral("index.html"));
    click(w, QStringLiteral("Smaller"));
    EXPECT_TRUE(readFileBytes(css).contains("font-size: 13px"));

    // The about page, and back from it.
    click(w, QStringLiteral("About"));
    // The about page is shown under the page name ErrorMessage; Back returns from it to
    // index.html.
    EXPECT_EQ(book.currentpage, QStringLiteral("ErrorMessage"));
    const QString about = w->Viewer()->toPlainText();
    EXPECT_TRUE(about.contains(QStringLiteral("Glimmerlay Help")) && about.contains(QStringLiteral("Brightfen"))
                && about.contains(QStringLiteral("3.02")))
        << qPrintable(about);
    w->grab().save(testOutputPath(QStringLiteral("help-book-about.png")));
    // Its web address goes to the browser, never into the viewer.
    follow(w, book.BookCreatorURL);
    ASSERT_EQ(urls.opened().size(), 1);
    EXPECT_EQ(urls.opened().first().toString(), QStringLiteral("https://www.brightfen.com/glimmerlay/"));
    EXPECT_EQ(book.currentpage, QStringLiteral("ErrorMessage"));
    click(w, QStringLiteral("Back"));
    EXPECT_EQ(book.currentpage, QStringLiteral("index.html"));

    // The help command again, while the window is open: the same window, its buttons once.
    app()->menuBar()->item(QStringLiteral("HelpGlimmerlayReadMe"))->trigger();
    // The window is reused, and its toolbar captions are not added a second time: there are still
    // 5.
    EXPECT_EQ(HelpWindowv3(), w);
    EXPECT_EQ(book.ButtonCaptions.size(), 5);

    // A book that is not there.
    w->LoadHelpBook(FolderItem(home.file(QStringLiteral("Missing.hv3"))), QStringLiteral("Default"));
    EXPECT_TRUE(w->Viewer()->toPlainText().contains(QStringLiteral("passed does not exist")));
    w->grab().save(testOutputPath(QStringLiteral("help-book-missing.png")));
}

// Pictures of the windows the book shows, rendered offscreen from the real
// windows; the book's Images hold copies of these.
TEST_F(HelpBookInApp, PicturesOfTheWindowsForTheBook)
{
    class v3MainWindow *main = setUpMainWindow();
    // The sample set is installed and the dynamic menus are built so that the watermark menu has
    // sets to choose from.
    main->engine->InstallSampleSet();
    main->BuildDynamicMenus();
    main->show();
    // A batch ready to start: pictures in, a folder out, a sample watermark chosen.
    const QString out = home.file(QStringLiteral("Watermarked"));
    QDir().mkpath(out);
    // dfw(0) takes the folder of test photos as its source, and dfw(2) takes the output folder.
    place(main->dfw(0), QStringLiteral(GLM_TESTDATA_DIR "/photos/cameras"));
    place(main->dfw(2), out);
    main->maincBox(0)->click();
    ASSERT_GT(main->pMenu(0)->count(), 2); // a prompt, a separator, the sets
    // Index 2 is the first set, after the prompt and the separator.
    main->pMenu(0)->setCurrentIndex(2);
    main->SafetyCheck(false);
    QCoreApplication::processEvents();

    const QString folder = testOutputPath(QStringLiteral("helpbook"));
    QDir().mkpath(folder);
    // toolbarItem(0) brings up the main panel.
    main->ChangePanel(main->toolbarItem(0), 0);
    EXPECT_TRUE(main->grab().save(folder + QStringLiteral("/mainwindow.png")));
    // Every options panel; the book shows Saving.
    const struct {
        int position;
        const char *name;
    } panels[] = {{2, "Filter"}, {3, "Saving"}, {4, "Resizing"}, {5, "Thumbnails"}, {6, "Advanced"}, {7, "IPTC"}};
    for (const auto &panel : panels) {
        main->ChangePanel(main->toolbarItem(panel.position), 0);
        EXPECT_EQ(main->windowTitle(), QStringLiteral("Glimmerlay: ") + QLatin1String(panel.name));
        EXPECT_TRUE(main->grab().save(folder + QStringLiteral("/panel-") + QString::fromLatin1(panel.name).toLower()
                                      + QStringLiteral(".png")));
    }

    class WatermarkEditor *editor = WatermarkEditor();
    editor->show();
    // The first sample set chosen in the list, its preview drawn.
    editor->lBox(0)->selectRow(0);
    // Waits up to 100 rounds of 20 ms, about 2 s, for the preview scan to end, then 200 ms more so
    // the drawing settles.
    for (int i = 0; i < 100; ++i) {
        QTest::qWait(20);
        if (!editor->PreviewUpdate)
            break;
    }
    QTest::qWait(200);
    EXPECT_TRUE(editor->grab().save(folder + QStringLiteral("/editor.png")));
    editor->close();

    FloatingMetaData *info = FloatingMetaData::open(QStringLiteral(GLM_TESTDATA_DIR "/photos/cameras/Canon_40D.jpg"));
    // If the photo cannot be opened, the test stops here.
    ASSERT_TRUE(info);
    info->model()->setFlag(MetaDataBrowser::ImageSummaryVisible, true);
    info->model()->setFlag(MetaDataBrowser::EXIFVisible, true);
    info->resize(420, 380);
    QCoreApplication::processEvents();
    EXPECT_TRUE(info->grab().save(folder + QStringLiteral("/metadata.png")));
    info->close();
}

// The toolbar's button icons: strips of 32 x 16 pixels, the picture on the
// left and its mask on the right (black opaque, white clear), drawn from the
// style's own icons where it has one.
TEST_F(HelpBookInApp, ToolbarIconsForTheBook)
{
    // Draws a 16x16 icon on a transparent image, then copies it into a 32x16 strip. The left half
    // keeps each pixel's colour, with clear pixels turned white. The right half is the mask, grey
    // 255 minus alpha: alpha 255 gives black, alpha 0 gives white, and alpha 128 gives grey 127.
    const auto strip = [](const std::function<void(QPainter &)> &draw) {
        QImage icon(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        QImage out(32, 16, QImage::Format_RGB32);
        out.fill(Qt::white);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QColor c = icon.pixelColor(x, y);
                const int a = c.alpha();
                out.setPixelColor(x, y, a ? QColor(c.red(), c.green(), c.blue()) : QColor(Qt::white));
                out.setPixelColor(16 + x, y, QColor(255 - a, 255 - a, 255 - a));
            }
        return out;
    };
    const auto standard = [](QStyle::StandardPixmap which) {
        return [which](QPainter &p) { p.drawPixmap(0, 0, QApplication::style()->standardIcon(which).pixmap(16, 16)); };
    };
    // A letter icon is a bold 13 px "A" in the left 11 px, with the sign in the 7x12 box at the
    // top right, overlapping the letter's box by 2 px.
    const auto letter = [](const char *sign) {
        return [sign](QPainter &p) {
            QFont f = p.font();
            f.setPixelSize(13);
            f.setBold(true);
            p.setFont(f);
            p.setPen(QColor(40, 70, 110));
            p.drawText(QRect(0, 0, 11, 16), Qt::AlignCenter, QStringLiteral("A"));
            p.drawText(QRect(9, 0, 7, 12), Qt::AlignCenter, QString::fromLatin1(sign));
        };
    };
    const struct {
        const char *file;
        std::function<void(QPainter &)> draw;
    } icons[] = {
        {"icon-back.png", standard(QStyle::SP_ArrowBack)},
        {"icon-contents.png", standard(QStyle::SP_DirHomeIcon)},
        {"icon-larger.png", letter("+")},
        {"icon-smaller.png", letter("-")},
        {"icon-about.png", standard(QStyle::SP_MessageBoxInformation)},
    };
    const QString folder = testOutputPath(QStringLiteral("helpbook"));
    QDir().mkpath(folder);
    // Each strip is saved to its own file, and a failed save is reported with the file name.
    for (const auto &i : icons)
        EXPECT_TRUE(strip(i.draw).save(folder + QLatin1Char('/') + QLatin1String(i.file))) << i.file;
}
