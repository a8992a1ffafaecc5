// The report window's send: composing the message, the form post, and
// following it on the progress sheet.
#include "reports/phpReportSender.h"

#include "core/ErrorReporter.h"
#include "core/UserContact.h"
#include "platform/Dialogs.h"
#include "reports/ReportMessage.h"
#include "reports/ReportPrefs.h"
#include "reports/reportSenderProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// What the sheet's one-line status shows of a server's reply.
constexpr qsizetype kShownReplyLength = 500;

QString replaced(QString text, const QString &placeholder, const QString &value, bool firstOnly)
{
    // With firstOnly, only the first case-insensitive match is replaced. Otherwise every match is,
    // for example "<ID>" with 404 turns errorMessage into "Error: 404 occurred, please try again."
    const qsizetype at = text.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (firstOnly)
        return at < 0 ? text : text.replace(at, placeholder.size(), value);
    qsizetype from = 0, found;
    while ((found = text.indexOf(placeholder, from, Qt::CaseInsensitive)) >= 0) {
        text.replace(found, placeholder.size(), value);
        // The search resumes after the inserted value, so a value containing the placeholder is
        // not replaced again.
        from = found + value.size();
    }
    return text;
}

} // namespace

void phpReportSender::log(const QString &text) const
{
    ErrorReporter::LogItem(text, false);
}

// Attachments must not be empty. The file may have changed since it was chosen, so opening and
// size are checked again.
bool phpReportSender::readAttachment(QByteArray *bytes)
{
    const QFileInfo info(Attachments.first());
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        tellAttachmentProblem(info.fileName(), QStringLiteral("I am unable to read the contents."));
        return false;
    }
    if (file.size() > kAttachmentLimit) {
        tellAttachmentProblem(info.fileName(), QStringLiteral("it is larger than %1.").arg(ReportMessage::fileSize(double(kAttachmentLimit))));
        return false;
    }
    *bytes = file.read(kAttachmentLimit + 1);
    if (file.error() != QFileDevice::NoError || bytes->size() > kAttachmentLimit) {
        tellAttachmentProblem(info.fileName(), QStringLiteral("I am unable to read the contents."));
        return false;
    }
    return true;
}

void phpReportSender::sendButton_Action()
{
    ErrorReportServices &services = ErrorReportServices::current();
    // Without a machine-information service, a default MachineInformation supplies the system
    // info.
    std::unique_ptr<MachineInformation> machine =
        services.machineInformation ? services.machineInformation() : std::make_unique<MachineInformation>();

    // A report without a return address is sent only when the user says so.
    if (edtextAt(3)->Text().trimmed().isEmpty()) {
        MessageDialogRequest alert;
        alert.title = AppName;
        alert.message = noeMailTitle();
        // Both captions replace only their first placeholder, and then every "<publisher>" is
        // filled.
        QString explanation = replaced(noeMailMessage(), QStringLiteral("<sendCaption>"), SendCaption(), true);
        explanation = replaced(explanation, QStringLiteral("<cancelCaption>"), CancelCaption(), true);
        alert.explanation = replaced(explanation, QStringLiteral("<publisher>"), Publisher, false);
        alert.icon = 1;
        alert.actionCaption = publisherFilled(SendCaption(), true);
        alert.cancelCaption = CancelCaption();
        alert.parentWindow = this;
        // Cancel puts the cursor in the e-mail field so the user can add an address.
        if (Dialogs::showMessage(alert).button == DialogButton::Cancel) {
            edtextAt(3)->setFocus();
            return;
        }
    }

    // The attached file is read before anything is composed, saved or sent, so
    // one that cannot be read stops the send with a message.
    QByteArray fileBytes;
    if (!Attachments.isEmpty() && !readAttachment(&fileBytes))
        return;

    const ReportVersion version = ErrorReporter::Version();
    ReportFields fields;
    fields.AppName = AppName;
    fields.applicationID = applicationID;
    fields.GeneratorID = GeneratorID;
    fields.MIERTERRORHASH = MIERTERRORHASH;
    fields.systemInfo = machine->UserAgentSystemInfo();
    fields.feedback = IntFeedBackMode;
    fields.major = version.major;
    fields.minor = version.minor;
    fields.bug = version.bug;
    fields.nonRelease = version.nonRelease;
    fields.problemText = edtext(0);
    fields.userInformation = UserInformation;
    fields.description = edtext(1);
    fields.name = edtext(2);
    fields.address = edtext(3);

    // The body text is built once and is used both plainly and inside the multipart body.
    const QString bodyText = ReportMessage::BodyText(fields);
    QString headers;
    QByteArray body;
    if (!Attachments.isEmpty()) {
        // The boundary is derived from the body text, and the file goes after it with a type taken
        // from its name.
        const QString boundary = ReportMessage::Boundary(bodyText);
        headers = ReportMessage::HeaderBlock(fields, boundary);
        const QString name = QFileInfo(Attachments.first()).fileName();
        body = ReportMessage::MultipartBody(bodyText, boundary, {name, ReportMessage::internetFileType(name), fileBytes});
    } else {
        headers = ReportMessage::HeaderBlock(fields);
        // Without a file, the body is the UTF-8 text alone and the headers carry no boundary.
        body = bodyText.toUtf8();
    }
    // A fresh UniqueID goes into each send's subject, unlike GeneratorID, which persists.
    const QString subject = ReportMessage::Subject(AppName, IntFeedBackMode, ReportMessage::UniqueID());
    Mailer->SetFormData(ReportMessage::FormData(subject, body, headers, applicationID));

    // The preferences are saved at every send, before the post, so they are kept even if the send
    // fails. Divider is the window-coordinate top that Event_Open restores.
    PrefsDictionary prefs;
    prefs.set(QStringLiteral("UserName"), edtext(2));
    prefs.set(QStringLiteral("UsereMail"), edtext(3));
    UserContact::setEMailAddress(edtext(3));
    prefs.set(QStringLiteral("Width"), width());
    prefs.set(QStringLiteral("height"), height());
    prefs.set(QStringLiteral("GeneratorID"), GeneratorID);
    prefs.set(QStringLiteral("Divider"), topOf(Divider));
    QString error;
    // A failed save is logged and shown, but the send still goes ahead.
    if (!ReportPrefs::SavePrefs(prefs, QLatin1String(kPrefsFolder), QLatin1String(kPrefsName), &error)) {
        log(QStringLiteral("ReportSender: ") + error);
        MessageDialogRequest box;
        box.message = ReportPrefs::SaveErrorMessage(QLatin1String(kPrefsName));
        box.parentWindow = this;
        Dialogs::showMessage(box);
    }

    // Each send starts from a clean state.
    if (nrsp)
        nrsp->close();
    Status = 0;
    m_replied = false;
    // nrsp is a QPointer and reads null once the sheet is deleted, so every handler below checks
    // it first.
    nrsp = new reportSenderProgress(this);
    nrsp->setWindowTitle(AppName);
    nrsp->mTitle->setText(IntFeedBackMode ? feedbackSending() : reportSending());
    nrsp->message->setText(publisherFilled(progressConnecting(), false));
    nrsp->wheel->setVisible(true);
    nrsp->parent = this;
    nrsp->fitTexts();
    nrsp->open();

    // The reply arrives through Mailer_Connected, Mailer_SendProgress, Mailer_PageReceived and
    // Mailer_Error.
    Mailer->Post(phpFormURL);
}

void phpReportSender::Mailer_Connected()
{
    if (nrsp) {
        nrsp->message->setText(publisherFilled(progressConnected(), false));
        nrsp->fitTexts();
    }
    // Status is 1 once connected, 2 after an accepted reply, and 0 before a send and after a
    // refused one.
    Status = 1;
    log(QStringLiteral("ReportSender: Connected to ") + Mailer->Address());
}

bool phpReportSender::Mailer_SendProgress(qint64 sent, qint64 left)
{
    if (nrsp) {
        // Nothing left to send means the data is out and the server's answer is awaited. Until
        // then, the sending text shows percentText of sent and left.
        if (left == 0)
            nrsp->message->setText(progressWaitingConfirmation());
        else
            nrsp->message->setText((IntFeedBackMode ? feedbackSending() : reportSending()) + QStringLiteral(" (")
                                   + ReportMessage::percentText(sent, left) + QLatin1Char(')'));
        nrsp->fitTexts();
    }
    return false;
}

void phpReportSender::Mailer_PageReceived(const QString &, int status, const QList<QPair<QByteArray, QByteArray>> &,
                                          const QString &body)
{
    // Set before anything else, so a socket error that follows this reply is only logged.
    m_replied = true;
    if (nrsp)
        nrsp->wheel->setVisible(false);
    log(body);
    // Taken only with status 200 and "SENT" as the reply's first word.
    const qsizetype space = body.indexOf(QLatin1Char(' '));
    // For "SENT 1234" the first word is "SENT". A reply without a space is taken whole.
    const QString firstWord = space < 0 ? body : body.left(space);
    const bool accepted = status == 200 && firstWord.compare(QLatin1String("SENT"), Qt::CaseInsensitive) == 0;
    if (accepted) {
        if (nrsp)
            nrsp->mTitle->setText(IntFeedBackMode ? FeedbackSent() : reportSent());
        // The connection is dropped after an accepted reply, and the sheet's button becomes Close.
        Mailer->Disconnect();
        if (nrsp) {
            nrsp->Button->setText(CloseCaption());
            nrsp->Button->setDefault(true);
            nrsp->message->clear();
            nrsp->fitTexts();
            nrsp->closeParent = true;
        }
        Status = 2;
    } else {
        // The status fills "<ID>", and the first 500 characters of the reply follow, so a long
        // server page does not flood the sheet.
        setSheetError(replaced(errorMessage(), QStringLiteral("<ID>"), QString::number(status), false) + QLatin1Char(' ')
                      + body.left(kShownReplyLength));
        Status = 0;
    }
    log(QStringLiteral("ReportSender: Finished ") + QString::number(status) + QLatin1Char(' ') + QLatin1Char('"') + body
        + QLatin1Char('"'));
}

void phpReportSender::Mailer_Error(int code)
{
    // A failure at any step before the server's answer is shown; after it, only logged.
    if (!m_replied) {
        QString text = replaced(errorMessage(), QStringLiteral("<ID>"), QString::number(code), false);
        // Only for kInsecureAddress is the Mailer's own error text added to what the user sees.
        if (code == ::Mailer::kInsecureAddress)
            text += QLatin1Char(' ') + Mailer->lastErrorText();
        setSheetError(text);
        if (nrsp)
            nrsp->wheel->setVisible(false);
    }
    log(QStringLiteral("ReportSender: Error ") + QString::number(code));
    // The Mailer's error text is logged whenever there is one, whether or not it was shown.
    if (!Mailer->lastErrorText().isEmpty())
        log(QStringLiteral("ReportSender: ") + Mailer->lastErrorText());
}

void phpReportSender::setSheetError(const QString &text)
{
    // Without a sheet, an error is only logged by the caller.
    if (!nrsp)
        return;
    nrsp->mTitle->setText(errorTitle());
    nrsp->message->setText(text);
    nrsp->wheel->setVisible(false);
    nrsp->fitTexts();
}
