#include "LibraryFixture.h"

#include "sets/XMLDictionary.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace {

const QString kListName = QStringLiteral("Glimmerlay processed file list.xml");

QString photo(const char *name)
{
    return testDataPath(QStringLiteral("photos/cameras/") + QString::fromLatin1(name));
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class WatchFoldersTest : public LibraryTest {
protected:
    void SetUp() override
    {
        watched = makeDir(QStringLiteral("watched"));
        engine->outputfolderMain = makeDir(QStringLiteral("out"));
        engine->WatchInputFolder = true;
        *engine->inputFolderItem = {watched};
        engine->seenWarningDialog = true;
    }
    // One poll; a run it starts is refused at once (no set chosen), which leaves
    // the collected list as the poll made it.
    QStringList poll()
    {
        engine->CheckInputFolders();
        engine->wait();
        QStringList names;
        for (const QString &f : engine->filesToWorkWith())
            names << QFileInfo(f).fileName();
        return names;
    }
    QStringList listed() const
    {
        Dictionary d;
        if (!XMLDictionary::LoadXML(d, FolderItem(watched + u'/' + kListName)))
            return {QStringLiteral("<unreadable>")};
        QStringList keys;
        for (int i = 0; i < d.Count(); ++i)
            keys << d.Key(i);
        keys.sort();
        return keys;
    }
    QString watched;
};

TEST_F(WatchFoldersTest, NamesThatDifferOnlyInCaseAreTwoFiles)
{
    QFile::copy(photo("Canon_40D.jpg"), watched + QStringLiteral("/IMG.jpg"));
    QFile::copy(photo("Nikon_D70.jpg"), watched + QStringLiteral("/img.jpg"));
    const QDateTime now = QDateTime::currentDateTime();
    setModified(watched + QStringLiteral("/IMG.jpg"), now.addSecs(-300));
    setModified(watched + QStringLiteral("/img.jpg"), now.addSecs(-100));

    QStringList first = poll();
    first.sort();
    EXPECT_EQ(first, (QStringList{QStringLiteral("IMG.jpg"), QStringLiteral("img.jpg")}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(poll(), QStringList()) << "poll " << i + 2;
    Dictionary list(Dictionary::Keys::MatchCase);
    ASSERT_TRUE(XMLDictionary::LoadXML(list, FolderItem(watched + u'/' + kListName)));
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(WatchFoldersTest, RecordsEveryVisibleEntryAndCollectsNewImagesOnce)
{
    QFile::copy(photo("Canon_40D.jpg"), watched + QStringLiteral("/a.jpg"));
    writeFile(watched + QStringLiteral("/notes.txt"), "text");
    writeFile(watched + QStringLiteral("/renamed.txt"), "x");   // a text file named like nothing
    QFile::copy(photo("Nikon_D70.jpg"), watched + QStringLiteral("/.hidden.jpg"));
    QDir(watched).mkdir(QStringLiteral("sub"));
    QFile::copy(photo("Nikon_D70.jpg"), watched + QStringLiteral("/sub/b.jpg"));
    const QDateTime base = QDateTime::currentDateTime().addSecs(-100);
    const QDateTime whole = base.addMSecs(-base.time().msec());
    setModified(watched + QStringLiteral("/a.jpg"), whole);

    EXPECT_EQ(poll(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("notes.txt"), QStringLiteral("renamed.txt"),
                                     QStringLiteral("sub")}));

    struct Step {
        const char *what;
        std::function<void()> change;
        QStringList collected;
    };
    const Step steps[] = {
        {"nothing changed", [] {}, {}},
        {"a fraction of a second is no change", [&] { setModified(watched + QStringLiteral("/a.jpg"), whole.addMSecs(200)); }, {}},
        {"a new time is a change", [&] { setModified(watched + QStringLiteral("/a.jpg"), whole.addSecs(5)); },
         {QStringLiteral("a.jpg")}},
        {"a text file that changes is recorded, not collected",
         [&] { setModified(watched + QStringLiteral("/notes.txt"), whole.addSecs(9)); }, {}},
        {"a renamed image comes again",
         [&] { QFile::rename(watched + QStringLiteral("/a.jpg"), watched + QStringLiteral("/c.jpg")); },
         {QStringLiteral("c.jpg")}},
        {"a deleted file is pruned", [&] { QFile::remove(watched + QStringLiteral("/notes.txt")); }, {}},
        {"a deleted list starts afresh", [&] { QFile::remove(watched + u'/' + kListName); }, {QStringLiteral("c.jpg")}},
        {"the same folder twice is one folder",
         [&] { engine->inputFolderItem->append(watched + QStringLiteral("/../watched/")); }, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_EQ(poll(), s.collected);
    }
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("renamed.txt"), QStringLiteral("sub")}));
}

TEST_F(WatchFoldersTest, GuardsAndTheOutputFolder)
{
    QFile::copy(photo("Canon_40D.jpg"), watched + QStringLiteral("/a.jpg"));
    const struct {
        const char *what;
        std::function<void()> setup;
    } idle[] = {
        {"mode off", [&] { engine->WatchInputFolder = false; }},
        {"no output folder", [&] { engine->outputfolderMain.clear(); }},
        {"the output folder is the watched folder", [&] { engine->outputfolderMain = watched; }},
        {"the watched folder lies in the output folder",
         [&] { engine->outputfolderMain = QFileInfo(watched).path(); }},
        {"the only input is a file", [&] { *engine->inputFolderItem = {watched + QStringLiteral("/a.jpg")}; }},
    };
    for (const auto &c : idle) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setup();
        EXPECT_TRUE(poll().isEmpty());
        EXPECT_FALSE(QFile::exists(watched + u'/' + kListName));
    }
}

TEST_F(WatchFoldersTest, AListThatCannotBeWrittenEndsWatching)
{
    QFile::copy(photo("Canon_40D.jpg"), watched + QStringLiteral("/a.jpg"));
    // A folder where the list file should be: it can be neither read nor replaced.
    QDir(watched).mkdir(kListName);
    EXPECT_EQ(poll(), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(engine->WatchInputFolder);
    EXPECT_TRUE(shownMessages().contains(QStringLiteral("Glimmerlay cannot watch the folder \"watched\"")));
    Dictionary saved;
    ASSERT_TRUE(XMLDictionary::LoadXML(saved, FolderItem(prefsFolder() + QStringLiteral("/com.Brightfen.Glimmerlay3.prefs"))));
    EXPECT_FALSE(saved.Value(QStringLiteral("WatchInputFolder")).toBoolean());
}

TEST_F(WatchFoldersTest, ThreeImagesCopiedInGiveThreeOutputsOnce)
{
    engine->WatermarkUse = false;
    engine->SimplyConvert = true;
    int processed = 0;
    QObject::connect(engine.get(), &WatermarkingClass::UpdateFileName, engine.get(), [&](const QString &) { ++processed; },
                     Qt::DirectConnection);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, engine.get(), [&] { engine->CheckInputFolders(); });
    poll.start(200);

    const char *photos[] = {"Canon_40D.jpg", "Nikon_D70.jpg", "Pentax_K10D.jpg"};
    for (const char *p : photos)
        ASSERT_TRUE(QFile::copy(photo(p), watched + u'/' + QString::fromLatin1(p)));

    const QDir out(engine->outputfolderMain);
    QDeadlineTimer deadline(60000);
    while (out.entryList(QDir::Files).size() < 3 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Several more polls: nothing is taken again, outputs included.
    for (int settle = 0; settle < 10; ++settle) {
        QDeadlineTimer pause(100);
        while (!pause.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    poll.stop();
    engine->wait();

    EXPECT_EQ(out.entryList(QDir::Files).size(), 3) << out.entryList(QDir::Files).join(u' ').toStdString();
    EXPECT_EQ(processed, 3);
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("Canon_40D.jpg"), QStringLiteral("Nikon_D70.jpg"),
                                     QStringLiteral("Pentax_K10D.jpg")}));
}
