#include "engine/windows/UnprocessedFiles.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QThread>
#include <gtest/gtest.h>

namespace {

void closeWindow()
{
    if (UnprocessedFiles::isOpen()) {
        UnprocessedFiles::instance()->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList row(const UnprocessedFiles *w, int i)
{
    const QTreeWidgetItem *item = w->Listbox1->topLevelItem(i);
    return {item->text(0), item->text(1), item->text(2)};
}

} // namespace

TEST(UnprocessedFilesWindow, DesignLayoutAndLocks)
{
    closeWindow();
    UnprocessedFiles *w = UnprocessedFiles::instance();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(500, 300));
    EXPECT_EQ(w->Canvas1->geometry(), QRect(20, 14, 64, 64));
    EXPECT_EQ(w->stText[0]->geometry(), QRect(96, 14, 384, 34));
    EXPECT_EQ(w->stText[1]->geometry(), QRect(96, 60, 384, 34));
    EXPECT_EQ(w->Listbox1->geometry(), QRect(0, 106, 500, 174));
    EXPECT_EQ(w->stText[2]->geometry(), QRect(58, 282, 384, 14));
    EXPECT_EQ(w->stText[2]->text(), QStringLiteral("0 items"));
    EXPECT_EQ(w->Listbox1->headerItem()->text(2), QStringLiteral("Where"));

    w->show();
    w->resize(700, 400);
    EXPECT_EQ(w->Canvas1->geometry(), QRect(20, 14, 64, 64));
    EXPECT_EQ(w->stText[0]->geometry(), QRect(96, 14, 584, 34));
    EXPECT_EQ(w->Listbox1->geometry(), QRect(0, 106, 700, 274));
    EXPECT_EQ(w->stText[2]->geometry(), QRect(58, 382, 584, 14));
    closeWindow();
}

TEST(UnprocessedFilesWindow, RowsCountAndNewWindowAfterClose)
{
    closeWindow();
    TempHome home;
    UnprocessedFiles *w = UnprocessedFiles::instance();
    w->Add(FolderItem(home.file(QStringLiteral("a.jpg"))), QStringLiteral("the file doesn't exist"));
    EXPECT_EQ(w->stText[2]->text(), QStringLiteral("1 item"));
    w->Add(FolderItem(), QStringLiteral("the object is nil"));
    w->Add(FolderItem(home.file(QStringLiteral("c.tif"))), QString());
    EXPECT_EQ(w->stText[2]->text(), QStringLiteral("3 items"));
    EXPECT_EQ(row(w, 0), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("the file doesn't exist"),
                                       home.file(QStringLiteral("a.jpg"))}));
    EXPECT_EQ(row(w, 1), (QStringList{QString(), QStringLiteral("the object is nil"), QString()}));
    EXPECT_EQ(UnprocessedFiles::instance(), w);

    w->show();
    w->resize(640, 260);
    w->Listbox1->header()->resizeSection(2, 300);
    ASSERT_TRUE(w->grab().save(testOutputPath(QStringLiteral("unprocessed-files.png"))));

    closeWindow();
    UnprocessedFiles *fresh = UnprocessedFiles::instance();
    EXPECT_EQ(fresh->Listbox1->topLevelItemCount(), 0);
    EXPECT_EQ(fresh->stText[2]->text(), QStringLiteral("0 items"));
    closeWindow();
}

TEST(UnprocessedFilesWindow, SinkFeedsTheWindowFromTheEngineThread)
{
    closeWindow();
    UnprocessedFilesWindowSink sink;
    QThread *worker = QThread::create([&] {
        sink.Add(UnprocessedFile{QStringLiteral("x.jpg"), QStringLiteral("broken"), QStringLiteral("/tmp/x.jpg")});
        sink.Add(UnprocessedFile{QStringLiteral("y.jpg"), QStringLiteral("broken"), QStringLiteral("/tmp/y.jpg")});
        sink.Show();
    });
    worker->start();
    worker->wait();
    delete worker;
    QApplication::processEvents();
    ASSERT_TRUE(UnprocessedFiles::isOpen());
    UnprocessedFiles *w = UnprocessedFiles::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->stText[2]->text(), QStringLiteral("2 items"));
    EXPECT_EQ(row(w, 1).at(0), QStringLiteral("y.jpg"));
    closeWindow();
}
