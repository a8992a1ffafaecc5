#pragma once

#include "core/ErrorReportServices.h"
#include "reports/Mailer.h"
#include "reports/ReportControls.h"
#include "reports/ReportTexts.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>

class QPushButton;
class reportSenderProgress;

// The window in which the user sends an error report or feedback to the support
// server: the problem and system information, a description, name and e-mail
// address, one attached file, and the send button. Built hidden; it disposes of
// itself when closed.
class phpReportSender : public QDialog, public ReportSender {
    Q_OBJECT
public:
    GLM_REPORT_PUBLIC_TEXTS(GLM_REPORT_TEXT_DECLARE)
    GLM_REPORT_LATE_TEXTS(GLM_REPORT_TEXT_DECLARE)

    // The largest file a report carries: it is read whole and sent in the form.
    static constexpr qint64 kAttachmentLimit = 10 * 1024 * 1024;
    static constexpr const char *kPrefsFolder = "TobinVessler";
    static constexpr const char *kPrefsName = "ErrorReporter";

    phpReportSender();
    ~phpReportSender() override;

    // Hands the e-mail address the last send stored to the application core.
    static void LoadUsereMail();

    int Status = 0;
    QString UserInformation;
    QString GeneratorID;
    QPointer<reportSenderProgress> nrsp;
    int dragX = 0;
    int dragY = 0;

    // Controls.
    QWidget *Rectangle1 = nullptr;
    QPushButton *sendButton = nullptr;
    QPushButton *fileButton = nullptr;
    FileDropLabel *fileName = nullptr;
    DividerCanvas *Divider = nullptr;
    ::Mailer *Mailer = nullptr;
    ::Timer1 *Timer1 = nullptr;
    ::sttext *sttextAt(int index) const;
    ::edtext *edtextAt(int index) const;

    // ReportSender
    void setEdtext(int index, const QString &text) override;
    QString edtext(int index) const override;
    void addAttachment(const QString &path) override;
    void FeedbackMode() override;
    void Show() override;
    void ShowModal() override;
    void Close() override;

    bool feedbackMode() const { return IntFeedBackMode; }
    QStringList attachments() const { return Attachments; }

    void sendButton_Action();
    void fileButton_Action();
    void fileName_DropObject(const QString &path);
    void Mailer_Connected();
    void Mailer_PageReceived(const QString &url, int status, const QList<QPair<QByteArray, QByteArray>> &headers,
                             const QString &body);
    bool Mailer_SendProgress(qint64 sent, qint64 left);
    void Mailer_Error(int code);

    void setDivider(int y);
    void sortInterface();
    void sortButtonWidths();
    // The window-coordinate rectangle a control is laid out at (heights may reach 0).
    QRect controlRect(QWidget *control) const;

protected:
    QString escapeCharacter(const QString &text) const;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    GLM_REPORT_PRIVATE_TEXTS(GLM_REPORT_TEXT_DECLARE)

    struct Placed {
        QWidget *widget;
        QRect rect;        // in window coordinates
        int locks;
    };

    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Activate();
    Placed &placed(QWidget *control);
    int topOf(QWidget *control) const { return controlRect(control).top(); }
    int heightOf(QWidget *control) const { return controlRect(control).height(); }
    void setRect(QWidget *control, const QRect &rect);
    void followSize();
    QString publisherFilled(const QString &text, bool firstOnly) const;
    void setSheetError(const QString &text);
    void log(const QString &text) const;
    bool readAttachment(QByteArray *bytes);
    void tellAttachmentProblem(const QString &name, const QString &reason);

    bool IntFeedBackMode = false;
    QStringList Attachments;
    int dividerTempY = 0;
    // Whether the server has answered the current send: later socket news is only logged.
    bool m_replied = false;
    QList<Placed> m_controls;
    QSize m_laidOutSize;
    QList<::sttext *> m_sttext;
    QList<::edtext *> m_edtext;
};
