#include "core/AppLog.h"
#include "platform/UserFolders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(AppLog, LocationIsLogsElseDocumentsElseNone)
{
    struct Case {
        bool logs, documents;
        const char *where;   // "logs", "documents" or "" for none
    } cases[] = {
        {true, true, "logs"}, {true, false, "logs"}, {false, true, "documents"}, {false, false, ""},
    };
    for (const Case &c : cases) {
        TempHome home;
        QDir(UserFolders::documents()).removeRecursively();
        if (c.logs)
            QDir().mkpath(UserFolders::logs());
        if (c.documents)
            QDir().mkpath(UserFolders::documents());
        const QString expected = QString(c.where) == "logs"        ? UserFolders::logs() + "/Glimmerlay.log"
                                 : QString(c.where) == "documents" ? UserFolders::documents() + "/Glimmerlay.log"
                                                                   : QString();
        EXPECT_EQ(AppLog::locateLogFile(), expected) << c.where;
        EXPECT_EQ(QFileInfo::exists(UserFolders::logs()), c.logs);   // nothing is created
        EXPECT_EQ(QFileInfo::exists(UserFolders::documents()), c.documents);
    }
}

TEST(AppLog, AppendsOneLinePerMessageAndDropsWithoutAFile)
{
    TempHome home;
    AppLog::setLogFile(QString());
    AppLog::log("lost");

    const QString path = home.file("Glimmerlay.log");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier run\n");
    old.close();

    AppLog::setLogFile(path);
    AppLog::log("Backing up [a] to [b]");
    AppLog::log("");
    AppLog::setLogFile(QString());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_TRUE(lines[1].contains(" @ ") && lines[1].endsWith(": Backing up [a] to [b]")) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].endsWith(": "));
    EXPECT_EQ(lines[3], "");
}
