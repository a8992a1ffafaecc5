#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/GuiDispatcher.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// Runs fn on a worker thread while the GUI thread keeps serving events.
template <typename Fn>
void onWorker(Fn fn)
{
    std::atomic<bool> done{false};
    QThread *thread = QThread::create([&] {
        fn();
        done = true;
    });
    thread->start();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
    delete thread;
}
} // namespace

TEST(Dialogs, ScriptedAnswersReturnThePressedCaption)
{
    ScriptedDialogs fake;
    ScopedDialogService use(&fake);
    struct Case {
        QString action, cancel, alternate;
        DialogButton press;
        DialogButton expectedButton;
        QString expectedCaption;
    } cases[] = {
        {"", "", "", DialogButton::Action, DialogButton::Action, defaultActionCaption()},
        {"Proceed", "Cancel", "", DialogButton::Cancel, DialogButton::Cancel, "Cancel"},
        {"Continue Without", "Cancel", "Re-enable", DialogButton::Alternate, DialogButton::Alternate, "Re-enable"},
        // A hidden button cannot be pressed: the action button answers.
        {"Proceed", "", "", DialogButton::Alternate, DialogButton::Action, "Proceed"},
    };
    for (const Case &c : cases) {
        fake.press(c.press);
        MessageDialogRequest request;
        request.actionCaption = c.action;
        request.cancelCaption = c.cancel;
        request.alternateCaption = c.alternate;
        MessageDialogResult result = Dialogs::showMessage(request);
        EXPECT_EQ(result.button, c.expectedButton) << c.action.toStdString();
        EXPECT_EQ(result.caption, c.expectedCaption);
    }
    EXPECT_EQ(fake.count(), 4);
}

TEST(Dialogs, WorkerThreadBlocksOnTheGuiThread)
{
    ScriptedDialogs fake;
    ScopedDialogService use(&fake);
    fake.queue({DialogButton::Cancel, true, QString("typed")});

    QThread *guiThread = QThread::currentThread();
    QThread *ranOn = nullptr;
    MessageDialogResult result;
    onWorker([&] {
        MessageDialogRequest request;
        request.message = "Question";
        request.actionCaption = "Yes";
        request.cancelCaption = "No";
        request.checkBoxCaption = "Remember";
        request.showTextField = true;
        result = Dialogs::showMessage(request);
        GuiDispatcher::runBlocking([&] { ranOn = QThread::currentThread(); });
    });
    EXPECT_EQ(ranOn, guiThread);
    EXPECT_EQ(result.caption, "No");
    EXPECT_TRUE(result.checkBoxValue);
    EXPECT_EQ(result.textFieldValue, "typed");
    EXPECT_EQ(fake.last().message, "Question");
}

TEST(Dialogs, WithoutAServiceTheSafeButtonAnswers)
{
    ScopedDialogService none(nullptr);
    MessageDialogRequest question;
    question.actionCaption = "Delete";
    question.cancelCaption = "Keep";
    EXPECT_EQ(Dialogs::showMessage(question).caption, "Keep");
    MessageDialogRequest alert;
    EXPECT_EQ(Dialogs::showMessage(alert).caption, defaultActionCaption());
}

TEST(FileChooser, ScriptedPathsAndCancel)
{
    ScriptedFileChooser fake;
    ScopedFileChooserService use(&fake);
    fake.queue("/tmp/pictures");
    QString chosen;
    onWorker([&] { chosen = FileChooser::selectFolder("Choose the input folder"); });
    EXPECT_EQ(chosen, "/tmp/pictures");
    EXPECT_TRUE(FileChooser::openFile("Open", {"Images (*.jpg)"}).isEmpty()); // unscripted: cancelled
    ASSERT_EQ(fake.requests().size(), 2);
    EXPECT_EQ(fake.requests()[0].mode, FileChooserMode::SelectFolder);
    EXPECT_EQ(fake.requests()[1].nameFilters, QStringList{"Images (*.jpg)"});
}
