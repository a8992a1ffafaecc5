// The report window: its record, controls, layout, divider, feedback mode and attachments.
#include "reports/phpReportSender.h"

#include "core/Localized.h"
#include "core/UserContact.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "reports/ReportMessage.h"
#include "reports/ReportPrefs.h"
#include "reports/reportSenderProgress.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

// Each text becomes a static method that passes "phpReportSender.<name>" and its English text to
// Localized, so the window's texts sit under the window's own class name and not under a control's
// kTextPrefix.
#define GLM_REPORT_TEXT_DEFINE(Name, English) \
    QString phpReportSender::Name() { return Localized("phpReportSender." #Name, QStringLiteral(English)); }
GLM_REPORT_PUBLIC_TEXTS(GLM_REPORT_TEXT_DEFINE)
GLM_REPORT_LATE_TEXTS(GLM_REPORT_TEXT_DEFINE)
GLM_REPORT_PRIVATE_TEXTS(GLM_REPORT_TEXT_DEFINE)
#undef GLM_REPORT_TEXT_DEFINE

namespace {

// Bit flags that are combined in ControlRow::locks. In followSize, a control locked both left and
// right stretches with the width, and one locked right only moves with it. Top and bottom work the
// same way for the height.
enum Lock { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

// Picks which widget CreateControls builds for a row, and which member or array slot it is stored
// in.
enum class Kind { Canvas, Label, LineField, AreaField, Button, FileLabel, Divider };

struct ControlRow {
    const char *name;
    Kind kind;
    int index;       // array index of sttext and edtext members
    int left, top, width, height;
    // An OR of Lock bits. For example, kRight | kBottom keeps a control at a fixed distance from
    // the window's lower right corner.
    int locks;
    // True makes the control a child of Rectangle1, so the Rectangle1 row has to come before every
    // row that sets this.
    bool inRectangle;
};

// The window's controls in the order they are made; positions in window coordinates.
constexpr ControlRow kControls[] = {
    {"Rectangle1", Kind::Canvas, -1, 0, 380, 500, 120, kLeft | kRight | kBottom, false},
    {"sttext", Kind::Label, 2, 20, 394, 50, 20, kBottom, true},
    {"edtext", Kind::LineField, 2, 82, 394, 165, 22, kBottom, true},
    {"sttext", Kind::Label, 3, 259, 394, 50, 20, kBottom, true},
    {"edtext", Kind::LineField, 3, 321, 393, 165, 22, kBottom, true},
    {"sendButton", Kind::Button, -1, 396, 460, 90, 20, kRight | kBottom, true},
    {"fileButton", Kind::Button, -1, 82, 426, 90, 20, kBottom, true},
    {"sttext", Kind::Label, 5, 20, 426, 50, 20, kBottom, true},
    {"fileName", Kind::FileLabel, -1, 184, 426, 302, 20, kBottom, true},
    {"edtext", Kind::AreaField, 1, 20, 46, 460, 139, kLeft | kTop | kRight | kBottom, false},
    {"edtext", Kind::AreaField, 0, 20, 220, 460, 148, kLeft | kRight | kBottom, false},
    {"sttext", Kind::Label, 0, 20, 197, 460, 20, kLeft | kRight | kBottom, false},
    {"sttext", Kind::Label, 1, 20, 14, 460, 20, kLeft | kRight, false},
    {"Divider", Kind::Divider, -1, 20, 184, 460, 10, kLeft | kRight | kBottom, false},
};

// The window size the rows' positions are drawn for. Layout resizes to it, and followSize measures
// every later change from it.
constexpr QSize kDesignSize(500, 500);

} // namespace

phpReportSender::phpReportSender()
{
    // Layout runs before the controls exist, so its resize cannot move them. Event_Open reads into
    // the fields and moves the divider, so it must come after CreateControls.
    Layout();
    CreateControls();
    AddMenuHandlers();
    Event_Open();
}

phpReportSender::~phpReportSender() = default;

void phpReportSender::Layout()
{
    setObjectName(QStringLiteral("phpReportSender"));
    setWindowTitle(reportTitle());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The dialog deletes itself when closed, so nothing may keep a plain pointer to it past
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The minimum height is 200 below the design height. At 300 high, bottom-locked controls move
    // up by 200, and the description field (139 high, locked top and bottom) reaches -61, which
    // setRect shows as 0.
    setMinimumSize(500, 300);
    setMaximumSize(1024, 32000);
    resize(kDesignSize);
}

void phpReportSender::CreateControls()
{
    // Six label slots and four field slots, filled by index. No row uses label index 4, so
    // sttextAt(4) stays null.
    m_sttext.fill(nullptr, 6);
    m_edtext.fill(nullptr, 4);
    for (const ControlRow &row : kControls) {
        // Rectangle1 is still null while its own row is built, and that row is not inRectangle, so
        // its parent is the window.
        QWidget *parent = row.inRectangle ? Rectangle1 : static_cast<QWidget *>(this);
        QWidget *w = nullptr;
        switch (row.kind) {
        case Kind::Canvas:
            w = Rectangle1 = new QWidget(parent);
            Rectangle1->setObjectName(QLatin1String(row.name));
            break;
        case Kind::Label: {
            auto *label = new ::sttext(row.index, parent);
            // Labels 2, 3 and 5 are the captions to the left of the name, e-mail and file
            // controls, so they sit right-aligned against them. Labels 0 and 1 are section
            // headings.
            label->setAlignment((row.index >= 2 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            m_sttext[row.index] = label;
            w = label;
            break;
        }
        case Kind::LineField:
        case Kind::AreaField: {
            // The second argument tells the field whether it is a multi-line area or a one-line
            // field.
            auto *field = new ::edtext(row.index, row.kind == Kind::AreaField, parent);
            m_edtext[row.index] = field;
            w = field;
            break;
        }
        case Kind::Button: {
            auto *button = new QPushButton(parent);
            button->setObjectName(QLatin1String(row.name));
            (row.name == QLatin1String("sendButton") ? sendButton : fileButton) = button;
            w = button;
            break;
        }
        case Kind::FileLabel:
            w = fileName = new FileDropLabel(parent);
            break;
        case Kind::Divider:
            w = Divider = new DividerCanvas(parent);
            break;
        }
        // The rectangle must be recorded before setRect, because setRect looks the control up in
        // m_controls.
        m_controls.append({w, QRect(row.left, row.top, row.width, row.height), row.locks});
        setRect(w, m_controls.last().rect);
    }
    // The controls now sit where the design size puts them, so the next followSize measures its
    // deltas from 500 by 500.
    m_laidOutSize = kDesignSize;

    sttextAt(2)->setText(NameCaption());
    sttextAt(3)->setText(eMailCaption());
    sttextAt(5)->setText(FileCaption());
    sttextAt(0)->setText(reportProblemAndSystemInformation());
    sttextAt(1)->setText(reportPleaseDescribeWhatYouWereDoing());
    sendButton->setText(SendCaption());
    // Return triggers the send button, and the file button never takes that role.
    sendButton->setDefault(true);
    fileButton->setText(FileBrowse());
    fileButton->setAutoDefault(false);
    fileName->setText(FileNoFileSelected());
    fileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ::edtext *info = edtextAt(0);
    // The problem and system information is shown as read-only text in the system fixed-width font
    // at 10 points.
    info->setReadOnly(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    info->editor()->setFont(mono);
    info->editor()->setAttribute(Qt::WA_MacShowFocusRect, false);

    // The keyboard goes name, e-mail, send, file, description, information.
    QWidget::setTabOrder(edtextAt(2), edtextAt(3));
    QWidget::setTabOrder(edtextAt(3), sendButton);
    QWidget::setTabOrder(sendButton, fileButton);
    QWidget::setTabOrder(fileButton, edtextAt(1));
    QWidget::setTabOrder(edtextAt(1), edtextAt(0));

    // Both are children of the window and are deleted with it.
    Mailer = new ::Mailer(this);
    Timer1 = new ::Timer1(this);

    connect(sendButton, &QPushButton::clicked, this, &phpReportSender::sendButton_Action);
    connect(fileButton, &QPushButton::clicked, this, &phpReportSender::fileButton_Action);
    fileName->DropObject = [this](const QString &path) { fileName_DropObject(path); };
    // The press point is kept in dragX and dragY. The drag itself passes only a window y, which
    // setDivider clamps.
    Divider->MouseDown = [this](int x, int y) {
        dragX = x;
        dragY = y;
    };
    Divider->MouseDrag = [this](int windowY) { setDivider(windowY); };
    connect(Mailer, &::Mailer::Connected, this, &phpReportSender::Mailer_Connected);
    connect(Mailer, &::Mailer::SendProgress, this, &phpReportSender::Mailer_SendProgress);
    connect(Mailer, &::Mailer::PageReceived, this, &phpReportSender::Mailer_PageReceived);
    connect(Mailer, &::Mailer::Error, this, &phpReportSender::Mailer_Error);
}

void phpReportSender::AddMenuHandlers()
{
    // The platform's Close shortcut closes the window. Because of WA_DeleteOnClose, closing also
    // deletes it.
    auto *close = new QAction(this);
    close->setObjectName(QStringLiteral("FileClose"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, [this] { this->close(); });
    addAction(close);
}

// ------------------------------------------------------------ control geometry

sttext *phpReportSender::sttextAt(int index) const
{
    // Null for an index outside the array, and for a slot no row filled.
    return index >= 0 && index < m_sttext.size() ? m_sttext[index] : nullptr;
}

edtext *phpReportSender::edtextAt(int index) const
{
    return index >= 0 && index < m_edtext.size() ? m_edtext[index] : nullptr;
}

// Linear search through the recorded controls. The control must already be in m_controls, because
// there is no result for an unknown widget.
phpReportSender::Placed &phpReportSender::placed(QWidget *control)
{
    for (Placed &p : m_controls)
        if (p.widget == control)
            return p;
    Q_UNREACHABLE();
}

// Unlike placed, this returns an empty rectangle for a control that was never recorded.
QRect phpReportSender::controlRect(QWidget *control) const
{
    for (const Placed &p : m_controls)
        if (p.widget == control)
            return p.rect;
    return QRect();
}

void phpReportSender::setRect(QWidget *control, const QRect &rect)
{
    // The stored rectangle is updated first, so controlRect, topOf and heightOf see the new place
    // at once.
    placed(control).rect = rect;
    // Controls inside Rectangle1 sit in its coordinates; a height below 0 shows as 0.
    const QPoint origin = control->parentWidget() == Rectangle1 && control != Rectangle1 ? controlRect(Rectangle1).topLeft() : QPoint();
    // For example, Rectangle1 at window (0, 380) puts sendButton, which is at window (396, 460),
    // at (396, 80) inside Rectangle1.
    control->setGeometry(rect.left() - origin.x(), rect.top() - origin.y(), std::max(0, rect.width()), std::max(0, rect.height()));
}

void phpReportSender::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // followSize moves the controls by the size change, then sortInterface splits the new width
    // between the name and e-mail fields.
    followSize();
    sortInterface();
}

void phpReportSender::followSize()
{
    // A hidden window takes its new size at once but hears of it only when shown,
    // so the controls follow the size they were last laid out for.
    if (m_controls.isEmpty() || m_laidOutSize == size())
        return;
    // Deltas against the last laid-out size, applied to each stored rectangle, so resizes add up.
    // Widening 500 to 700 gives dw 200: Rectangle1 becomes 700 wide and sendButton (right-locked)
    // moves from 396 to 596.
    const int dw = width() - m_laidOutSize.width();
    const int dh = height() - m_laidOutSize.height();
    // Updated before the loop, so a second call for the same size does nothing.
    m_laidOutSize = size();
    // Rectangle1 first: its children are placed in its coordinates.
    for (Placed &p : m_controls) {
        QRect r = p.rect;
        // A control with neither left and right lock nor right lock keeps its x and width, and the
        // same holds for y and height.
        if ((p.locks & kLeft) && (p.locks & kRight))
            r.setWidth(r.width() + dw);
        else if (p.locks & kRight)
            r.translate(dw, 0);
        if ((p.locks & kTop) && (p.locks & kBottom))
            r.setHeight(r.height() + dh);
        else if (p.locks & kBottom)
            r.translate(0, dh);
        setRect(p.widget, r);
    }
}

void phpReportSender::setDivider(int y)
{
    // The divider never rises above the description field's top (46 at design size).
    const int descriptionTop = topOf(edtextAt(1));
    y = std::max(y, descriptionTop);
    // The lowest spot leaves room under the divider for heading 0 and a 10-pixel gap before
    // Rectangle1. At design size: 380 - (20 + 10 + 10) = 340.
    const int lowest = topOf(Rectangle1) - (heightOf(sttextAt(0)) + 10 + heightOf(Divider));
    y = std::min(y, lowest);
    // Steps run top to bottom: the divider, then the description ending at the divider, then
    // heading 0 under the divider, then the information field under the heading. Each step reads
    // the place the one before it set.
    QRect r = controlRect(Divider);
    r.moveTop(y);
    setRect(Divider, r);
    r = controlRect(edtextAt(1));
    r.setHeight(y - r.top());
    setRect(edtextAt(1), r);
    r = controlRect(sttextAt(0));
    r.moveTop(y + heightOf(Divider));
    setRect(sttextAt(0), r);
    r = controlRect(edtextAt(0));
    r.moveTop(topOf(sttextAt(0)) + heightOf(sttextAt(0)));
    // For y = 184: the description is 184 - 46 = 138 high, heading 0 is at 194, and the
    // information field starts at 214 and is 380 - 10 - 214 = 156 high.
    r.setHeight(topOf(Rectangle1) - 10 - r.top());
    setRect(edtextAt(0), r);
}

void phpReportSender::sortInterface()
{
    // At width 500, half is 160. The name field spans 82 to 242, the e-mail label sits at 254 (50
    // wide), and the e-mail field spans 316 to 476.
    const int half = (width() - 180) / 2;
    QRect name = controlRect(edtextAt(2));
    name.setWidth(half);
    setRect(edtextAt(2), name);
    QRect mailLabel = controlRect(sttextAt(3));
    mailLabel.moveLeft(name.left() + name.width() + 12);
    setRect(sttextAt(3), mailLabel);
    QRect mail = controlRect(edtextAt(3));
    mail.moveLeft(mailLabel.left() + mailLabel.width() + 12);
    mail.setWidth(half);
    setRect(edtextAt(3), mail);
    // The divider is clamped again if it sits above the description's top.
    if (topOf(Divider) < topOf(edtextAt(1)))
        setDivider(topOf(edtextAt(1)));
}

// Case-insensitive search. The search resumes after the inserted Publisher text, so a Publisher
// that itself contains "<publisher>" is not expanded again. firstOnly stops after the first match.
QString phpReportSender::publisherFilled(const QString &text, bool firstOnly) const
{
    QString out = text;
    const QString placeholder = QStringLiteral("<publisher>");
    qsizetype at = 0;
    while ((at = out.indexOf(placeholder, at, Qt::CaseInsensitive)) >= 0) {
        out.replace(at, placeholder.size(), Publisher);
        at += Publisher.size();
        if (firstOnly)
            break;
    }
    return out;
}

void phpReportSender::sortButtonWidths()
{
    // The send caption is filled each time, so a Publisher set after construction shows once the
    // window is activated.
    sendButton->setText(publisherFilled(SendCaption(), true));
    QRect send = controlRect(sendButton);
    // The button is its caption's width plus 40, with its right edge 20 pixels in from the
    // window's right.
    send.setWidth(QFontMetrics(sendButton->font()).horizontalAdvance(sendButton->text()) + 40);
    send.moveLeft(width() - 20 - send.width());
    setRect(sendButton, send);

    QRect file = controlRect(fileButton);
    // The file button is lined up with the file caption's row and sized to the Browse caption.
    file.moveTop(topOf(sttextAt(5)));
    file.setWidth(QFontMetrics(fileButton->font()).horizontalAdvance(FileBrowse()) + 40);
    setRect(fileButton, file);

    QRect label = controlRect(fileName);
    // The file name label starts 11 pixels right of the button.
    label.moveLeft(file.left() + file.width() + 11);
    setRect(fileName, label);
}

// ------------------------------------------------------------ opening, activation, modes

void phpReportSender::LoadUsereMail()
{
    // Static: only the stored address reaches UserContact, and no window is needed.
    const PrefsDictionary prefs = ReportPrefs::LoadPrefs(QLatin1String(kPrefsFolder), QLatin1String(kPrefsName));
    if (prefs.has(QStringLiteral("UsereMail")))
        UserContact::setEMailAddress(prefs.value(QStringLiteral("UsereMail")).toString());
}

void phpReportSender::Event_Open()
{
    // A missing or unreadable file gives an empty dictionary, and then every field and size keeps
    // its default.
    const PrefsDictionary prefs = ReportPrefs::LoadPrefs(QLatin1String(kPrefsFolder), QLatin1String(kPrefsName));
    if (prefs.has(QStringLiteral("UserName")))
        edtextAt(2)->setText(prefs.value(QStringLiteral("UserName")).toString());
    if (prefs.has(QStringLiteral("UsereMail"))) {
        edtextAt(3)->setText(prefs.value(QStringLiteral("UsereMail")).toString());
        UserContact::setEMailAddress(edtextAt(3)->Text());
    }
    // Stored sizes are held to the window's own limits.
    if (prefs.has(QStringLiteral("Width")))
        resize(prefs.value(QStringLiteral("Width")).toInt(), height());
    if (prefs.has(QStringLiteral("height")))
        resize(width(), prefs.value(QStringLiteral("height")).toInt());
    // The hidden window gets no resize event yet, so the controls are moved now, before setDivider
    // clamps against their places.
    followSize();
    if (prefs.has(QStringLiteral("Divider"))) {
        // Kept in dividerTempY as well, so the first activation sets the divider again after the
        // window is really shown at its size.
        dividerTempY = prefs.value(QStringLiteral("Divider")).toInt();
        setDivider(dividerTempY);
    }
    // A stored GeneratorID is reused across sessions. Otherwise a new one is made, which is saved
    // at the next send.
    GeneratorID = prefs.has(QStringLiteral("GeneratorID")) ? prefs.value(QStringLiteral("GeneratorID")).toString()
                                                          : ReportMessage::UniqueID();
    sortInterface();
    // The send caption's width depends on the filled text and font, so the buttons are measured
    // last.
    sortButtonWidths();
}

bool phpReportSender::event(QEvent *event)
{
    // Every activation, not only the first, measures the buttons again.
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return QDialog::event(event);
}

void phpReportSender::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window that is shown takes its place as at its first activation, also
    // where the platform activates nothing.
    Event_Activate();
    // Typing starts in the description field.
    edtextAt(1)->setFocus();
}

void phpReportSender::keyPressEvent(QKeyEvent *event)
{
    // A document window: Escape does not throw away what the user typed.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepting the key and returning skips QDialog's handling, which would reject and close
        // the window.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void phpReportSender::Event_Activate()
{
    sortButtonWidths();
    // The stored divider is applied once and then cleared, so later activations keep wherever the
    // user dragged it.
    if (dividerTempY > 0) {
        setDivider(dividerTempY);
        dividerTempY = 0;
    }
}

void phpReportSender::FeedbackMode()
{
    setWindowTitle(FeedBackTitle());
    // The send reads this flag for the message's feedback field, its subject and the progress
    // texts.
    IntFeedBackMode = true;
    sortButtonWidths();
    sttextAt(0)->setText(feedBackSystemInfo());
    sttextAt(1)->setText(FeedbackMessage());
}

void phpReportSender::setEdtext(int index, const QString &text)
{
    // An index without a field is ignored on set and reads as an empty string.
    if (::edtext *field = edtextAt(index))
        field->setText(text);
}

QString phpReportSender::edtext(int index) const
{
    const ::edtext *field = edtextAt(index);
    return field ? field->Text() : QString();
}

void phpReportSender::Show()
{
    show();
    // Brings an already shown window in front of the others.
    raise();
}

void phpReportSender::ShowModal()
{
    // Blocks until the window closes.
    exec();
}

void phpReportSender::Close()
{
    close();
}

QString phpReportSender::escapeCharacter(const QString &text) const
{
    return ReportMessage::escapeCharacter(text);
}

// ------------------------------------------------------------ attachments

void phpReportSender::addAttachment(const QString &path)
{
    // Replaces any earlier path, so at most one file is attached.
    Attachments = {path};
    const QFileInfo info(path);
    fileName->setText(QLatin1Char('"') + info.fileName() + QStringLiteral("\" (") + ReportMessage::fileSize(double(info.size()))
                      + QLatin1Char(')'));
    // With a file attached, the same button removes it; see fileButton_Action.
    fileButton->setText(FileRemove());
}

void phpReportSender::fileName_DropObject(const QString &path)
{
    addAttachment(path);
}

void phpReportSender::tellAttachmentProblem(const QString &name, const QString &reason)
{
    MessageDialogRequest box;
    // The reason is appended as given after "because".
    box.message = QStringLiteral("Unable to attach the file \"") + name + QStringLiteral("\" because ") + reason;
    box.parentWindow = this;
    Dialogs::showMessage(box);
}

void phpReportSender::fileButton_Action()
{
    // Pressed while a file is attached, the button is Remove: it drops the file and puts the
    // Browse and no-file texts back.
    if (!Attachments.isEmpty()) {
        Attachments.removeFirst();
        fileName->setText(FileNoFileSelected());
        fileButton->setText(FileBrowse());
        return;
    }
    Attachments.clear();
    const QString path = FileChooser::openFile(QString(), {}, QString(), this);
    // An empty path from the chooser ends the action with nothing attached.
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // A path that is missing or is not a regular file is dropped without a message.
    if (!info.exists() || !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tellAttachmentProblem(info.fileName(), QStringLiteral("I am unable to read the contents."));
        return;
    }
    // The limit is 10 × 1024 × 1024 = 10,485,760 bytes.
    if (file.size() > kAttachmentLimit) {
        tellAttachmentProblem(info.fileName(), QStringLiteral("it is larger than %1.").arg(ReportMessage::fileSize(double(kAttachmentLimit))));
        return;
    }
    // The file is only checked here. readAttachment opens and checks it again when the report is
    // sent.
    file.close();
    addAttachment(path);
}
