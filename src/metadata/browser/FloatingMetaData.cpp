/*
 * Hosts one metadata browser and its list in a fixed-width floating tool window, with a wrapping
 * status label below the list for the messages the browser reports. open builds a window, restores
 * its stored place and size, and calls Display, which titles the window after the file and loads
 * the file into the browser. Geometry is kept in an INI file in the user's preferences folder:
 * closeEvent writes it and open reads it back, both as the 8-byte head of Settings. layoutControls
 * places the list and label by hand and runs again whenever the size or the label changes.
 */
#include "metadata/browser/FloatingMetaData.h"

#include "core/AppLog.h"
#include "metadata/browser/MetaDataBrowser.h"
#include "metadata/browser/MetaDataList.h"
#include "platform/UserFolders.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QtEndian>

namespace {

// Fixed window width: the constructor's minimum and maximum sizes and setSettings all pin the
// width to this, so a stored width is never used.
constexpr int kWidth = 300;
// Height of the strip kept below the list even when no status shows; paintEvent fills it with the
// window colour.
constexpr int kFreeStrip = 12;

// Returns a new QSettings object on each call; values set through it are saved when that object
// goes out of scope.
QSettings storedState()
{
    return QSettings(QDir(UserFolders::preferences()).filePath(QStringLiteral("MetadataWindow.ini")),
                     QSettings::IniFormat);
}

const QString kStateKey = QStringLiteral("FloatingMetaData/Settings");

} // namespace

QString FloatingMetaData::kWindowTitle()
{
    return tr("<fileName> Info");
}

FloatingMetaData::FloatingMetaData(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)
{
    setObjectName(QStringLiteral("FloatingMetaData"));
    setWindowTitle(tr("Untitled"));
    setMinimumSize(kWidth, 200);
    setMaximumSize(kWidth, 32000);
    resize(kWidth, 300);
    m_model = new MetaDataBrowser(this);
    m_model->hideUnknown = true;
    // Every flag starts closed; this also clears the three flags kept in globals that every
    // browser shares.
    for (int f = 0; f < MetaDataBrowser::FlagCount; ++f)
        m_model->setFlag(MetaDataBrowser::Flag(f), false);
    m_list = new MetaDataList(m_model, this);
    m_list->setObjectName(QStringLiteral("mdc"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setContentsMargins(4, 2, 4, 2);
    m_status->hide();
    connect(m_model, &MetaDataBrowser::testWritten, this,
            [this](const QString &path) { showStatus(tr("Test copy written to %1").arg(QDir::toNativeSeparators(path))); });
    connect(m_model, &MetaDataBrowser::failed, this, [this](const QString &reason) { showStatus(reason); });
    layoutControls();
}

FloatingMetaData::~FloatingMetaData() = default;

FloatingMetaData *FloatingMetaData::open(const QString &file)
{
    auto *window = new FloatingMetaData;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Only the place and size carry over: every new window opens with its groups closed.
    window->setSettings(storedState().value(kStateKey).toByteArray().left(8));
    window->Display(file);
    return window;
}

void FloatingMetaData::Display(const QString &file)
{
    QString title = kWindowTitle();
    // Matched case-insensitively, so the marker is found in whatever case a translation uses; for
    // photo.jpg the title becomes "photo.jpg Info". A translation without the marker is used as it
    // stands.
    const int at = title.indexOf(QLatin1String("<filename>"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        title.replace(at, int(qstrlen("<filename>")), QFileInfo(file).fileName());
    setWindowTitle(title);
    m_model->Display(file);
    if (!m_model->readProblem().isEmpty())
        showStatus(tr("Not all of the metadata could be read: %1").arg(m_model->readProblem()));
    show();
    m_list->setFocus();
}

QString FloatingMetaData::statusText() const
{
    return m_status->isVisible() || !m_status->isHidden() ? m_status->text() : QString();
}

void FloatingMetaData::showStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    layoutControls();
}

// Example with a 300x300 window and no status: the list gets (-1, -1, 302, 289), so its one-pixel
// frame lies outside the window on three sides, and the bottom 12 pixels stay free. A status
// needing 40 pixels sits at y 260, and the list shrinks to height 261.
void FloatingMetaData::layoutControls()
{
    int bottom = kFreeStrip;
    if (!m_status->isHidden()) {
        bottom = qMax(kFreeStrip, m_status->heightForWidth(width()));
        m_status->setGeometry(0, height() - bottom, width(), bottom);
    }
    m_list->setGeometry(-1, -1, width() + 2, height() - bottom + 1);
}

void FloatingMetaData::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void FloatingMetaData::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}

void FloatingMetaData::closeEvent(QCloseEvent *event)
{
    QSettings state = storedState();
    // Only the geometry is saved, which is why every window opens with its groups closed.
    state.setValue(kStateKey, Settings().left(8));
    QWidget::closeEvent(event);
}

QByteArray FloatingMetaData::Settings() const
{
    QByteArray out(8, '\0');
    const QRect g = geometry();
    const int values[4] = {g.left(), g.top(), g.width(), g.height()};
    // Each value is cut to its low 16 bits. setSettings reads them back as signed, so a left edge
    // of -20, stored as 0xFFEC, returns as -20. The width is written but not read back.
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<quint16>(quint16(values[i] & 0xFFFF), out.data() + 2 * i);
    return out + m_model->Settings();
}

void FloatingMetaData::setSettings(const QByteArray &value)
{
    // An empty value, as when nothing is stored yet, keeps the constructor's default size and
    // place.
    if (value.isEmpty())
        return;
    if (value.size() < 8) {
        AppLog::log(QStringLiteral("FloatingMetaData.Settings length is incorrect"));
        return;
    }
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<qint16>(value.constData() + 2 * i);
    // The width is forced to kWidth, and the height is kept inside the 200 to 32000 range that the
    // constructor allows.
    QRect g(v[0], v[1], kWidth, qBound(200, v[3], 32000));
    // A window stored on a screen that is gone comes back onto the nearest one.
    QScreen *screen = QGuiApplication::screenAt(g.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Example on a 1920x1040 primary screen at 0,0: a stored rect at left 2500, top 100,
        // height 300 has no screen under its top-left corner. Its height stays 300, its left edge
        // is bounded to 0..1619 and becomes 1619, and its top stays 100.
        if (!QGuiApplication::screenAt(g.topLeft()) || !area.intersects(g)) {
            g.setHeight(qMin(g.height(), qMax(200, area.height())));
            g.moveTopLeft(QPoint(qBound(area.left(), g.left(), qMax(area.left(), area.right() - g.width())),
                                 qBound(area.top(), g.top(), qMax(area.top(), area.bottom() - g.height()))));
        }
    }
    setGeometry(g);
    // Everything after the first 8 bytes goes to the browser; open passes only 8, so the browser
    // keeps its flags.
    m_model->setSettings(value.mid(8));
}
