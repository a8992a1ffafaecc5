/*
 * Runs the update dialog as a small state machine over m_status: 0 while checking or when nothing
 * is newer, 1 once UpdateCheck reports a newer version, 2 once UpdateDownload has saved the file.
 * Controls are built from a fixed table of names, kinds and positions, then fetched back by name
 * into the public member pointers. CheckForUpdate resets the layout and starts UpdateCheck, whose
 * signals lead to showNewerVersion, showNoNewerVersion or UpdateError. The main button checks,
 * downloads or installs according to m_status, and closing the window cancels both transfers and
 * deletes it.
 */
#include "update/UpdateWindow.h"

#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"
#include "update/AppIconCanvas.h"
#include "platform/ApplicationQuit.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileManager.h"
#include "platform/UrlOpener.h"
#include "update/UpdateCheck.h"
#include "update/UpdateTexts.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInformation>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// Fixed window width; only the height ever changes.
constexpr int kWidth = 500;

// Chooses which widget class CreateControls builds for a row.
enum class Kind { Text, SmallText, Button, Bar, Notes, Canvas, Triangle, Wheel };

// One table row: the objectName and the first geometry, in window pixels.
struct Control {
    const char *name;
    Kind kind;
    int left, top, width, height;
};

// In the order they are made, which is also their stacking order. The bar and
// the icon start beyond the right edge, out of sight until a download.
constexpr Control kControls[] = {
    {"Message", Kind::Text, 20, 14, 460, 44},
    {"pButt0", Kind::Button, 397, 82, 80, 20},
    {"smallProgressMessage", Kind::SmallText, 48, 85, 248, 42},
    {"pBar0", Kind::Bar, 521, 85, 397, 20},
    {"EditField1", Kind::Notes, -1, 114, 502, 386},
    {"sttext3", Kind::SmallText, 2, 479, 498, 21},
    {"pButt1", Kind::Button, 305, 82, 80, 20},
    {"Canvas1", Kind::Canvas, 521, 25, 48, 48},
    {"DisclosureTriangle1", Kind::Triangle, 17, 82, 18, 18},
    {"ca0", Kind::Wheel, 17, 82, 16, 16},
};

// A control's row in the table.
const Control &row(const char *name)
{
    // Linear search by name; each name passed to row in this file appears in the table.
    for (const Control &c : kControls)
        if (qstrcmp(c.name, name) == 0)
            return c;
    Q_UNREACHABLE();
}

QString windowText(const char *name, const char *english)
{
    // The key is "UpdateWindow." followed by the constant's name, for example
    // "UpdateWindow.kCheck".
    return Localized((QByteArray("UpdateWindow.") + name).constData(), QString::fromUtf8(english));
}
// Turns the identifier into a string, so the key and the English text both come from the same
// name.
#define UPDATE_TEXT(name) windowText(#name, UpdateTexts::name)

QFont smallFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
    // Raises the smallest readable font to 9 points; a font sized in pixels reports -1 and is left
    // as it is.
    if (font.pointSizeF() > 0 && font.pointSizeF() < 9)
        font.setPointSizeF(9);
    return font;
}


// A turning arc: something is under way.
class BusyArc : public QWidget {
public:
    explicit BusyArc(QWidget *parent) : QWidget(parent)
    {
        // A 30-degree step every 60 ms, so one full turn takes 720 ms.
        m_timer.setInterval(60);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(palette().color(QPalette::WindowText), 2.0);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Angles are in sixteenths of a degree; a 270-degree arc starting at -m_angle moves
        // clockwise as m_angle grows.
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -m_angle * 16, 270 * 16);
    }
    // Animates only while visible, so hiding ca0 also stops its timer.
    void showEvent(QShowEvent *) override { m_timer.start(); }
    void hideEvent(QHideEvent *) override { m_timer.stop(); }

private:
    QTimer m_timer;
    int m_angle = 0;
};

bool systemHasNetwork()
{
    // The backend is loaded on the first call; if none loads, instance stays null and a network is
    // assumed present.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = QNetworkInformation::instance();
    // Only a definite Disconnected counts as no network; unknown or partial reachability lets the
    // check go ahead.
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

// A feed on this machine needs no network connection.
bool isLoopback(const QUrl &url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace

// The check and the download are children of the window, so they are deleted with it.
UpdateWindow::UpdateWindow(RunningVersion running, QWidget *parent)
    : QDialog(parent), m_check(new UpdateCheck(running, this)), m_download(new UpdateDownload(this))
{
    setObjectName(QStringLiteral("UpdateWindow"));
    // A document window the user may minimise but neither close nor resize; Cancel closes it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // A close deletes the window, so whoever holds it must test closed() before reusing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Update Window v3"));
    // Starts at the expanded size; CheckForUpdate shrinks it to collapsedHeight.
    setFixedSize(kWidth, kExpandedHeight);
    setSizeGripEnabled(false);
    networkAvailable = systemHasNetwork;
    CreateControls();

    connect(m_check, &UpdateCheck::connectionEstablished, this,
            [this] { smallProgressMessage->setText(UPDATE_TEXT(kConnectionEstablished)); });
    // Relabels only while m_status is 0, so a late signal cannot overwrite the text of an offer.
    connect(m_check, &UpdateCheck::receivingData, this, [this] {
        if (m_status == 0)
            smallProgressMessage->setText(UPDATE_TEXT(kReceivingData));
    });
    // A forwarding feed replaces the stored location, so a later Check goes straight to the new
    // address.
    connect(m_check, &UpdateCheck::forwarded, this, [this](const QString &location) { m_fileLocation = location; });
    connect(m_check, &UpdateCheck::newerVersionFound, this, &UpdateWindow::showNewerVersion);
    connect(m_check, &UpdateCheck::noNewerVersion, this, &UpdateWindow::showNoNewerVersion);
    connect(m_check, &UpdateCheck::failed, this, [this](const QString &text, bool unreadableFeed) {
        // An automatic check leaves no window behind for a feed it could not
        // read, as for one that offers nothing; a network failure stays hidden.
        if (unreadableFeed && m_silent)
            close();
        else
            UpdateError(text);
    });

    connect(m_download, &UpdateDownload::connectionEstablished, this,
            [this] { smallProgressMessage->setText(UPDATE_TEXT(kConnectionEstablished)); });
    connect(m_download, &UpdateDownload::progress, this, &UpdateWindow::downloadProgress);
    connect(m_download, &UpdateDownload::finished, this, &UpdateWindow::downloadFinished);
    connect(m_download, &UpdateDownload::failed, this, &UpdateWindow::downloadFailed);
}

UpdateWindow::~UpdateWindow() = default;

void UpdateWindow::CreateControls()
{
    // Creates every control in table order; each takes its name and geometry from its row.
    for (const Control &c : kControls) {
        QWidget *w = nullptr;
        switch (c.kind) {
        case Kind::Text:
        case Kind::SmallText: {
            auto *label = new QLabel(this);
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (c.kind == Kind::SmallText)
                label->setFont(smallFont());
            w = label;
            break;
        }
        case Kind::Button: {
            auto *button = new QPushButton(this);
            // autoDefault is off, so only pButt0, which is made default below, answers Enter.
            button->setAutoDefault(false);
            w = button;
            break;
        }
        case Kind::Bar: {
            auto *bar = new QProgressBar(this);
            // A 0 to 100 percentage; startDownload switches it to the busy range 0 to 0.
            bar->setRange(0, 100);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        case Kind::Notes: {
            auto *notes = new QPlainTextEdit(this);
            notes->setReadOnly(true);
            notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            notes->setFont(smallFont());
            QPalette white = notes->palette();
            white.setColor(QPalette::Base, Qt::white);
            white.setColor(QPalette::Text, Qt::black);
            notes->setPalette(white);
            w = notes;
            break;
        }
        case Kind::Canvas:
            w = new AppIconCanvas(this);
            w->setFocusPolicy(Qt::NoFocus);
            break;
        case Kind::Triangle: {
            auto *triangle = new QToolButton(this);
            triangle->setCheckable(true);
            triangle->setArrowType(Qt::RightArrow);
            triangle->setAutoRaise(true);
            w = triangle;
            break;
        }
        case Kind::Wheel:
            w = new BusyArc(this);
            break;
        }
        w->setObjectName(QLatin1String(c.name));
        w->setGeometry(c.left, c.top, c.width, c.height);
    }
    // Members are fetched back by objectName, so renaming a row in the table leaves its pointer
    // null.
    Message = findChild<QLabel *>(QStringLiteral("Message"));
    pButt0 = findChild<QPushButton *>(QStringLiteral("pButt0"));
    smallProgressMessage = findChild<QLabel *>(QStringLiteral("smallProgressMessage"));
    pBar0 = findChild<QProgressBar *>(QStringLiteral("pBar0"));
    EditField1 = findChild<QPlainTextEdit *>(QStringLiteral("EditField1"));
    sttext3 = findChild<QLabel *>(QStringLiteral("sttext3"));
    pButt1 = findChild<QPushButton *>(QStringLiteral("pButt1"));
    Canvas1 = findChild<QWidget *>(QStringLiteral("Canvas1"));
    DisclosureTriangle1 = findChild<QToolButton *>(QStringLiteral("DisclosureTriangle1"));
    ca0 = findChild<QWidget *>(QStringLiteral("ca0"));

    // These first texts skip Localized; CheckForUpdate replaces them.
    smallProgressMessage->setText(QStringLiteral("Please wait checking..."));
    pButt0->setText(QStringLiteral("Check"));
    pButt0->setDefault(true);
    pButt1->setText(QStringLiteral("Cancel"));
    for (QWidget *hidden : {static_cast<QWidget *>(pBar0), static_cast<QWidget *>(EditField1), static_cast<QWidget *>(sttext3),
                            static_cast<QWidget *>(DisclosureTriangle1), ca0})
        hidden->hide();
    // Left to right, then the notes below.
    setTabOrder(DisclosureTriangle1, pButt1);
    setTabOrder(pButt1, pButt0);
    setTabOrder(pButt0, EditField1);

    // Both buttons go through pButt_Action, told apart by index.
    connect(pButt0, &QPushButton::clicked, this, [this] { pButt_Action(0); });
    connect(pButt1, &QPushButton::clicked, this, [this] { pButt_Action(1); });
    connect(DisclosureTriangle1, &QToolButton::toggled, this, &UpdateWindow::DisclosureTriangle1_Action);
}

int UpdateWindow::collapsedHeight() const
{
    // Example: pButt0 sits at y 82 and is 20 high, giving 82 + 20 + 20 = 122 pixels.
    return pButt0->y() + pButt0->height() + 20;
}

void UpdateWindow::setHeight(int height)
{
    // Fixed in both directions, so only this code changes the window's size.
    setFixedSize(kWidth, height);
}

void UpdateWindow::CheckForUpdate(const QString &location, bool silent)
{
    // A check starts from the first layout, whatever an earlier offer or download left.
    for (const char *name : {"Message", "smallProgressMessage", "pBar0", "Canvas1"}) {
        // startDownload and UpdateError move or resize these four controls; restoring them from
        // the table undoes both.
        const Control &c = row(name);
        findChild<QWidget *>(QLatin1String(c.name))->setGeometry(c.left, c.top, c.width, c.height);
    }
    // If the triangle was open, unchecking it fires its toggled handler, which hides the notes.
    DisclosureTriangle1->setChecked(false);
    DisclosureTriangle1->hide();
    pBar0->hide();
    smallProgressMessage->show();
    setHeight(collapsedHeight());
    ca0->show();
    setWindowTitle(GlobalApplicationSpecificProperties::ApplicationName());
    Message->setText(UPDATE_TEXT(kCheckingForNewVersion));
    smallProgressMessage->setText(UPDATE_TEXT(kProgressContactingServer));
    // Disabled until a result arrives; showNewerVersion and showNoNewerVersion enable it again.
    pButt0->setEnabled(false);
    pButt0->setText(UPDATE_TEXT(kCheck));
    m_fileLocation = location;
    m_silent = silent;
    m_status = 0;
    // Any earlier download is cancelled before the new check begins.
    m_download->cancel();
    // A silent check stays hidden; showNewerVersion shows the window later if a newer version is
    // offered.
    setVisible(!silent);
    if (!silent) {
        raise();
        activateWindow();
    }
    const QUrl url(location.trimmed());
    // Loopback feeds skip the network test; an empty networkAvailable also skips it instead of
    // being called.
    if (!isLoopback(url) && networkAvailable && !networkAvailable()) {
        // Stops any check still running from an earlier call.
        m_check->cancel();
        UpdateError(UPDATE_TEXT(kErrorNoConnection));
        return;
    }
    m_check->check(location);
}

void UpdateWindow::UpdateError(const QString &text)
{
    // Once the file is downloaded, a late error must not replace the install offer.
    if (m_status == 2)
        return;
    Message->setText(text);
    // A long error takes the room above the buttons rather than being cut.
    Message->resize(Message->width(), std::clamp(Message->heightForWidth(Message->width()), row("Message").height, 66));
    EditField1->hide();
    ca0->hide();
    pBar0->hide();
    pButt0->setEnabled(false);
}

void UpdateWindow::showNoNewerVersion()
{
    ca0->hide();
    // With m_status still 0, the enabled main button runs another check.
    pButt0->setEnabled(true);
    Message->setText(UpdateTexts::noNewerVersionMessage(GlobalApplicationSpecificProperties::ApplicationName()));
    smallProgressMessage->clear();
    // An automatic check that finds nothing leaves no window behind.
    if (m_silent)
        close();
}

void UpdateWindow::showNewerVersion(const UpdateFeed &feed)
{
    ca0->hide();
    pButt0->setEnabled(true);
    // Kept for startDownload, where m_status 1, set below, routes the main button.
    m_updateLink = feed.downloadUrl();
    Message->setText(UpdateTexts::newerVersionMessage(feed.version(), GlobalApplicationSpecificProperties::ApplicationName()));
    // A fixed three-line height for the longer offer text.
    Message->resize(Message->width(), 66);
    QString details = UpdateTexts::releaseDetails(feed);
    // CRLF is replaced first, so the pair becomes a single line feed; then any lone carriage
    // return, releaseDetails' separator among them, is replaced.
    details.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar(13), QChar(10));
    EditField1->setPlainText(details);
    pButt0->setText(windowText("KUpdateCaption", UpdateTexts::KUpdateCaption));
    m_status = 1;
    DisclosureTriangle1->show();
    smallProgressMessage->setText(windowText("kshowDetails", UpdateTexts::kshowDetails));
    // Also shows the window of a silent check, because a newer version is the one result such a
    // check surfaces.
    show();
    raise();
}

void UpdateWindow::pButt_Action(int index)
{
    // Index 1 is Cancel; it closes the window, and closeEvent then ends any transfer.
    if (index != 0) {
        close();
        return;
    }
    switch (m_status) {
    case 0:
        // Checks again at the stored location, now visibly; m_status 0 also covers an error during
        // the check.
        CheckForUpdate(m_fileLocation, false);
        break;
    case 1:
        startDownload();
        break;
    case 2:
        install();
        break;
    default:
        break;
    }
}

void UpdateWindow::DisclosureTriangle1_Action()
{
    const bool open = DisclosureTriangle1->isChecked();
    DisclosureTriangle1->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    EditField1->setVisible(open);
    // Example: open gives 500 pixels; closed gives collapsedHeight, 122.
    setHeight(open ? kExpandedHeight : collapsedHeight());
}

void UpdateWindow::startDownload()
{
    // Switches to the download layout: the icon at the top left, with the message and the bar to
    // its right.
    ca0->show();
    DisclosureTriangle1->setChecked(false);
    DisclosureTriangle1->hide();
    setHeight(collapsedHeight());
    EditField1->hide();
    smallProgressMessage->setText(UPDATE_TEXT(kProgressContactingServer));
    // Lifted 10 pixels, to y 75, under the one-line message.
    smallProgressMessage->move(smallProgressMessage->x(), row("smallProgressMessage").top - 10);
    Message->setText(UPDATE_TEXT(kDownloadingUpdate));
    // The message starts 60 pixels further right, at x 80 and 400 wide, leaving room for the
    // 48-pixel icon.
    Message->setGeometry(row("Message").left + 60, Message->y(), row("Message").width - 60, 22);
    Canvas1->move(20, 14);
    // The bar's bottom lines up with the icon's: y = 14 + 48 - 20 = 42, at the message's x and
    // width.
    pBar0->setGeometry(Message->x(), Canvas1->y() + Canvas1->height() - pBar0->height(), Message->width(), pBar0->height());
    pButt0->setEnabled(false);
    pBar0->show();
    // Busy until the first progress tells the size.
    pBar0->setRange(0, 0);
    // The clock and the meter start together, so speed is measured from this moment.
    m_clock.start();
    m_meter.start(0);
    // Read at every start, so a change to downloadFolder applies to the next download.
    m_download->folder = downloadFolder;
    m_download->start(m_updateLink);
}

void UpdateWindow::downloadProgress(qint64 received, qint64 total)
{
    // Acts only while m_status is 1; progress that arrives after the download finishes (status 2)
    // is dropped.
    if (m_status != 1)
        return;
    m_meter.update(received, total, m_clock.elapsed());
    smallProgressMessage->setText(m_meter.sizeLine() + QChar(10) + m_meter.speedLine());
    // An unknown size shows no percentage: the bar keeps turning.
    const int percent = m_meter.percent();
    if (percent < 0) {
        pBar0->setRange(0, 0);
    } else {
        pBar0->setRange(0, 100);
        pBar0->setValue(percent);
    }
}

void UpdateWindow::downloadFinished(const QString &path)
{
    ca0->hide();
    pButt0->setEnabled(true);
    // With status 2 the main button installs, and UpdateError no longer overwrites this message.
    m_status = 2;
    // The user is told where the file is, to find it again after a Cancel.
    Message->setText(UpdateTexts::downloadCompleteMessage(GlobalApplicationSpecificProperties::ApplicationName())
                     + QChar(10) + UpdateTexts::downloadSavedIn(path));
    smallProgressMessage->hide();
    pBar0->hide();
    Message->resize(Message->width(), 66);
    pButt1->setEnabled(true);
    pButt0->setText(UPDATE_TEXT(kInstall));
    // Kept for install, which runs only when the user presses Install.
    m_installerFile = path;
    // Only a disk image has creator and type codes set through extended attributes.
    if (path.endsWith(QLatin1String(".dmg"), Qt::CaseInsensitive)) {
        ExtendedAttributes::setMacCreator(path, QStringLiteral("ddsk"));
        ExtendedAttributes::setMacType(path, QStringLiteral("devr"));
    }
}

void UpdateWindow::downloadFailed(const QString &text)
{
    // The update stays on offer: the main button tries the download again.
    ca0->hide();
    pBar0->hide();
    smallProgressMessage->clear();
    Message->setText(text);
    // m_status stays 1, so the main button runs startDownload again.
    pButt0->setText(windowText("KUpdateCaption", UpdateTexts::KUpdateCaption));
    pButt0->setEnabled(true);
}

void UpdateWindow::install()
{
    // Handed to the desktop only now, at the user's word.
    FileManager::reveal(m_installerFile);
    // The file is opened with the desktop's handler for it, then the application is asked to quit
    // with code 0.
    UrlOpener::open(QUrl::fromLocalFile(m_installerFile));
    ApplicationQuit::request(0);
}

void UpdateWindow::reject()
{
    // Escape comes here; going through close() runs closeEvent, which cancels the transfers and
    // lets WA_DeleteOnClose delete the window, where QDialog's reject would only hide it.
    close();
}

void UpdateWindow::closeEvent(QCloseEvent *event)
{
    // Nothing fetched on behalf of a closed window goes on; a partial download is removed.
    m_check->cancel();
    m_download->cancel();
    // Read through closed(); the window is deleted after this event is accepted.
    m_closed = true;
    event->accept();
}
