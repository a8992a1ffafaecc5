#include "help/HelpWindowv3.h"

#include "controls/MenuBar1.h"
#include "help/HelpToolbar.h"
#include "platform/Dialogs.h"
#include "platform/UrlOpener.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
const QColor kGreyCaption(0x88, 0x88, 0x88);
} // namespace

HelpToolbarCanvas::HelpToolbarCanvas(HelpBook &book, QWidget *parent)
    : QWidget(parent)
    , m_book(book)
{
    setFixedHeight(HelpToolbar::kHeight);
    setFocusPolicy(Qt::NoFocus);
}

void HelpToolbarCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int h = height();
    const QColor fill = palette().color(QPalette::Window);
    const float hue = fill.hsvHueF(), sat = fill.hsvSaturationF(), val = fill.valueF();
    const float step = h > 0 ? (1.0f - val) / h : 0;
    for (int y = 0; y <= h; ++y) {
        p.setPen(QColor::fromHsvF(hue < 0 ? 0 : hue, sat, qMin(1.0f, val + step * y)));
        p.drawLine(-1, y, width(), y);
    }

    const QFontMetrics fm(font());
    QList<int> captionWidths, iconWidths;
    for (qsizetype i = 0; i < m_book.ButtonCaptions.size(); ++i) {
        captionWidths.append(fm.horizontalAdvance(m_book.ButtonCaptions.at(i)));
        const QImage icon = m_book.ButtonIcons.value(i);
        iconWidths.append(icon.isNull() ? 0 : icon.width());
    }
    ButtonX = HelpToolbar::buttonEdges(captionWidths, iconWidths);
    const int textTop = (h - fm.height()) / 2;
    int x = HelpToolbar::kLeftMargin;
    for (qsizetype i = 0; i < m_book.ButtonCaptions.size(); ++i) {
        const QImage icon = m_book.ButtonIcons.value(i);
        if (!icon.isNull()) {
            p.drawImage(x, (h - icon.height()) / 2, icon);
            x += icon.width() + HelpToolbar::kIconGap;
        }
        p.setPen(HelpToolbar::buttonActive(m_book, int(i)) ? palette().color(QPalette::WindowText) : kGreyCaption);
        p.drawText(x, textTop + fm.ascent(), m_book.ButtonCaptions.at(i));
        x = ButtonX.at(i);
    }
}

void HelpToolbarCanvas::mousePressEvent(QMouseEvent *event)
{
    HelpToolbar::click(m_book, int(event->position().x()), ButtonX);
}

HelpWindowv3::HelpWindowv3()
{
    setWindowTitle(QStringLiteral("Help System v3.0"));
    setAttribute(Qt::WA_DeleteOnClose); // the temporary folder goes with the window
    setMinimumSize(400, 400);
    resize(400, 400);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new HelpToolbarCanvas(m_book, central);
    m_search = new QLineEdit(m_toolbar);
    m_search->setObjectName(QStringLiteral("SearchField"));
    m_search->setGeometry(280, 5, 100, 18);
    m_search->setFrame(false);
    m_search->hide(); // no search is offered
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, &HelpWindowv3::SearchField_TextChange);
    m_viewer = new QTextBrowser(central);
    m_viewer->setOpenLinks(false);
    m_viewer->setObjectName(QStringLiteral("Viewer"));
    layout->addWidget(m_toolbar);
    layout->addWidget(m_viewer, 1);
    setCentralWidget(central);

    m_book.showFile = [this](const QString &file) { showPageFile(file); };
    m_book.redrawToolbar = [this] { m_toolbar->update(); };
    m_book.setTitle = [this](const QString &title) { setWindowTitle(title); };
    m_book.showAnchor = [this](const QString &anchor) { m_viewer->scrollToAnchor(anchor); };
    m_book.showWindow = [this] {
        show();
        raise();
    };
    m_book.openUrl = [](const QString &url) { UrlOpener::open(QUrl(url)); };
    m_book.openFile = [](const QString &path) { UrlOpener::open(QUrl::fromLocalFile(path)); };
    m_book.messageBox = [this](const QString &text) {
        MessageDialogRequest request;
        request.message = text;
        request.parentWindow = this;
        Dialogs::showMessage(request);
    };
    m_book.appCommand = [this](const QString &command) {
        if (applicationCommand)
            applicationCommand(command);
    };
    connect(m_viewer, &QTextBrowser::anchorClicked, this, &HelpWindowv3::followLink);
    AddMenuHandlers();

    // The toolbar takes no focus; the usual keys reach the book's own buttons.
    struct KeyAction {
        QKeySequence key;
        const char *action;
    };
    const KeyAction keys[] = {
        {QKeySequence::Back, "cmd:back"},
        {QKeySequence(Qt::ALT | Qt::Key_Home), "cmd:home"},
        {QKeySequence::ZoomIn, "cmd:uptext"},
        {QKeySequence::ZoomOut, "cmd:downtext"},
    };
    for (const KeyAction &k : keys) {
        auto *shortcut = new QShortcut(k.key, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, action = QString::fromLatin1(k.action)] { HelpToolbar::press(m_book, action); });
    }
}

void HelpWindowv3::AddMenuHandlers()
{
    MenuBar1 *bar = MenuBar1::instance();
    // The menu bar has no Reload Book or Refresh Page items; the handlers are
    // there for a bar that has them.
    bar->bind(this, QStringLiteral("FileReloadBook"), [this](int) { return _FileReloadBook_Action(); });
    bar->bind(this, QStringLiteral("FileRefreshPage"), [this](int) { return _FileRefreshPage_Action(); });
    // The Edit items act on the page on show. They answer true, so the choice
    // does not reach the focused control a second time.
    struct EditItem {
        const char *name;
        void (*run)(QTextBrowser *);
    };
    static constexpr EditItem kEditItems[] = {
        {"EditCut", [](QTextBrowser *v) { v->cut(); }},
        {"EditCopy", [](QTextBrowser *v) { v->copy(); }},
        {"EditPaste", [](QTextBrowser *v) { v->paste(); }},
        {"EditClear", [](QTextBrowser *v) {
             if (!v->isReadOnly())
                 v->textCursor().removeSelectedText();
         }},
        {"EditSelectAll", [](QTextBrowser *v) { v->selectAll(); }},
    };
    for (const EditItem &item : kEditItems)
        bar->bind(this, QString::fromLatin1(item.name), [this, run = item.run](int) {
            run(m_viewer);
            return true;
        });
}

bool HelpWindowv3::dwCancelClose(bool)
{
    m_book.removeTemporaryFolder();
    return false;
}

bool HelpWindowv3::_FileReloadBook_Action()
{
    ReloadBook();
    return false;
}

bool HelpWindowv3::_FileRefreshPage_Action()
{
    RefreshPage();
    return false;
}

void HelpWindowv3::Viewer_TitleChanged(const QString &newTitle)
{
    if (!m_book.ForceBookName)
        setWindowTitle(newTitle);
}

bool HelpWindowv3::Viewer_CancelLoad(const QString &url)
{
    return m_book.HandleCommand(url, m_showingBookPage);
}

void HelpWindowv3::SearchField_GotFocus()
{
    if (m_search->text().compare(m_book.SearchCaption, Qt::CaseInsensitive) == 0)
        m_search->clear();
}

void HelpWindowv3::SearchField_LostFocus()
{
    if (m_search->text().isEmpty())
        m_search->setText(m_book.SearchCaption);
}

void HelpWindowv3::SearchField_TextChange()
{
    const QColor text = palette().color(QPalette::Text);
    QPalette p = m_search->palette();
    if (m_search->text().compare(m_book.SearchCaption, Qt::CaseInsensitive) == 0)
        p.setColor(QPalette::Text, kGreyCaption);
    else if (p.color(QPalette::Text) != text)
        p.setColor(QPalette::Text, text);
    else
        return;
    m_search->setPalette(p);
}

bool HelpWindowv3::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search) {
        if (event->type() == QEvent::FocusIn)
            SearchField_GotFocus();
        else if (event->type() == QEvent::FocusOut)
            SearchField_LostFocus();
    }
    return DeckedOutWindow::eventFilter(watched, event);
}

void HelpWindowv3::showPageFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    // Pictures and the style sheet lie beside the page file.
    m_viewer->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath() + QLatin1Char('/')));
    m_viewer->setSearchPaths({QFileInfo(file).absolutePath()});
    m_viewer->setHtml(QString::fromLatin1(f.readAll()));
    m_showingBookPage = true;
    // The viewer reports the title of each page that has one.
    const QString pageTitle = m_viewer->documentTitle();
    if (!pageTitle.isEmpty())
        Viewer_TitleChanged(pageTitle);
    m_toolbar->update();
}

void HelpWindowv3::followLink(const QUrl &url)
{
    const QString address = url.toString();
    if (Viewer_CancelLoad(address))
        return;
    // Anchors and other documents the viewer loads itself; a page from
    // elsewhere is no book page, so it may neither command nor open files.
    if (address.startsWith(QLatin1Char('#'))) {
        m_viewer->scrollToAnchor(address.mid(1));
        return;
    }
    const QUrl resolved = m_viewer->document()->baseUrl().resolved(url);
    // The viewer shows local files only; a secure web address it would load
    // as an empty page goes to the browser instead.
    if (!resolved.isLocalFile()) {
        UrlOpener::open(resolved);
        return;
    }
    m_viewer->setSource(resolved);
    m_showingBookPage = false;
}
