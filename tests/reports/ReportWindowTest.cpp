#include "FormFields.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "core/ErrorReporter.h"
#include "core/Localized.h"
#include "core/UserContact.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "reports/ReportPrefs.h"
#include "reports/phpReportSender.h"
#include "reports/reportSenderProgress.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The window and, over its top edge, the sheet that is up, as a person sees them.
void shoot(phpReportSender *window, const char *name)
{
    QImage image = window->grab().toImage();
    if (window->nrsp && window->nrsp->isVisible()) {
        QPainter p(&image);
        const QImage sheet = window->nrsp->grab().toImage();
        const int x = (image.width() - sheet.width()) / 2;
        p.fillRect(QRect(x - 1, 0, sheet.width() + 2, sheet.height() + 1), Qt::darkGray);
        p.drawImage(x, 0, sheet);
    }
    image.save(testOutputPath(QStringLiteral("reports-%1.png").arg(QLatin1String(name))));
}

struct ReportWindow : ::testing::Test {
    TempHome home;
    ScriptedDialogs dialogs;
    ScopedDialogService scopedDialogs{&dialogs};
    ScriptedFileChooser chooser;
    ScopedFileChooserService scopedChooser{&chooser};
    LocalHttpServer server;
    QList<QPointer<phpReportSender>> windows;

    void SetUp() override { ErrorReporter::SetVersion({3, 0, 2, 7, 3}); }
    void TearDown() override
    {
        for (auto &w : windows)
            delete w.data();
    }

    phpReportSender *open(bool show = true)
    {
        auto *w = new phpReportSender;
        windows.append(w);
        w->phpFormURL = server.url();
        w->applicationID = "Glimmerlay";
        w->Publisher = "Brightfen";
        w->AppName = "Glimmerlay";
        w->setEdtext(0, "Command: Glimmerlay (v3.0.2 7)\nOS Version: Linux\n");
        if (show) {
            w->Show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }

    void fillAndSend(phpReportSender *w)
    {
        w->edtextAt(1)->setText("The batch stopped at the third picture.");
        w->edtextAt(2)->setText("Ann Example");
        w->edtextAt(3)->setText("ann@example.com");
        QTest::mouseClick(w->sendButton, Qt::LeftButton);
    }

    bool waitFor(const std::function<bool()> &done) { return QTest::qWaitFor(done, 15000); }

    QString sheetTitle(phpReportSender *w) const { return w->nrsp ? w->nrsp->mTitle->text() : QString(); }
    QString sheetMessage(phpReportSender *w) const { return w->nrsp ? w->nrsp->message->text() : QString(); }

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = home.file(name);
        writeFileBytes(path, bytes);
        return path;
    }
};

} // namespace

TEST_F(ReportWindow, OpensAtItsDesignLayoutAndSwitchesToFeedback)
{
    phpReportSender *w = open();
    EXPECT_EQ(w->windowTitle(), "Error Report Sender");
    EXPECT_EQ(w->size(), QSize(500, 500));
    EXPECT_EQ(w->controlRect(w->edtextAt(2)).width(), 160);
    EXPECT_EQ(w->controlRect(w->edtextAt(3)).width(), 160);
    EXPECT_EQ(w->controlRect(w->sttextAt(3)).left(), 254);
    EXPECT_EQ(w->controlRect(w->edtextAt(3)).left(), 316);
    EXPECT_EQ(w->sendButton->text(), "Send to Brightfen...");
    EXPECT_EQ(w->sendButton->geometry().right() + 1, 500 - 20);
    EXPECT_TRUE(w->sendButton->isDefault());
    EXPECT_EQ(w->fileName->text(), "No File Attached");
    EXPECT_EQ(w->sttextAt(1)->text(), "Please describe what you were doing when the problem happened");
    // The labels' texts fit their boxes.
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_LE(w->sttextAt(i)->fontMetrics().horizontalAdvance(w->sttextAt(i)->text()), w->sttextAt(i)->width()) << i;
    shoot(w, "error-report");

    w->FeedbackMode();
    EXPECT_EQ(w->windowTitle(), "Send Feedback");
    EXPECT_EQ(w->sttextAt(0)->text(), "System Information");
    EXPECT_EQ(w->sttextAt(1)->text(), "Please enter your question or comment below.");
    EXPECT_EQ(w->sendButton->text(), "Send to Brightfen...");
    shoot(w, "feedback");

    // Until something was sent, each window draws an identifier of its own.
    EXPECT_NE(open(false)->GeneratorID, w->GeneratorID);
}

TEST_F(ReportWindow, TheKeyboardWalksTheControlsAndReturnSends)
{
    phpReportSender *w = open();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->edtextAt(2)->setFocus();
    const QList<QWidget *> order = {w->edtextAt(3)->editor(), w->sendButton, w->fileButton, w->edtextAt(1)->editor(),
                                    w->edtextAt(0)->editor(), w->edtextAt(2)->editor()};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << qPrintable(next->objectName());
    }
    // Escape keeps the window; Return in a field sends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    w->edtextAt(3)->setText("ann@example.com");
    QTest::keyClick(w->edtextAt(3)->editor(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return w->Status == 2; }));
}

TEST_F(ReportWindow, ResizingAndTheDividerShareTheSpace)
{
    phpReportSender *w = open();
    w->resize(700, 500);
    EXPECT_EQ(w->controlRect(w->edtextAt(2)).width(), 260);
    EXPECT_EQ(w->controlRect(w->edtextAt(3)).width(), 260);
    w->resize(701, 500);
    EXPECT_EQ(w->controlRect(w->edtextAt(3)).width(), (701 - 181) / 2);
    EXPECT_EQ(w->sendButton->geometry().right() + 1, 701 - 20);

    w->resize(500, 300);
    EXPECT_EQ(w->controlRect(w->Divider).top(), 46);
    EXPECT_EQ(w->controlRect(w->edtextAt(1)).height(), 0);
    EXPECT_EQ(w->controlRect(w->sttextAt(0)).top(), 56);
    EXPECT_EQ(w->controlRect(w->edtextAt(0)).top(), 76);
    EXPECT_EQ(w->controlRect(w->Rectangle1).top(), 180);
    EXPECT_EQ(w->controlRect(w->edtextAt(0)).bottom() + 1, 170);
    shoot(w, "minimum-height");

    w->resize(500, 500);
    const struct {
        int y, top;
    } cases[] = {{0, 46}, {250, 250}, {1000, 340}};
    for (const auto &c : cases) {
        w->setDivider(c.y);
        EXPECT_EQ(w->controlRect(w->Divider).top(), c.top) << c.y;
        EXPECT_EQ(w->controlRect(w->edtextAt(1)).height(), c.top - 46);
        EXPECT_EQ(w->controlRect(w->edtextAt(0)).bottom() + 1, 370);
    }

    // Dragging: the divider's top edge jumps to the pointer.
    QTest::mousePress(w->Divider, Qt::LeftButton, {}, QPoint(100, 8));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, -60), w->Divider->mapToGlobal(QPointF(100, -60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Divider, &move);
    EXPECT_EQ(w->dragY, 8);
    EXPECT_EQ(w->controlRect(w->Divider).top(), 340 - 60);
    shoot(w, "divider-dragged");
}

TEST_F(ReportWindow, RestoresWhatTheLastSendStored)
{
    PrefsDictionary prefs;
    prefs.set("UserName", QString::fromUtf8("Zoë"));
    prefs.set("UsereMail", "zoe@example.com");
    prefs.set("Width", 700);
    prefs.set("height", 600);
    prefs.set("GeneratorID", "KEPT");
    prefs.set("Divider", 120);
    ASSERT_TRUE(ReportPrefs::SavePrefs(prefs, "TobinVessler", "ErrorReporter"));
    // At start-up the stored address reaches the core, for a new set's text.
    UserContact::setEMailAddress({});
    phpReportSender::LoadUsereMail();
    EXPECT_EQ(UserContact::eMailAddress(), "zoe@example.com");
    UserContact::setEMailAddress({});

    phpReportSender *w = open();
    EXPECT_EQ(UserContact::eMailAddress(), "zoe@example.com");
    EXPECT_EQ(w->edtext(2), QString::fromUtf8("Zoë"));
    EXPECT_EQ(w->edtext(3), "zoe@example.com");
    EXPECT_EQ(w->size(), QSize(700, 600));
    EXPECT_EQ(w->controlRect(w->Divider).top(), 120);
    EXPECT_EQ(w->controlRect(w->edtextAt(2)).width(), 260);
    EXPECT_EQ(w->controlRect(w->Rectangle1).top(), 480);
    EXPECT_EQ(w->GeneratorID, "KEPT");
    shoot(w, "restored");

    // A damaged file is as good as none.
    writeFileBytes(ReportPrefs::filePath("TobinVessler", "ErrorReporter"), "TVBPF\x01");
    phpReportSender *fresh = open(false);
    EXPECT_EQ(fresh->size(), QSize(500, 500));
    EXPECT_EQ(fresh->edtext(2), "");
}

TEST_F(ReportWindow, OneFileIsAttachedByBrowsingOrDroppingAndRemovedByTheButton)
{
    phpReportSender *w = open();
    const int browseWidth = w->fileButton->width();
    const QString small = file("notes.txt", QByteArray(1023, 'n'));
    chooser.queue(small);
    QTest::mouseClick(w->fileButton, Qt::LeftButton);
    EXPECT_EQ(w->attachments(), QStringList{small});
    EXPECT_EQ(w->fileName->text(), "\"notes.txt\" (1,023 bytes)");
    EXPECT_EQ(w->fileButton->text(), "Remove");
    EXPECT_EQ(w->fileButton->width(), browseWidth);
    shoot(w, "attached");

    // A drop replaces the file; the button then removes it without asking.
    w->fileName_DropObject(file("other.png", QByteArray(2048, 'p')));
    EXPECT_EQ(w->fileName->text(), "\"other.png\" (2 KB)");
    QTest::mouseClick(w->fileButton, Qt::LeftButton);
    EXPECT_TRUE(w->attachments().isEmpty());
    EXPECT_EQ(w->fileName->text(), "No File Attached");
    EXPECT_EQ(w->fileButton->text(), "Browse...");

    // Cancelled, missing and too large: nothing attached; only the last says why.
    chooser.queue("");
    chooser.queue(home.file("gone.txt"));
    const QString big = home.file("big.bin");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(phpReportSender::kAttachmentLimit + 1));
    }
    chooser.queue(big);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(w->fileButton, Qt::LeftButton);
    EXPECT_TRUE(w->attachments().isEmpty());
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Unable to attach the file \"big.bin\" because it is larger than 10.0 MB.");
}

TEST_F(ReportWindow, FeedbackWithAFileArrivesAsAMessageThatMailReadersParse)
{
    phpReportSender *w = open();
    w->FeedbackMode();
    QByteArray original;
    for (int i = 0; i < 5000; ++i)
        original.append(char(i * 7 % 256));
    const QString name = QString::fromUtf8("Grüße \"3\".png");
    w->addAttachment(file(name, original));
    w->edtextAt(1)->setText("Line one\nLine two with --TOBIN-VESSLER-ERROR-REPORTER-2- inside");
    w->edtextAt(2)->setText(QString::fromUtf8("Zoë Example"));
    w->edtextAt(3)->setText("zoe@example.com");
    UserContact::setEMailAddress({});
    QTest::mouseClick(w->sendButton, Qt::LeftButton);
    EXPECT_EQ(UserContact::eMailAddress(), "zoe@example.com");
    ASSERT_TRUE(w->nrsp);
    EXPECT_EQ(sheetTitle(w), "Sending Your Feedback...");
    EXPECT_EQ(sheetMessage(w), "Connecting to Brightfen...\r");
    EXPECT_EQ(w->nrsp->windowTitle(), "Glimmerlay");
    EXPECT_TRUE(w->nrsp->wheel->isVisible());
    shoot(w, "sheet-connecting");

    ASSERT_TRUE(waitFor([&] { return w->Status == 2; }));
    EXPECT_EQ(sheetTitle(w), "Your Feedback has been sucessfully sent.");
    EXPECT_EQ(sheetMessage(w), "");
    EXPECT_FALSE(w->nrsp->wheel->isVisible());
    EXPECT_EQ(w->nrsp->Button->text(), "Close");
    EXPECT_TRUE(w->nrsp->Button->isDefault());
    shoot(w, "sheet-sent");

    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(server.requests[0].head.startsWith("POST /support/report.php HTTP/1.1"));
    EXPECT_TRUE(server.requests[0].head.toLower().contains("content-type: application/x-www-form-urlencoded"));
    const auto form = formFields(server.requests[0].body);
    EXPECT_EQ(form.keys(), (QStringList{"ApplicationID", "headers", "message", "subject"}));
    EXPECT_TRUE(form["subject"].startsWith("Glimmerlay Feedback [id:"));
    EXPECT_EQ(form["ApplicationID"], "Glimmerlay");
    EXPECT_TRUE(form["headers"].contains("MIERTTYPE: feedback\r\n"));
    EXPECT_TRUE(form["headers"].contains("applicationVer: 3.0.2.7\r\n"));
    EXPECT_TRUE(form["headers"].contains("GeneratorID: " + w->GeneratorID + "\r\n"));

    // The sender's details were kept for the next window.
    const PrefsDictionary prefs = ReportPrefs::LoadPrefs("TobinVessler", "ErrorReporter");
    EXPECT_EQ(prefs.value("UsereMail").toString(), "zoe@example.com");
    EXPECT_EQ(prefs.value("GeneratorID").toString(), w->GeneratorID);
    EXPECT_EQ(prefs.value("Width").toInt(), 500);

    if (!haveTool("python3")) {
        GTEST_SKIP() << "python3 is not installed";
    }
    const QString message = home.file("message.eml");
    writeFileBytes(message, (form["headers"] + "\r\n" + form["message"]).toUtf8());
    const QString script = file("parse.py",
                                "import sys, email, email.policy\n"
                                "msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.default)\n"
                                "assert msg.is_multipart(), 'not multipart'\n"
                                "parts = list(msg.iter_parts())\n"
                                "assert len(parts) == 2, len(parts)\n"
                                "open(sys.argv[2], 'w', encoding='utf-8').write(parts[0].get_content())\n"
                                "open(sys.argv[3], 'wb').write(parts[1].get_content())\n"
                                "sys.stdout.buffer.write('\\n'.join([parts[1].get_filename(), parts[1].get_content_type(),\n"
                                "    str(msg['From'])]).encode('utf-8'))\n");
    QProcess python;
    python.start("python3", {script, message, home.file("text.out"), home.file("file.out")});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out[0], name);
    EXPECT_EQ(out[1], "image/x-png");
    EXPECT_EQ(out[2], QString::fromUtf8("Zoë Example <zoe@example.com>"));
    EXPECT_EQ(readFileBytes(home.file("file.out")), original);
    EXPECT_TRUE(QString::fromUtf8(readFileBytes(home.file("text.out"))).contains("Line two with --TOBIN-VESSLER-ERROR-REPORTER-2- inside"));

    // Close shuts the sheet and the window.
    QPointer<phpReportSender> guard(w);
    QTest::keyClick(w->nrsp, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }));
}

TEST_F(ReportWindow, ARefusedReplyIsShownAndASecondSendStartsAfresh)
{
    phpReportSender *w = open();
    server.status = 500;
    server.body = "SENT but broken";
    fillAndSend(w);
    ASSERT_TRUE(waitFor([&] { return sheetTitle(w) == "An Unexpected Error Occurred"; }));
    EXPECT_EQ(sheetMessage(w), "Error: 500 occurred, please try again. SENT but broken");
    EXPECT_EQ(w->Status, 0);
    EXPECT_EQ(w->nrsp->Button->text(), "Cancel");
    EXPECT_FALSE(w->nrsp->wheel->isVisible());
    shoot(w, "sheet-refused");

    // Cancel leaves the window with what the user typed.
    QPointer<reportSenderProgress> first = w->nrsp;
    QTest::keyClick(first, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->edtext(1), "The batch stopped at the third picture.");

    const struct {
        int status;
        const char *body;
        bool accepted;
    } replies[] = {
        {200, "SENT\r\n", false}, {200, " SENT", false}, {200, "SENTX", false}, {302, "SENT ok", false},
        {200, "", false},         {200, "sent thanks", true},
    };
    for (const auto &r : replies) {
        server.status = r.status;
        server.body = r.body;
        const int before = server.requests.size();
        if (w->nrsp)
            QTest::mouseClick(w->nrsp->Button, Qt::LeftButton);
        QTest::mouseClick(w->sendButton, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return server.requests.size() > before && !w->nrsp->wheel->isVisible(); })) << r.body;
        EXPECT_EQ(w->Status, r.accepted ? 2 : 0) << r.body;
        if (!r.accepted) {
            EXPECT_EQ(sheetMessage(w), QString("Error: %1 occurred, please try again. %2").arg(r.status).arg(r.body)) << r.body;
        }
    }
    // Every send drew its own id and carried the same installation identifier.
    const auto a = formFields(server.requests[0].body), b = formFields(server.requests.last().body);
    EXPECT_NE(a["subject"], b["subject"]);
    EXPECT_EQ(a["headers"], b["headers"]);
    EXPECT_EQ(a["subject"].left(26), "Glimmerlay Error Report [i");
}

TEST_F(ReportWindow, FailuresOfTheConnectionAreShown)
{
    const struct {
        const char *name;
        LocalHttpServer::Mode mode;
        QString address;
        const char *message;
        bool reachesServer;
    } cases[] = {
        {"closed", LocalHttpServer::Mode::Close, QString(), "Error: 102 occurred, please try again.", true},
        {"timeout", LocalHttpServer::Mode::Silent, QString(), "Error: 104 occurred, please try again.", true},
        {"plain-http", LocalHttpServer::Mode::Reply, "http://example.com/report.php",
         "Error: 301 occurred, please try again. The support server address must be an https address.", false},
        {"connection-refused", LocalHttpServer::Mode::Reply, "http://127.0.0.1:1/report.php", "Error: 101 occurred, please try again.", false},
    };
    for (const auto &c : cases) {
        const int before = server.connections;
        phpReportSender *w = open();
        server.mode = c.mode;
        if (!c.address.isEmpty())
            w->phpFormURL = c.address;
        w->Mailer->timeoutMs = 500;
        fillAndSend(w);
        ASSERT_TRUE(waitFor([&] { return sheetTitle(w) == "An Unexpected Error Occurred"; })) << c.name;
        EXPECT_EQ(sheetMessage(w), c.message) << c.name;
        EXPECT_FALSE(w->nrsp->wheel->isVisible());
        EXPECT_EQ(server.connections > before, c.reachesServer) << c.name;
        shoot(w, (QByteArray("sheet-") + c.name).constData());
        w->close();
    }
}

TEST_F(ReportWindow, CancelStopsASendThatIsWaiting)
{
    phpReportSender *w = open();
    server.mode = LocalHttpServer::Mode::Silent;
    fillAndSend(w);
    ASSERT_TRUE(waitFor([&] { return sheetMessage(w) == "Waiting for confirmation..."; }));
    EXPECT_EQ(w->Status, 1);
    shoot(w, "sheet-waiting");
    QPointer<reportSenderProgress> sheet = w->nrsp;
    QTest::mouseClick(sheet->Button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return sheet.isNull() && server.closedByClient == 1; }));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ReportWindow, WithoutAnAddressTheUserIsAskedFirst)
{
    phpReportSender *w = open();
    w->edtextAt(2)->setText("Ann");
    w->edtextAt(3)->setText("  ");
    dialogs.press(DialogButton::Cancel);
    QTest::mouseClick(w->sendButton, Qt::LeftButton);
    ASSERT_EQ(dialogs.count(), 1);
    const MessageDialogRequest alert = dialogs.last();
    EXPECT_EQ(alert.title, "Glimmerlay");
    EXPECT_EQ(alert.message, "There is no return e-mail address specified");
    EXPECT_EQ(alert.explanation,
              "There is no return e-mail specified, you can still send the report e-mail but Brightfen will not be able to "
              "respond to your feedback, question or support request. Click \"Send to Brightfen...\" to send without a "
              "return e-mail address or click \"Cancel\" to specifiy a return e-mail address.");
    EXPECT_EQ(ScriptedDialogs::visibleCaptions(alert), (QStringList{"Send to Brightfen...", "Cancel"}));
    EXPECT_TRUE(w->nrsp.isNull());
    EXPECT_FALSE(QFile::exists(ReportPrefs::filePath("TobinVessler", "ErrorReporter")));

    dialogs.press(DialogButton::Action);
    QTest::mouseClick(w->sendButton, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return w->Status == 2; }));
    EXPECT_TRUE(formFields(server.requests[0].body)["headers"].startsWith("From: Ann <  >\r\n"));
}

TEST_F(ReportWindow, AFileThatCannotBeReadAtSendTimeStopsTheSend)
{
    phpReportSender *w = open();
    const QString path = file("crash.log", "log");
    w->addAttachment(path);
    QFile::remove(path);
    fillAndSend(w);
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.last().message, "Unable to attach the file \"crash.log\" because I am unable to read the contents.");
    EXPECT_TRUE(w->nrsp.isNull());
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(QFile::exists(ReportPrefs::filePath("TobinVessler", "ErrorReporter")));
}

TEST_F(ReportWindow, TextsComeFromTheWindowsOwnKeys)
{
    EXPECT_EQ(phpReportSender::noeMailMessage().size(), 290);
    EXPECT_EQ(phpReportSender::progressConnecting(), "Connecting to <publisher>...\r");
    EXPECT_EQ(sttext::NameCaption(), "Name:");
    EXPECT_EQ(::Mailer::progressConnected(), "Connected to <publisher>...");
    LocalizedTable::install({{"phpReportSender.sttext.NameCaption", "Nom (copy):"}, {"phpReportSender.NameCaption", "Nom :"}});
    phpReportSender *w = open(false);
    EXPECT_EQ(w->sttextAt(2)->text(), "Nom :");
    EXPECT_EQ(sttext::NameCaption(), "Nom (copy):");
    LocalizedTable::clear();
}
