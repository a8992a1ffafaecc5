#include "engine/windows/UnprocessedFiles.h"

#include "core/FolderitemExtensions.h"
#include "engine/windows/ApplicationIcon.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>

namespace {

QPointer<UnprocessedFiles> g_window;

class IconCanvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, ApplicationIcon::pixmap(64));
    }
};

QFont smallSystemFont()
{
    QFont f = QApplication::font();
    f.setPixelSize(11);
    return f;
}

QLabel *label(QWidget *parent, const QString &text, const QFont &font, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    l->setAlignment(align | Qt::AlignTop);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    return l;
}

} // namespace

UnprocessedFiles *UnprocessedFiles::instance()
{
    if (!g_window)
        g_window = new UnprocessedFiles();
    return g_window;
}

bool UnprocessedFiles::isOpen() { return !g_window.isNull(); }

UnprocessedFiles::UnprocessedFiles() : QWidget(nullptr, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    resize(kWidth, kHeight);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Canvas1 = new IconCanvas(this);
    Canvas1->setFocusPolicy(Qt::NoFocus);

    QFont bold = QApplication::font();
    bold.setBold(true);
    stText[0] = label(this, QStringLiteral("Glimmerlay Encountered Errors while processing the following images."), bold,
                      Qt::AlignLeft);
    stText[1] = label(this,
                      QStringLiteral("The files listed below were not processed by Glimmerlay, the reason (if avilable) is "
                                     "listed next to the file."),
                      smallSystemFont(), Qt::AlignLeft);

    Listbox1 = new QTreeWidget(this);
    Listbox1->setColumnCount(3);
    Listbox1->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Reason"), QStringLiteral("Where")});
    Listbox1->setRootIsDecorated(false);
    Listbox1->setSortingEnabled(false);
    Listbox1->setSelectionMode(QAbstractItemView::SingleSelection);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Listbox1->setFont(smallSystemFont());
    Listbox1->header()->setSectionResizeMode(QHeaderView::Interactive);
    Listbox1->header()->setStretchLastSection(false);

    stText[2] = label(this, QStringLiteral("0 items"), smallSystemFont(), Qt::AlignHCenter);

    // Design places; resizeEvent keeps the locked edges.
    Canvas1->setGeometry(20, 14, 64, 64);
    stText[0]->setGeometry(96, 14, 384, 34);
    stText[1]->setGeometry(96, 60, 384, 34);
    Listbox1->setGeometry(0, 106, 500, 174);
    stText[2]->setGeometry(58, 282, 384, 14);
    for (int c = 0; c < 3; ++c)
        Listbox1->setColumnWidth(c, kWidth / 3);
}

void UnprocessedFiles::resizeEvent(QResizeEvent *event)
{
    const int dw = event->size().width() - kWidth;
    const int dh = event->size().height() - kHeight;
    // The texts keep their left and right margins, the list every edge, the
    // count its sides and the bottom; the icon stays where it is.
    stText[0]->setGeometry(96, 14, 384 + dw, 34);
    stText[1]->setGeometry(96, 60, 384 + dw, 34);
    Listbox1->setGeometry(0, 106, 500 + dw, 174 + dh);
    stText[2]->setGeometry(58, 282 + dh, 384 + dw, 14);
    QWidget::resizeEvent(event);
}

void UnprocessedFiles::Add(const FolderItem &file, const QString &reason)
{
    // A row without a file shows no name or path.
    Add(UnprocessedFile{file.isNull() ? QString() : file.name(), reason, FolderitemExtensions::UnixPath(file)});
}

void UnprocessedFiles::Add(const UnprocessedFile &file)
{
    auto *row = new QTreeWidgetItem(Listbox1);
    row->setText(0, file.name);
    row->setText(1, file.reason);
    row->setText(2, file.path);
    updateCount();
}

void UnprocessedFiles::updateCount()
{
    const int n = Listbox1->topLevelItemCount();
    stText[2]->setText(QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items")));
}

UnprocessedFilesWindowSink::UnprocessedFilesWindowSink(QObject *parent) : QObject(parent) {}

void UnprocessedFilesWindowSink::Add(const UnprocessedFile &file)
{
    // Queued, not blocking: the run must never wait on a window.
    QMetaObject::invokeMethod(this, [file] { UnprocessedFiles::instance()->Add(file); }, Qt::QueuedConnection);
}

void UnprocessedFilesWindowSink::Show()
{
    QMetaObject::invokeMethod(this, [] {
        UnprocessedFiles *w = UnprocessedFiles::instance();
        w->show();
        w->raise();
    }, Qt::QueuedConnection);
}
