/*
 * Builds a fixed-size window from the kControls table, creating one label per entry (or the icon
 * view for "appIcon"), placing it and then shrinking each label's type until its text fits. The
 * version label works as a toggle: setAppText writes the short or long version line according to
 * appTextID and then flips it. Both a mouse press and a Space, Return or Enter key on that label
 * reach setAppText through eventFilter. The constructor calls setAppText once, so the short form
 * shows first and the first click switches to the long form.
 */
#include "controls/kit/pnlAboutBoxWindow.h"

#include "core/ErrorReporter.h"
#include "core/GlobalApplicationSpecificProperties.h"
#include "core/Localized.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>

namespace {

// The window's controls in tab order: name, box, text size, bold, several lines.
struct AboutControl {
    const char *name;
    int left, top, width, height;
    int pointSize;
    bool bold;
    bool wrap;
};
// Boxes are in pixels inside the kWidth by kHeight window. setAppText reads kControls[1], so the
// "appVer" entry must stay second.
constexpr AboutControl kControls[] = {
    {"Name", 20, 84, 243, 20, 14, true, false},
    {"appVer", 20, 107, 243, 20, 10, false, false},
    {"Copyright", 20, 185, 243, 38, 10, false, true},
    {"appIcon", 109, 8, 64, 64, 0, false, false},
    {"Information", 20, 131, 243, 42, 11, false, true},
};
constexpr int kWidth = 283;
constexpr int kHeight = 230;

// The application's icon, drawn into its square; blank when there is none.
class AppIconView : public QWidget {
public:
    using QWidget::QWidget;
    QIcon icon;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A null icon leaves the square blank rather than painting a placeholder.
        if (icon.isNull())
            return;
        QPainter g(this);
        icon.paint(&g, rect());
    }
};

// Smaller type until the text fits its box: nothing is cut off with wider fonts.
void fitText(QLabel *label, int pointSize)
{
    QFont font = label->font();
    // Tries each size from pointSize down to 7 and stops at the first that fits. If none fits, the
    // loop ends with 7 set, so a 10 pt label that needs 6 pt is left at 7 pt.
    for (int size = pointSize; size >= 7; --size) {
        font.setPointSize(size);
        const QFontMetrics fm(font);
        const int flags = Qt::AlignHCenter | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        // The 10000-pixel-tall rectangle keeps wrapping bound only by the label's width, so the
        // height it returns can be checked against the box.
        const QRect needed = fm.boundingRect(QRect(0, 0, label->width(), 10000), flags, label->text());
        if (needed.width() <= label->width() && needed.height() <= label->height())
            break;
    }
    label->setFont(font);
}

QString abbreviatedDate(const QDate &date)
{
    // The long form without the weekday, with the month's short name.
    static const QRegularExpression weekday(QStringLiteral("[,.\\s]*dddd[,.\\s]*"));
    // For a long format such as "dddd, MMMM d, yyyy", the weekday and its separators become a
    // space, giving " MMMM d, yyyy", then "MMM d, yyyy" once trimmed.
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(weekday, QStringLiteral(" ")).replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

} // namespace

pnlAboutBoxWindow::pnlAboutBoxWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("pnlAboutBox"));
    // Closing the window also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    // With CustomizeWindowHint, only the title and close button appear: there is no minimize or
    // maximize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);

    using G = GlobalApplicationSpecificProperties;
    for (const AboutControl &c : kControls) {
        QWidget *w = nullptr;
        if (QLatin1String(c.name) == QLatin1String("appIcon")) {
            w = appIcon = new AppIconView(this);
        } else {
            auto *label = new QLabel(this);
            label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            label->setWordWrap(c.wrap);
            QFont font = label->font();
            font.setBold(c.bold);
            label->setFont(font);
            QPalette palette = label->palette();
            // Text is black whatever the palette says.
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
            w = label;
            const QString name = QLatin1String(c.name);
            if (name == QLatin1String("Name"))
                Name = label, label->setText(G::ApplicationName());
            else if (name == QLatin1String("appVer"))
                appVer = label;
            else if (name == QLatin1String("Copyright"))
                Copyright = label, label->setText(G::AboutBoxCredits());
            else
                Information = label, label->setText(G::AboutBoxTagLine().replace(QChar(13), QChar(10)));
        }
        w->setObjectName(QLatin1String(c.name));
        w->setGeometry(c.left, c.top, c.width, c.height);
    }
    // Fitting waits until every label has its text. appVer is still empty here, so setAppText fits
    // it again once it has text. The icon view is not a QLabel, so findChild skips it.
    for (const AboutControl &c : kControls)
        if (auto *label = findChild<QLabel *>(QLatin1String(c.name)))
            fitText(label, c.pointSize);

    // The version line answers the pointer and, once tabbed to, the keyboard.
    appVer->setFocusPolicy(Qt::StrongFocus);
    appVer->setCursor(Qt::PointingHandCursor);
    // The filter sends clicks and activation keys on the version line to appVer_MouseDown.
    appVer->installEventFilter(this);
    setAppText();
    // The icon the application shows on its windows (set at start-up).
    static_cast<AppIconView *>(appIcon)->icon = QApplication::windowIcon();

    // Centres the window on the parent's screen, or on the primary screen when there is no parent.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString pnlAboutBoxWindow::kVersion()
{
    return Localized("pnlAboutBox.kVersion", QStringLiteral("Version"));
}

QString pnlAboutBoxWindow::kOn()
{
    return Localized("pnlAboutBox.kOn", QStringLiteral("on"));
}

QString pnlAboutBoxWindow::shortVersionText() const
{
    return kVersion() + QLatin1Char(' ') + QCoreApplication::applicationVersion();
}

QString pnlAboutBoxWindow::longVersionText() const
{
    const ReportVersion v = ErrorReporter::Version();
    // For version 2.1.0 with nonRelease 5, this gives "Version 2.1.0, Build 5, on " followed by
    // the abbreviated build date.
    return kVersion() + QLatin1Char(' ') + QString::number(v.major) + QLatin1Char('.') + QString::number(v.minor)
           + QLatin1Char('.') + QString::number(v.bug) + QStringLiteral(", Build ") + QString::number(v.nonRelease)
           + QStringLiteral(", ") + kOn() + QLatin1Char(' ') + abbreviatedDate(BuildDate.date());
}

void pnlAboutBoxWindow::setAppText()
{
    // appTextID 0 writes the short form and 1 the long form. The flip afterwards makes the next
    // call show the other form.
    appVer->setText(appTextID == 0 ? shortVersionText() : longVersionText());
    fitText(appVer, kControls[1].pointSize);
    appTextID = appTextID == 0 ? 1 : 0;
}

void pnlAboutBoxWindow::appVer_MouseDown()
{
    setAppText();
}

bool pnlAboutBoxWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == appVer) {
        if (event->type() == QEvent::MouseButtonPress) {
            appVer_MouseDown();
            // Returning true consumes the press, so the label never sees it.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                appVer_MouseDown();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
