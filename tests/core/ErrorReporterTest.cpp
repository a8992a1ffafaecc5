#include "core/ErrorReporter.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Diagnostic logging on, into the Desktop of a temporary home; lines come back
// without their time stamps.
class DiagnosticLog {
public:
    DiagnosticLog()
    {
        QDir().mkpath(UserFolders::desktop());
        ErrorReporter::LoggingDisabled = false;
        ErrorReporter::HideObjectAndMemoryCount = true;
    }
    ~DiagnosticLog()
    {
        ErrorReporter::LoggingDisabled = true;
        ErrorReporter::HideObjectAndMemoryCount = false;
    }
    static QString path() { return QDir(UserFolders::desktop()).filePath(ErrorReporter::ExecutableName() + ".log"); }
    QStringList take()
    {
        QFile file(path());
        QStringList lines;
        if (file.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
                const auto m = kStamped.match(line);
                lines << (m.hasMatch() ? m.captured(1) : line);
            }
        file.close();
        QFile::remove(path());
        return lines;
    }

private:
    TempHome m_home;
    const QRegularExpression kStamped{R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d{1,3} (.*)$)"};
};

// Every test leaves this thread's trail as it found it.
void clearTrail()
{
    for (const auto &e : ErrorReporter::CurrentTrail().entries)
        ErrorReporter::Remove(e.name.section('.', 0, 0), e.name.section('.', 1));
    for (const auto &v : ErrorReporter::CurrentTrail().variables)
        ErrorReporter::TemporaryVariableRemove(v.first);
}

} // namespace

TEST(ErrorReporterTrail, AddChangeUpdateRemoveLogWithIndentation)
{
    DiagnosticLog log;
    clearTrail();
    ErrorReporter::Add("A", "m");
    ErrorReporter::Add("A", "m", "step 2");
    ErrorReporter::Add("A", "m");                 // empty step on an entry already there: nothing
    ErrorReporter::Add("B", "n", "b1");
    ErrorReporter::Add("C", "o");
    ErrorReporter::Add("D", "p", "deep");
    ErrorReporter::Remove("X", "none");           // never added: nothing
    ErrorReporter::Remove("A", "m");              // the outer entry goes; the inner ones move out
    ErrorReporter::Add("d", "P", "again");        // names ignore case
    ErrorReporter::UpdateDebugPoint("");
    ErrorReporter::Remove("C", "o");
    ErrorReporter::Remove("D", "p");
    ErrorReporter::UpdateDebugPoint("lost");      // D.p is gone: the update is lost, B.n keeps its text
    ErrorReporter::Remove("B", "n");

    const QStringList expected = {
        "Added A.m",
        "Changed A.m.step 2",
        " Added B.n.b1",
        "  Added C.o",
        "   Added D.p.deep",
        "Removed A.m",
        "  Changed d.P.again",
        "   Changed d.P.",
        " Removed C.o",
        " Removed D.p",
        "Removed B.n",
    };
    EXPECT_EQ(log.take(), expected);
    EXPECT_TRUE(ErrorReporter::CurrentTrail().entries.isEmpty());
}

TEST(ErrorReporterTrail, RecursionKeepsOneEntryAndUpdateAfterCalleeIsLost)
{
    DiagnosticLog log;
    clearTrail();
    ErrorReporter::Add("A", "m", "first");
    ErrorReporter::Add("A", "m", "inner");        // recursion: no second entry
    ASSERT_EQ(ErrorReporter::CurrentTrail().entries.size(), 1);
    ErrorReporter::Add("B", "n");
    ErrorReporter::Remove("B", "n");
    ErrorReporter::UpdateDebugPoint("after B");   // acts on B.n, which has gone
    EXPECT_EQ(ErrorReporter::CurrentTrail().entries[0].step, "inner");
    ErrorReporter::Remove("A", "m");
    ErrorReporter::Remove("A", "m");              // the outer Remove finds nothing
    EXPECT_TRUE(ErrorReporter::CurrentTrail().entries.isEmpty());
    EXPECT_EQ(ErrorReporter::Loc("A.m"), 0);
    EXPECT_EQ(ErrorReporter::Space(-2), "");
}

TEST(ErrorReporterTrail, NoStepTextIsStoredAsNoneSet)
{
    clearTrail();
    ErrorReporter::Add("A", "m");
    const DebugTrail trail = ErrorReporter::CurrentTrail();
    ASSERT_EQ(trail.entries.size(), 1);
    EXPECT_EQ(trail.entries[0].name, "A.m");
    EXPECT_EQ(trail.entries[0].step, "[none set]");
    ErrorReporter::Remove("A", "m");
}

TEST(ErrorReporterTrail, EachThreadKeepsItsOwnTrail)
{
    clearTrail();
    ErrorReporter::Add("Main", "run", "main step");
    DebugTrail seenByWorker;
    QThread *worker = QThread::create([&] {
        ErrorReporter::Add("Engine", "Run", "image 1");
        seenByWorker = ErrorReporter::CurrentTrail();
    });
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_EQ(seenByWorker.entries.size(), 1);
    EXPECT_EQ(seenByWorker.entries[0].name, "Engine.Run");
    ASSERT_EQ(ErrorReporter::CurrentTrail().entries.size(), 1);
    EXPECT_EQ(ErrorReporter::CurrentTrail().entries[0].name, "Main.run");
    ErrorReporter::Remove("Main", "run");
}

TEST(ErrorReporterTrail, DebugPointLeavesItsEntryWhenAnExceptionUnwinds)
{
    clearTrail();
    try {
        DebugPoint dp("Engine", "Process", "reading");
        throw std::runtime_error("x");
    } catch (const std::exception &) {
    }
    ASSERT_EQ(ErrorReporter::CurrentTrail().entries.size(), 1);
    EXPECT_EQ(ErrorReporter::CurrentTrail().entries[0].step, "reading");
    {
        DebugPoint dp("Other", "Work");
    }
    EXPECT_EQ(ErrorReporter::CurrentTrail().entries.size(), 1);
    clearTrail();
}

TEST(ErrorReporterTrail, TemporaryVariablesReplaceByNameAndVanishWhenEmpty)
{
    clearTrail();
    ErrorReporter::TemporaryVariableAdd("File", "/a.jpg");
    ErrorReporter::TemporaryVariableAdd("file", "/b.jpg");
    DebugTrail trail = ErrorReporter::CurrentTrail();
    ASSERT_EQ(trail.variables.size(), 1);
    EXPECT_EQ(trail.variables[0].second, "/b.jpg");
    ErrorReporter::TemporaryVariableRemove("FILE");
    ErrorReporter::TemporaryVariableRemove("never there");
    EXPECT_FALSE(ErrorReporter::CurrentTrail().hasVariables());
}

TEST(ErrorReporterLog, StampCountsSixtiethsNotFractions)
{
    const QDateTime at(QDate(2007, 3, 5), QTime(14, 2, 9));
    struct Case {
        quint64 ticks;
        const char *stamp;
    } cases[] = {
        {123456, "07-03-05 14:02:09.456"},
        {42, "07-03-05 14:02:09.42"},
        {1000, "07-03-05 14:02:09.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorReporter::LogStamp(at, c.ticks), c.stamp) << c.ticks;
}

TEST(ErrorReporterLog, SwitchesAndDestinations)
{
    DiagnosticLog log;
    ErrorReporter::CreateError("FileSystem", "anything", -43);
    EXPECT_EQ(log.take(), QStringList{"A custom error occured and wasn't handled."});

    ErrorReporter::LogItem("to the system log", true);
    EXPECT_FALSE(QFile::exists(DiagnosticLog::path()));

    ErrorReporter::LoggingDisabled = true;
    ErrorReporter::LogItem("nothing", false);
    EXPECT_FALSE(QFile::exists(DiagnosticLog::path()));
    ErrorReporter::LoggingDisabled = false;

    ErrorReporter::LogItem("line one\nline two");   // a text with line endings is written as it is
    EXPECT_EQ(log.take(), (QStringList{"line one", "line two"}));
}

TEST(ErrorReporterLog, CountsFollowTheStampUnlessHidden)
{
    DiagnosticLog log;
    ErrorReporter::HideObjectAndMemoryCount = false;
    ErrorReporter::LogItem("counted");
    QFile file(DiagnosticLog::path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(file.readAll()).trimmed();
    EXPECT_TRUE(QRegularExpression(R"(^\d\d-\d\d-\d\d \d\d:\d\d:\d\d\.\d{1,3} \(-?\d+=-?\d+\) counted$)").match(line).hasMatch()) << qPrintable(line);
}
