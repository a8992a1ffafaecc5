#include "help/HelpBook.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A help book in a temporary folder, written file by file by each test.
struct Book {
    QTemporaryDir dir;
    QString path(const QString &rel) const
    {
        return dir.filePath(rel.isEmpty() ? QStringLiteral("Book.hv3") : QStringLiteral("Book.hv3/") + rel);
    }
    void write(const QString &rel, const QByteArray &text) const
    {
        QDir().mkpath(QFileInfo(path(rel)).path());
        ASSERT_TRUE(writeFileBytes(path(rel), text));
    }
    void mkdir(const QString &rel) const { QDir().mkpath(path(rel)); }
    FolderItem folder() const { return FolderItem(path(QString())); }
    FolderItem page(const QString &name) const { return FolderItem(path(QStringLiteral("Default/") + name)); }
};

struct Viewer {
    HelpBook help;
    QStringList shown; // the page file's text each time it was shown
    int windowShown = 0;
    Viewer()
    {
        help.showFile = [this](const QString &file) { shown.append(QString::fromLatin1(readFileBytes(file))); };
        help.showWindow = [this] { ++windowShown; };
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last(); }
};

const QByteArray kInfo = "<helpviewer>homepage=\"home.html\";bookname=Guide;\n"
                         "buttoncaption=Back;buttonaction=cmd:back;</helpviewer>\n";

} // namespace

TEST(HelpPageText, WalkCutsPagesAndBlocks)
{
    const struct {
        const char *text;
        const char *expected; // page text as-is, commands in [brackets]
    } cases[] = {
        {"plain <b>page</b>", "plain <b>page</b>"},
        {"a<helpviewer>x=1; y </helpviewer>b<helpviewer>z</helpviewer>c", "a[x=1][y]b[z]c"},
        {"a<helpviewer>x;\n\t y;;</helpviewer>", "a[x][y]"},
        // text from a second opening marker to the closing one is dropped
        {"a<helpviewer>x<helpviewer>y</helpviewer>b", "a[x]b"},
        // a missing closing marker makes the rest of the file a block
        {"a<helpviewer>x;y and more", "a[x][y and more]"},
        {"a</helpviewer>b", "a</helpviewer>b"}, // no opening marker: all page text
    };
    for (const auto &c : cases) {
        QString out;
        HelpPageText::walk(
            QString::fromLatin1(c.text), [&](const QString &t) { out += t; },
            [&](const QString &cmd) { out += QLatin1Char('[') + cmd + QLatin1Char(']'); });
        EXPECT_EQ(out, QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(HelpPageText, CommandsAndImageNames)
{
    const struct {
        const char *command, *name, *value;
    } commands[] = {
        {"buttonaction=page:a=b.html", "buttonaction", "page:a"},
        {"title =Intro", "title ", "Intro"},
        {"title= Intro", "title", " Intro"},
        {"title=\"In\"tro\"", "title", "Intro"},
        {"homepage", "homepage", ""},
    };
    for (const auto &c : commands) {
        QString name, value;
        HelpPageText::splitCommand(QString::fromLatin1(c.command), name, value);
        EXPECT_EQ(name, QLatin1String(c.name)) << c.command;
        EXPECT_EQ(value, QLatin1String(c.value)) << c.command;
    }

    const struct {
        const char *html;
        QStringList names;
    } images[] = {
        {"<img src=\"a.gif\" alt=x>", {"a.gif"}},
        {"<img src=a.gif>after", {"a.gif"}},
        {"<img src=a.gif/><img src=b.png width=3>", {"a.gif", "b.png"}},
        {"<img src=\"a b.gif\">", {"a"}},
        {"no images <img alt=x>", {}},
        {"<img src=", {""}},
    };
    for (const auto &c : images)
        EXPECT_EQ(HelpPageText::imageNames(QString::fromLatin1(c.html)), c.names) << c.html;

    EXPECT_DOUBLE_EQ(HelpPageText::requiredVersion(QStringLiteral("3.5")), 3.5);
    EXPECT_DOUBLE_EQ(HelpPageText::requiredVersion(QStringLiteral("302")), 3.02);
    EXPECT_DOUBLE_EQ(HelpPageText::requiredVersion(QStringLiteral("x")), 0);
}

TEST(HelpBookLoad, FaultsOfTheBookGiveOneMessageAndStillShowTheWindow)
{
    const QString notHelp = QStringLiteral("Unable to load the help because the help file is not a helpfile: ");
    const struct {
        const char *name;
        std::function<void(const Book &)> make;
        const char *language;
        QString message;
    } cases[] = {
        {"missing book", [](const Book &) {}, "Default",
         QStringLiteral("passed does not exist.")},
        {"book is a file", [](const Book &b) { b.write(QString(), "x"); }, "Default",
         QStringLiteral("Unable to load the help because the help file is not a help file: Not a document bundle")},
        {"no language and no Default", [](const Book &b) { b.mkdir(QStringLiteral("French")); }, "German",
         notHelp + QStringLiteral("No default directory")},
        {"language folder is a file", [](const Book &b) { b.write(QStringLiteral("German"), "x"); b.mkdir(QStringLiteral("Default")); }, "German",
         notHelp + QStringLiteral("Default directory is actually a file")},
        {"no book information", [](const Book &b) { b.mkdir(QStringLiteral("Default")); }, "Default",
         notHelp + QStringLiteral("No Book Info Page")},
        {"book information is a folder", [](const Book &b) { b.mkdir(QStringLiteral("Default/bookinfo.txt")); }, "Default",
         notHelp + QStringLiteral("Book Info Page is a directory")},
        {"no home page", [](const Book &b) { b.write(QStringLiteral("Default/bookinfo.txt"), "<helpviewer>title=x</helpviewer>"); }, "Default",
         QStringLiteral("No home page has been declared, please use the command 'homepage=&quot;&lt;home page file name&gt;&quot;;' in the book info file.")},
    };
    for (const auto &c : cases) {
        Book book;
        c.make(book);
        Viewer v;
        v.help.LoadHelpBook(book.folder(), QString::fromLatin1(c.language));
        EXPECT_TRUE(v.help.DisplayedSeriousError) << c.name;
        EXPECT_TRUE(v.last().contains(c.message)) << c.name << ": " << v.last().toStdString();
        EXPECT_EQ(v.windowShown, 1) << c.name;
        EXPECT_EQ(v.help.currentpage, QStringLiteral("ErrorMessage")) << c.name;
        if (QString::fromLatin1(c.name) != QLatin1String("no home page")) {
            EXPECT_TRUE(v.help.HelpBookSource.isNull()) << c.name;
        }
    }

    Viewer v;
    v.help.LoadHelpBook(FolderItem(), QStringLiteral("Default"));
    EXPECT_TRUE(v.last().contains(QStringLiteral("the help file passed is actually NIL")));
    EXPECT_FALSE(v.help.TemporaryFile.isNull());
}

TEST(HelpBookLoad, LoadsTheHomePageAndFallsBackToDefault)
{
    Book book;
    book.write(QStringLiteral("Default/bookinfo.txt"), kInfo);
    book.write(QStringLiteral("Default/home.html"), "<helpviewer>title=Welcome</helpviewer><p>Home</p>");
    Viewer v;
    v.help.LoadHelpBook(book.folder(), QStringLiteral("Klingon"));
    EXPECT_FALSE(v.help.DisplayedSeriousError);
    EXPECT_EQ(v.help.Language, QStringLiteral("Default"));
    EXPECT_EQ(v.help.HelpBookSource, book.folder());
    EXPECT_EQ(v.shown, QStringList{QStringLiteral("<p>Home</p>")}); // the blank book information shows nothing
    EXPECT_EQ(v.help.currentpage, QStringLiteral("home.html"));
    EXPECT_TRUE(v.help.History.isEmpty());
    EXPECT_EQ(v.help.title, QStringLiteral("Welcome"));
    EXPECT_EQ(v.help.BookName, QStringLiteral("Guide"));

    // A second load, even after an error page, neither stops early nor doubles the buttons.
    v.help.ParsePage(book.page(QStringLiteral("missing.html")));
    ASSERT_TRUE(v.help.DisplayedSeriousError);
    v.help.LoadHelpBook(book.folder(), QStringLiteral("Default"));
    EXPECT_FALSE(v.help.DisplayedSeriousError);
    EXPECT_EQ(v.last(), QStringLiteral("<p>Home</p>"));
    EXPECT_EQ(v.help.ButtonCaptions, QStringList{QStringLiteral("Back")});
    EXPECT_EQ(v.help.ButtonActions, QStringList{QStringLiteral("cmd:back")});

    // A book information file with visible text is shown, then left for the home page.
    book.write(QStringLiteral("Default/bookinfo.txt"), kInfo + "Loading");
    v.help.LoadHelpBook(book.folder(), QStringLiteral("Default"));
    EXPECT_EQ(v.help.History, QStringList{QStringLiteral("bookinfo.txt")});
}

TEST(HelpBookLoad, TemporaryFolderIsPrivateAndGoesWithTheViewer)
{
    QString folder;
    {
        Viewer v;
        v.help.LoadHelpBook(FolderItem(), QStringLiteral("Default"));
        folder = v.help.temporaryFolder().absolutePath();
        ASSERT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
        EXPECT_EQ(v.help.TemporaryFile.name(), QStringLiteral("webpage.html"));
        // Later loads keep the one folder.
        v.help.LoadHelpBook(FolderItem(), QStringLiteral("Default"));
        EXPECT_EQ(v.help.temporaryFolder().absolutePath(), folder);
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

class HelpPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        book.write(QStringLiteral("Default/bookinfo.txt"), kInfo);
        book.write(QStringLiteral("Default/home.html"), "home");
        book.write(QStringLiteral("Images/pic.gif"), "GIF89a");
        v.help.LoadHelpBook(book.folder(), QStringLiteral("Default"));
        ASSERT_FALSE(v.help.DisplayedSeriousError);
    }
    QString show(const QByteArray &text)
    {
        book.write(QStringLiteral("Default/p.html"), text);
        v.help.ParsePage(book.page(QStringLiteral("p.html")));
        return v.last();
    }
    bool copied(const QString &name) const { return v.help.temporaryFolder().child(name).exists(); }
    Book book;
    Viewer v;
};

TEST_F(HelpPage, IncludesLandInPlaceAndStayInsideTheBook)
{
    book.write(QStringLiteral("Default/part.txt"), "[P<helpviewer>title=no</helpviewer>]");
    book.write(QStringLiteral("secret.txt"), "SECRET");
    EXPECT_EQ(show("a<helpviewer>title=T</helpviewer>b<helpviewer>include=part.txt</helpviewer>c"),
              QStringLiteral("ab[P<helpviewer>title=no</helpviewer>]c"));
    EXPECT_EQ(v.help.title, QStringLiteral("T"));

    const QString missing = QStringLiteral("!! The file &quot;%1&quot; cannot be included in this page because it doesn't exist !!");
    EXPECT_EQ(show("x<helpviewer>include=none.txt</helpviewer>y"), QLatin1String("x") + missing.arg(QLatin1String("none.txt")) + QLatin1String("y"));
    EXPECT_EQ(show("<helpviewer>include=../secret.txt</helpviewer>"), missing.arg(QLatin1String("../secret.txt")));
    const QString absolute = book.path(QStringLiteral("secret.txt"));
    EXPECT_EQ(show(QStringLiteral("<helpviewer>include=%1</helpviewer>").arg(absolute).toLatin1()), missing.arg(absolute));

    // A page that includes itself gets its own text once, unprocessed, and ends.
    const QByteArray self = "S<helpviewer>include=p.html</helpviewer>";
    EXPECT_EQ(show(self), QLatin1String("S") + QString::fromLatin1(self));
}

TEST_F(HelpPage, ImagesAreCopiedBesideThePageOrReported)
{
    EXPECT_EQ(show("<img src=pic.gif>"), QStringLiteral("<img src=pic.gif>"));
    EXPECT_TRUE(copied(QStringLiteral("pic.gif")));

    const QString before = v.help.currentpage;
    const QStringList history = v.help.History;
    const struct {
        const char *page, *message;
    } faults[] = {
        {"<helpviewer>searchcaption=Find</helpviewer><img src=\"gone.gif\">",
         "Unable to load the image &quot;gone.gif&quot; because it doesn't exist."},
        {"<img src=\"../Default/home.html\">", "Unable to load the image &quot;../Default/home.html&quot; because it doesn't exist."},
        {"<helpviewer>Requires=4.0</helpviewer>", "This help book requires version 4.00 of Help Viewer, this version is 3.02"},
        {"<helpviewer>Requires=9</helpviewer><img src=gone.gif>", "Unable to load the image &quot;gone.gif&quot;"},
    };
    for (const auto &f : faults) {
        v.help.currentpage = before;
        v.help.History = history;
        const QString shown = show(f.page);
        EXPECT_TRUE(shown.contains(QString::fromLatin1(f.message))) << f.page << ": " << shown.toStdString();
        // The error page stands in place of the page, which is left unshown.
        EXPECT_EQ(v.help.currentpage, QStringLiteral("ErrorMessage")) << f.page;
        EXPECT_EQ(v.help.History, history + QStringList{before}) << f.page;
    }
    EXPECT_EQ(v.help.SearchCaption, QStringLiteral("Find")); // commands before the error took effect
    EXPECT_FALSE(show("<helpviewer>Requires=3.02</helpviewer>ok").contains(QLatin1String("requires")));

    QDir(book.path(QStringLiteral("Images"))).removeRecursively();
    EXPECT_TRUE(show("<img src=pic.gif>").contains(
        QStringLiteral("because there is no &quot;images&quot; folder in the help book. Please inform")));
}

TEST_F(HelpPage, HistoryRecordsThePageLeftOnce)
{
    show("one");
    EXPECT_EQ(v.help.History, QStringList{QStringLiteral("home.html")});
    show("again");
    show("and again");
    EXPECT_EQ(v.help.History, (QStringList{QStringLiteral("home.html"), QStringLiteral("p.html")}));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("p.html"));

    // A blank result shows nothing and keeps the history.
    const int shownBefore = int(v.shown.size());
    show("  <helpviewer>bookname=X</helpviewer>\n");
    EXPECT_EQ(v.shown.size(), shownBefore);
    EXPECT_EQ(v.help.History.size(), 2);
}

TEST_F(HelpPage, BookCommandsSetTheBookFields)
{
    show("<helpviewer>title=Intro;bookname=Guide:Forced;title=Other;creator=Ann;comapny=Co;url=u;"
         "version=2;comment=c;date=20090305;csspage=style.css</helpviewer>x");
    EXPECT_EQ(v.help.title, QStringLiteral("Intro"));
    EXPECT_EQ(v.help.BookName, QStringLiteral("Guide"));
    EXPECT_TRUE(v.help.ForceBookName);
    EXPECT_EQ(v.help.BookCreatorName, QStringLiteral("Ann"));
    EXPECT_EQ(v.help.BookCreatorCompany, QStringLiteral("Co"));
    EXPECT_EQ(v.help.BookDate, QDate(2009, 3, 5));
    EXPECT_FALSE(copied(QStringLiteral("style.css"))); // a missing style sheet is not reported

    book.write(QStringLiteral("Default/style.css"), "body{}");
    show("<helpviewer>bookname=Guide;title=Now;csspage=style.css;date=2009</helpviewer>x");
    EXPECT_EQ(v.help.title, QStringLiteral("Now"));
    EXPECT_FALSE(v.help.ForceBookName);
    EXPECT_FALSE(v.help.BookDate.isValid());
    ASSERT_TRUE(copied(QStringLiteral("style.css")));
    writeFileBytes(v.help.temporaryFolder().child(QStringLiteral("style.css")).absolutePath(), "changed");
    show("<helpviewer>csspage=style.css</helpviewer>x");
    EXPECT_EQ(readFileBytes(v.help.temporaryFolder().child(QStringLiteral("style.css")).absolutePath()), QByteArray("body{}"));

    v.help.insertString = [](const QString &key) { return QLatin1Char('<') + key + QLatin1Char('>'); };
    EXPECT_EQ(show("a<helpviewer>insert=k</helpviewer>b"), QStringLiteral("a<k>b"));
}

TEST_F(HelpPage, ButtonIconsSplitTheStripIntoPictureAndMask)
{
    QImage strip(4, 1, QImage::Format_RGB32);
    strip.setPixel(0, 0, qRgb(255, 0, 0));
    strip.setPixel(1, 0, qRgb(0, 0, 255));
    strip.setPixel(2, 0, qRgb(0, 0, 0));       // opaque
    strip.setPixel(3, 0, qRgb(255, 255, 255)); // clear
    ASSERT_TRUE(strip.save(book.path(QStringLiteral("Images/strip.png"))));
    show("<helpviewer>buttonicon=strip.png;buttonicon=none.png;buttonicon=pic.gif</helpviewer>x");
    ASSERT_EQ(v.help.ButtonIcons.size(), 3);
    const QImage icon = v.help.ButtonIcons.at(0);
    ASSERT_EQ(icon.size(), QSize(2, 1));
    EXPECT_EQ(icon.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(icon.pixel(1, 0)), 0);
    EXPECT_TRUE(v.help.ButtonIcons.at(1).isNull());
    EXPECT_TRUE(v.help.ButtonIcons.at(2).isNull());
}

TEST(HelpPageText, FontSizesMoveByTheAmountAndStayPositive)
{
    const struct {
        const char *css;
        int amount;
        const char *expected;
    } cases[] = {
        {"p { font-size: 12px; } h1 { FONT-SIZE: 9pt }", 2, "p { font-size: 14px; } h1 { FONT-SIZE: 11pt }"},
        {"p { font-size: 12px; }", -2, "p { font-size: 10px; }"},
        {"p { font-size: 2px; }", -2, "p { font-size: 1px; }"},
        {"p { font-size: \"12.6\"px; }", 2, "p { font-size: 15px; }"},
        {"p { font-size: 1.2em; } q { font-size: large; } r { font-size: 8pt }", 2,
         "p { font-size: 3em; } q { font-size: large; } r { font-size: 10pt }"},
        {"p { font-size: ", 2, "p { font-size: 2"},
    };
    EXPECT_EQ(HelpPageText::midReplace(QStringLiteral("abcdef"), 3, 2, QStringLiteral("XY")), QStringLiteral("abXYef"));
    EXPECT_EQ(HelpPageText::midReplace(QStringLiteral("abc"), 2, 0, QStringLiteral("-")), QStringLiteral("a-bc"));
    for (const auto &c : cases)
        EXPECT_EQ(HelpPageText::resizedFonts(QString::fromLatin1(c.css), c.amount), QLatin1String(c.expected)) << c.css;
}

TEST_F(HelpPage, AddressesAreDispatchedByKind)
{
    QStringList urls, files, commands;
    v.help.openUrl = [&](const QString &u) { urls << u; };
    v.help.openFile = [&](const QString &f) { files << f; };
    v.help.appCommand = [&](const QString &c) { commands << c; };
    const QString doc = book.path(QStringLiteral("Images/pic.gif"));
    const QString docUrl = QUrl::fromLocalFile(doc).toString();

    const struct {
        QString address;
        bool fromBook, dealtWith;
    } cases[] = {
        {QStringLiteral("HTTP://example.com/"), true, true},
        {QStringLiteral("mailto:a@b"), false, true},
        {QStringLiteral("https://example.com/"), true, false},
        {QStringLiteral("cmd:PREFS"), true, true},
        {QStringLiteral("cmd:printpage"), true, true},
        {QStringLiteral("cmd:about"), true, true},
        {QStringLiteral("cmd:Prefs"), false, true}, // refused from a foreign page
        {QStringLiteral("other.html"), true, false},
        {QStringLiteral("#top"), true, false},
        {docUrl, true, false},
        {docUrl, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v.help.HandleCommand(c.address, c.fromBook), c.dealtWith) << c.address.toStdString();
    EXPECT_EQ(urls, (QStringList{QStringLiteral("HTTP://example.com/"), QStringLiteral("mailto:a@b")}));
    EXPECT_EQ(commands, QStringList{QStringLiteral("PREFS")});
    EXPECT_EQ(files, QStringList{doc});
    EXPECT_EQ(v.shown.filter(QStringLiteral("<title>About</title>")).size(), 1);
}

TEST_F(HelpPage, PageLinksBackAndHomeFollowTheHistory)
{
    book.write(QStringLiteral("Default/b.html"), "B");
    book.write(QStringLiteral("Default/c.html"), "C");
    ASSERT_TRUE(v.help.HandleCommand(QStringLiteral("page:b.html")));
    v.help.HandleCommand(QStringLiteral("page:c.html"));
    EXPECT_EQ(v.last(), QStringLiteral("C"));
    EXPECT_EQ(v.help.History, (QStringList{QStringLiteral("home.html"), QStringLiteral("b.html")}));

    v.help.HandleCommand(QStringLiteral("cmd:back"));
    EXPECT_EQ(v.last(), QStringLiteral("B"));
    EXPECT_EQ(v.help.History, QStringList{QStringLiteral("home.html")});

    // A missing page shows the error page; back returns to the page with the link.
    v.help.HandleCommand(QStringLiteral("page:gone.html"));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("ErrorMessage"));
    v.help.HandleCommand(QStringLiteral("cmd:back"));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("b.html"));
    EXPECT_EQ(v.help.History, QStringList{QStringLiteral("home.html")});

    // A page outside the language folder is not reachable.
    v.help.HandleCommand(QStringLiteral("page:../Images/pic.gif"));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("ErrorMessage"));

    v.help.HandleCommand(QStringLiteral("cmd:home"));
    EXPECT_EQ(v.last(), QStringLiteral("home"));
    v.help.History.clear();
    const int shown = int(v.shown.size());
    EXPECT_TRUE(v.help.HandleCommand(QStringLiteral("cmd:back")));
    EXPECT_EQ(v.shown.size(), shown);
}

TEST_F(HelpPage, TextSizeEditsOnlyTheStyleSheetCopy)
{
    v.help.HandleCommand(QStringLiteral("cmd:uptext"));
    EXPECT_TRUE(v.last().contains(QStringLiteral(
        "Unable to adjust the text size as no css page has been specified within the Book Info data.")));

    book.write(QStringLiteral("Default/style.css"), "body { font-size: 12px }");
    show("<helpviewer>csspage=style.css</helpviewer>page");
    const QString copy = v.help.temporaryFolder().child(QStringLiteral("style.css")).absolutePath();
    v.help.HandleCommand(QStringLiteral("cmd:uptext"));
    EXPECT_EQ(readFileBytes(copy), QByteArray("body { font-size: 14px }"));
    EXPECT_EQ(v.last(), QStringLiteral("page"));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("p.html"));
    EXPECT_EQ(readFileBytes(book.path(QStringLiteral("Default/style.css"))), QByteArray("body { font-size: 12px }"));

    QFile::remove(copy);
    v.help.HandleCommand(QStringLiteral("cmd:downtext"));
    EXPECT_TRUE(v.last().contains(QStringLiteral("the css data is not where it should be.")));
}

TEST_F(HelpPage, ErrorAndAboutPagesStandInForThePageShown)
{
    const struct {
        const char *message, *paragraph;
    } cases[] = {
        {"a<b> & \"c\" &lt;", "<p>a&lt;b&gt; &amp; &quot;c&quot; &amp;lt;</p>"},
        {"1\r\n2\n\r3\r\r4\r\r\n5", "<p>1<br>2<br>3<br><br>4<br><br>5</p>"},
        {"", "<p></p>"},
    };
    for (const auto &c : cases) {
        v.help.DisplaySeriousError(QString::fromLatin1(c.message));
        EXPECT_TRUE(v.last().contains(QLatin1String(c.paragraph))) << v.last().toStdString();
        EXPECT_TRUE(v.last().startsWith(HelpBook::HTMLHeader(QStringLiteral("Help Viewer Critical Error"))));
    }
    EXPECT_TRUE(v.help.temporaryFolder().child(QStringLiteral("icon.bmp")).exists());
    // Each page left is recorded, the error page itself included.
    EXPECT_EQ(v.help.History, (QStringList{QStringLiteral("home.html"), QStringLiteral("ErrorMessage"), QStringLiteral("ErrorMessage")}));

    v.help.HandleCommand(QStringLiteral("cmd:home"));
    v.help.BookVersion = QStringLiteral("<i>2</i>");
    v.help.BookCreatorURL = QStringLiteral("http://example.com/");
    v.help.HandleCommand(QStringLiteral("cmd:about"));
    EXPECT_EQ(v.help.currentpage, QStringLiteral("ErrorMessage"));
    const QString about = v.last();
    EXPECT_TRUE(about.contains(QStringLiteral("<b>Help Book Name:</b></td><td>Guide</td>")));
    EXPECT_TRUE(about.contains(QStringLiteral("<b>Version:</b></td><td><i>2</i></td>")));
    EXPECT_TRUE(about.contains(QStringLiteral("<a href=\"http://example.com/\">http://example.com/</a>")));
    EXPECT_TRUE(about.contains(QStringLiteral("<b>Version:</b></td><td>3.02</td>")));
    EXPECT_FALSE(about.contains(QStringLiteral("Author:")));
    v.help.HandleCommand(QStringLiteral("cmd:back"));
    EXPECT_EQ(v.last(), QStringLiteral("home"));
    EXPECT_TRUE(HelpBook::About().startsWith(QStringLiteral("Help Viewer v3.02")));

    // When even the error page cannot be written, a message box says so.
    QString box;
    v.help.messageBox = [&box](const QString &text) { box = text; };
    QDir(v.help.temporaryFolder().absolutePath()).removeRecursively();
    v.help.DisplaySeriousError(QStringLiteral("<x>"));
    EXPECT_TRUE(box.startsWith(QStringLiteral("Help Viewer Critical Error\r\rHelp Viewer v3.0 encountered an error \"<x>\", and")));
    EXPECT_TRUE(box.endsWith(QStringLiteral("option on the \"Help\"menu of this product.")));
    EXPECT_TRUE(v.help.DisplayedSeriousError);
}

TEST_F(HelpPage, ShowRefreshAndReload)
{
    book.write(QStringLiteral("Default/b.html"), "B1");
    v.help.ShowPage(QStringLiteral("b.html"));
    book.write(QStringLiteral("Default/b.html"), "B2");
    v.help.RefreshPage();
    EXPECT_EQ(v.last(), QStringLiteral("B2"));
    EXPECT_EQ(v.help.History, (QStringList{QStringLiteral("home.html"), QStringLiteral("b.html")}));

    v.help.ReloadBook();
    EXPECT_EQ(v.last(), QStringLiteral("home"));
    EXPECT_TRUE(v.help.History.isEmpty());
    EXPECT_EQ(v.help.ButtonCaptions, QStringList{QStringLiteral("Back")});

    HelpBook empty;
    int shown = 0;
    empty.showFile = [&shown](const QString &) { ++shown; };
    empty.ShowPage(QStringLiteral("home.html"));
    empty.ReloadBook();
    EXPECT_EQ(shown, 0);
}

namespace {

// Named pipes, links and oversized text where a book's files belong: each is
// refused at once, never waited on or read from outside the book.
TEST_F(HelpPage, PipesAndLinksOutOfTheBookAreRefused)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(book.path(QStringLiteral("Default/pipe.txt"))).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(book.path(QStringLiteral("Images/pipe.gif"))).constData(), 0600), 0);
    book.write(QStringLiteral("Default/inside.txt"), "INSIDE");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeFileBytes(elsewhere.filePath(QStringLiteral("secret.txt")), "SECRET"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("secret.txt")), book.path(QStringLiteral("Default/out.txt"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("secret.txt")), book.path(QStringLiteral("Images/out.gif"))));
    ASSERT_TRUE(QFile::link(book.path(QStringLiteral("Default/inside.txt")), book.path(QStringLiteral("Default/in.txt"))));

    const QString missing = QStringLiteral("!! The file &quot;%1&quot; cannot be included in this page because it doesn't exist !!");
    EXPECT_EQ(show("<helpviewer>include=pipe.txt</helpviewer>"), missing.arg(QLatin1String("pipe.txt")));
    EXPECT_EQ(show("<helpviewer>include=out.txt</helpviewer>"), missing.arg(QLatin1String("out.txt")));
    // A link that stays inside the book is followed.
    EXPECT_EQ(show("<helpviewer>include=in.txt</helpviewer>"), QStringLiteral("INSIDE"));
    for (const char *image : {"pipe.gif", "out.gif"}) {
        EXPECT_TRUE(show(QByteArray("<img src=") + image + ">").contains(
            QStringLiteral("Unable to load the image &quot;%1&quot; because it doesn't exist.").arg(QLatin1String(image))));
        EXPECT_FALSE(copied(QLatin1String(image))) << image;
    }
    show("<helpviewer>buttonicon=out.gif;buttonicon=pipe.gif</helpviewer>x");
    EXPECT_TRUE(v.help.ButtonIcons.value(0).isNull());
    EXPECT_TRUE(v.help.ButtonIcons.value(1).isNull());

    // A page or a style sheet that is a link out of the book.
    v.help.ParsePage(book.page(QStringLiteral("out.txt")));
    EXPECT_TRUE(v.last().contains(QStringLiteral("it was unable to correctly open the page")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("secret.txt")), book.path(QStringLiteral("Default/out.css"))));
    show("<helpviewer>csspage=out.css</helpviewer>x");
    EXPECT_FALSE(copied(QStringLiteral("out.css")));
}

TEST(HelpBookLoad, APipeAsTheBookInfoGivesTheErrorPage)
{
    Book book;
    book.write(QStringLiteral("Default/home.html"), "home");
    ASSERT_EQ(mkfifo(QFile::encodeName(book.path(QStringLiteral("Default/bookinfo.txt"))).constData(), 0600), 0);
    Viewer v;
    v.help.LoadHelpBook(book.folder(), QStringLiteral("Default"));
    EXPECT_TRUE(v.help.DisplayedSeriousError);
    EXPECT_TRUE(v.last().contains(QStringLiteral("it was unable to correctly open the page")));
    EXPECT_EQ(v.windowShown, 1);
}

TEST_F(HelpPage, IncludesStopAtThePagesLimit)
{
    // Two includes of 9 MB would make an 18 MB page: the second is refused.
    book.write(QStringLiteral("Default/big.txt"), QByteArray(9 * 1024 * 1024, 'z'));
    const QString page = show("<helpviewer>include=big.txt;include=big.txt</helpviewer>");
    const QString refused = QStringLiteral("!! The file &quot;big.txt&quot; cannot be included in this page because the page would be too large !!");
    EXPECT_EQ(page.size(), 9 * 1024 * 1024 + refused.size());
    EXPECT_TRUE(page.endsWith(refused));
}

TEST_F(HelpPage, ATallIconStripIsReadAtTheToolbarsHeight)
{
    // 240 x 120: left half red, right half black above white (opaque above clear).
    QImage strip(240, 120, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 120; ++y)
        for (int x = 120; x < 240; ++x)
            strip.setPixel(x, y, y < 60 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    for (const char *name : {"tall.png", "tall.bmp"}) {
        ASSERT_TRUE(strip.save(book.path(QStringLiteral("Images/") + QLatin1String(name))));
        v.help.ButtonIcons.clear();
        show(QByteArray("<helpviewer>buttonicon=") + name + "</helpviewer>x");
        const QImage icon = v.help.ButtonIcons.value(0);
        ASSERT_EQ(icon.size(), QSize(30, 30)) << name;
        EXPECT_EQ(icon.pixel(5, 5), qRgba(255, 0, 0, 255)) << name;
        EXPECT_EQ(qAlpha(icon.pixel(5, 25)), 0) << name;
    }
}

} // namespace
