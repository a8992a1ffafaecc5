#include "controls/DropFolderWell.h"

#include "controls/WellGeometry.h"
#include "core/FolderitemExtensions.h"
#include "core/Localized.h"
#include "core/PartsOfQRX.h"
#include "imaging/ImageFileImportAndExport.h"

#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The grey of the prompts.
const QColor kPromptGrey(100, 100, 100);
// Hidden entries are looked for only in folders smaller than this.
constexpr int kInvisibleScanLimit = 501;

struct ButtonPicture {
    const char *file;
    QStyle::StandardPixmap fallback;   // drawn when the file could not be loaded
};
constexpr ButtonPicture kButtonPictures[3] = {
    {"smallIconClose.png", QStyle::SP_DialogCloseButton},
    {"smallIconReveal.png", QStyle::SP_DirOpenIcon},
    {"smallIconInfo.png", QStyle::SP_MessageBoxInformation},
};

// Shared by every well; empty until loaded.
QImage g_buttonPictures[3];

void loadButtonPictures()
{
    if (!g_buttonPictures[0].isNull())
        return;
    const FolderItem resources = PartsOfQRX::ResourcesFolder();
    if (resources.isNull())
        return;
    // A missing picture falls back to a style icon; it is no reason for an alert.
    for (int i = 0; i < 3; ++i) {
        const Picture picture = ImageFileImportAndExport::OpenAsImage(resources.child(QString::fromLatin1(kButtonPictures[i].file)), false);
        g_buttonPictures[i] = picture.isNull() ? QImage() : picture.toARGB();
    }
}

QFont systemFont(int pixelSize, bool bold = false)
{
    QFont font;   // the application's font stands for the system font
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString counted(QString text, qsizetype n)
{
    return text.replace(QStringLiteral("<x>"), QString::number(n));
}

} // namespace

DropFolderWell::DropFolderWell(QWidget *parent) : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::TabFocus);
    // The drawing covers the whole well.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

DropFolderWell::~DropFolderWell() = default;

// ---- texts

QString DropFolderWell::DragFileFolderHere() { return Localized("DropFolderWell.DragFileFolderHere", QStringLiteral("Drag a file/folder here")); }
QString DropFolderWell::Dragfolderhere() { return Localized("DropFolderWell.Dragfolderhere", QStringLiteral("Drag a folder here")); }
QString DropFolderWell::DragFileHere() { return Localized("DropFolderWell.DragFileHere", QStringLiteral("Drag a file here")); }
QString DropFolderWell::orClicktoChoose() { return Localized("DropFolderWell.orClicktoChoose", QStringLiteral("or Click to choose")); }
QString DropFolderWell::NotCorrectlySetUp() { return Localized("DropFolderWell.NotCorrectlySetUp", QStringLiteral("Not correctly set-up")); }
QString DropFolderWell::NotFound() { return Localized("DropFolderWell.NotFound", QStringLiteral("(not found)")); }
QString DropFolderWell::SingleFile() { return Localized("DropFolderWell.SingleFile", QStringLiteral("Single File")); }
QString DropFolderWell::ContainsItems() { return Localized("DropFolderWell.ContainsItems", QStringLiteral("Contains <x> items")); }
QString DropFolderWell::items() { return Localized("DropFolderWell.items", QStringLiteral("<x> items")); }

// ---- items

void DropFolderWell::ensurenoNils()
{
    for (qsizetype i = m_items.size() - 1; i >= 0; --i)
        if (m_items[i].isNull())
            m_items.removeAt(i);
}

void DropFolderWell::itemsChanged()
{
    ensurenoNils();
    repaint();
    Q_EMIT Changed();
}

void DropFolderWell::setMyFiles(const QList<FolderItem> &items)
{
    m_items = items;
    itemsChanged();
}

FolderItem DropFolderWell::MyFile() const
{
    return m_items.size() == 1 ? m_items.first() : FolderItem();
}

void DropFolderWell::setMyFile(const FolderItem &item)
{
    if (item.isNull())
        return;
    m_items = {item};
    itemsChanged();
}

void DropFolderWell::RemoveFolderItems()
{
    m_items.clear();
    itemsChanged();
}

bool DropFolderWell::RevealAvailable() const
{
    return m_items.size() == 1;
}

bool DropFolderWell::GetInfoAvailable() const
{
    return m_items.size() == 1 && !m_items.first().isNull() && Hooks.CanShowFileInfo && Hooks.CanShowFileInfo(m_items.first());
}

void DropFolderWell::setDisplayPreview(const QImage &picture)
{
    m_preview = picture;
    m_previewScaled = QImage();
    update();
}

void DropFolderWell::resetButtonPictures()
{
    for (QImage &picture : g_buttonPictures)
        picture = QImage();
}

// ---- dropping

bool DropFolderWell::acceptsKind(const FolderItem &item) const
{
    return item.isDirectory() ? AcceptFolders : AcceptFiles;
}

void DropFolderWell::drop(const QList<FolderItem> &dragged, bool appendKeyDown)
{
    bool emptied = false;
    for (const FolderItem &item : dragged) {
        if (!item.isNull() && acceptsKind(item) && Hooks.ValidateFolderitem && Hooks.ValidateFolderitem(item)) {
            // The first item taken replaces what the well held, unless the
            // append key is down; later items of the same drop add to it.
            if (!emptied && !appendKeyDown) {
                m_items.clear();
                emptied = true;
            }
            m_items.append(item);
        }
        if (!allowmultipleitems)
            break;
    }
    itemsChanged();
}

void DropFolderWell::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DropFolderWell::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void DropFolderWell::dropEvent(QDropEvent *event)
{
    // A dragged entry that names no local file carries no item and is skipped
    // (it still counts as the first entry of a single-item well).
    QList<FolderItem> dragged;
    for (const QUrl &url : event->mimeData()->urls())
        dragged.append(url.isLocalFile() ? FolderItem(QFileInfo(url.toLocalFile()).absoluteFilePath()) : FolderItem());
    event->acceptProposedAction();
    // Alt stands for the Option key: held, the drop adds to the items.
    drop(dragged, event->modifiers().testFlag(Qt::AltModifier));
}

// ---- mouse and keys

int DropFolderWell::buttonAt(int x, int y) const
{
    for (int i = 0; i < 3; ++i)
        if (m_buttonLaidOut[i] && WellGeometry::hitsButton(QRect(ButtonX[i], ButtonY[i], ButtonW[i], ButtonH[i]), x, y))
            return i;
    return -1;
}

void DropFolderWell::mousePressEvent(QMouseEvent *event)
{
    m_pressTaken = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    switch (buttonAt(at.x(), at.y())) {
    case 0:
        RemoveFolderItems();
        return;
    case 1:
        if (!m_items.isEmpty())
            Q_EMIT ShowInOS(m_items.first());
        return;
    case 2:
        if (!m_items.isEmpty())
            Q_EMIT ShowFileInfo(m_items.first());
        return;
    default:
        m_pressTaken = true;
    }
}

void DropFolderWell::mouseReleaseEvent(QMouseEvent *)
{
    const bool taken = m_pressTaken;
    m_pressTaken = false;
    if (taken && isEnabled() && m_preview.isNull())
        Q_EMIT SelectFiles();
}

void DropFolderWell::keyPressEvent(QKeyEvent *event)
{
    // The keyboard's way to the chooser, as a click outside the small buttons.
    const bool choose = event->modifiers() == Qt::NoModifier
                        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    if (choose && m_preview.isNull()) {
        Q_EMIT SelectFiles();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- texts shown

QString DropFolderWell::folderCountLine(const FolderItem &folder) const
{
    if (m_count.path != folder.absolutePath() || m_count.entries < 0)
        return QString();
    int count = m_count.entries;
    if (!IncludeInvisibles && count < kInvisibleScanLimit && invisibleitemcache == folder.absolutePath())
        count -= m_count.InvisibleCount;
    return counted(ContainsItems(), count);
}

DropFolderWell::Lines DropFolderWell::lines() const
{
    Lines out;
    QString first;
    if (AcceptFiles && AcceptFolders)
        first = DragFileFolderHere();
    else if (AcceptFolders)
        first = Dragfolderhere();
    else if (AcceptFiles)
        first = DragFileHere();
    else
        first = NotCorrectlySetUp();
    out.promptFirst = first;
    out.promptSecond = orClicktoChoose();
    if (!m_preview.isNull() || m_items.isEmpty())
        return out;
    if (m_items.size() > 1) {
        out.name = counted(items(), m_items.size());
        return out;
    }
    const FolderItem &item = m_items.first();
    const bool exists = item.exists();
    out.name = exists ? item.displayName() : item.displayName() + QLatin1Char(' ') + NotFound();
    switch (includeiteminfo) {
    case 1:
        out.info = exists && item.isDirectory() ? folderCountLine(item) : SingleFile();
        break;
    case 2:
        // An item on no mounted volume gets no line.
        if (const auto volume = FolderitemExtensions::Volume(item))
            out.info = QStringLiteral("On ") + volume->Name();
        break;
    default:
        break;
    }
    return out;
}

// ---- folder count

void DropFolderWell::countFolder(const QString &path)
{
    if (m_counter && m_counter->isRunning())
        return;   // the running count's answer triggers the next drawing
    const bool scanInvisibles = !IncludeInvisibles && invisibleitemcache != path;
    if (!m_counter) {
        m_counter = new QFutureWatcher<FolderCount>(this);
        connect(m_counter, &QFutureWatcherBase::finished, this, [this] {
            const FolderCount result = m_counter->result();
            const QString before = MyFile().isNull() ? QString() : lines().info;
            m_count.path = result.path;
            m_count.entries = result.entries;
            if (result.invisibleCounted) {
                m_count.InvisibleCount = result.InvisibleCount;
                invisibleitemcache = result.path;
            }
            // Redraw only for a new answer, or drawing and counting would chase each other.
            if (!MyFile().isNull() && lines().info != before)
                update();
        });
    }
    m_counter->setFuture(QtConcurrent::run([path, scanInvisibles] {
        FolderCount result;
        result.path = path;
        int entries = 0;
        QDirIterator all(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (all.hasNext()) {
            all.next();
            ++entries;
        }
        result.entries = entries;
        if (scanInvisibles && entries < kInvisibleScanLimit) {
            result.invisibleCounted = true;
            QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            while (it.hasNext()) {
                const QFileInfo entry = it.nextFileInfo();
                // Links are followed: one whose target is gone is not there.
                if (entry.fileName().startsWith(QLatin1Char('.')) && entry.exists())
                    ++result.InvisibleCount;
            }
        }
        return result;
    }));
}

// ---- drawing

void DropFolderWell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadButtonPictures();
}

void DropFolderWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    updatecanvas(p);
}

void DropFolderWell::DrawIcon(QPainter &p, const FolderItem &item, int x, int y, int size)
{
    const QImage ownPicture = Hooks.OverrideIcon ? Hooks.OverrideIcon(item) : QImage();
    if (!ownPicture.isNull()) {
        p.drawImage(QRect(x, y, size, size), ownPicture);
        return;
    }
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(item.absolutePath()));
    icon.paint(&p, QRect(x, y, size, size));
}

void DropFolderWell::drawButtonPicture(QPainter &p, int i)
{
    const QImage &picture = g_buttonPictures[i];
    if (!picture.isNull()) {
        p.drawImage(ButtonX[i], ButtonY[i], picture);
        return;
    }
    style()->standardIcon(kButtonPictures[i].fallback, nullptr, this).paint(&p, QRect(ButtonX[i], ButtonY[i], ButtonW[i], ButtonH[i]));
}

void DropFolderWell::updatecanvas(QPainter &p)
{
    const int W = width(), H = height();
    m_buttonLaidOut = {};
    p.fillRect(rect(), palette().window());

    QStyleOptionFrame box;
    box.initFrom(this);
    box.rect = rect();
    box.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_FrameGroupBox, &box, &p, this);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }

    if (!m_preview.isNull()) {
        const QSize size = WellGeometry::scaledToFit(QSize(W - WellGeometry::kPreviewMargin, H - WellGeometry::kPreviewMargin), m_preview.size());
        if (size.isEmpty())
            return;
        if (m_previewScaled.size() != size)
            m_previewScaled = m_preview.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(WellGeometry::centred(QSize(W, H), size), m_previewScaled);
        return;
    }

    if (!m_items.isEmpty() && m_items.size() == 1 && includeiteminfo == 1 && m_items.first().isDirectory())
        countFolder(m_items.first().absolutePath());
    const Lines text = lines();

    p.setPen(kPromptGrey);
    if (m_items.isEmpty()) {
        p.setFont(systemFont(14));
        const QFontMetrics fm = p.fontMetrics();
        p.drawText(int((W - fm.horizontalAdvance(text.promptFirst)) / 2.0), int(H / 2.0 - (fm.height() - fm.ascent())), text.promptFirst);
        p.drawText(int((W - fm.horizontalAdvance(text.promptSecond)) / 2.0), int(H / 2.0 + fm.ascent()), text.promptSecond);
        return;
    }

    p.setFont(systemFont(9));
    {
        const QString prompt = text.promptFirst + QLatin1Char(' ') + text.promptSecond;
        const QFontMetrics fm = p.fontMetrics();
        p.drawText(int((W - fm.horizontalAdvance(prompt)) / 2.0), H - fm.ascent(), prompt);
    }

    p.setPen(Qt::black);
    const int left = int((W - WellGeometry::kIconBoxSize) / 2.0);
    const int top = WellGeometry::kIconBoxTop;
    if (m_items.size() == 1) {
        const FolderItem &item = m_items.first();
        if (item.exists()) {
            DrawIcon(p, item, left, top, WellGeometry::kIconBoxSize);
        } else {
            p.setFont(systemFont(64));
            const QFontMetrics fm = p.fontMetrics();
            const QString glyph = QStringLiteral("?");
            const int x = int((W - fm.horizontalAdvance(glyph)) / 2.0);
            const std::pair<QColor, int> layers[] = {{palette().dark().color(), -1}, {palette().light().color(), 1}, {Qt::black, 0}};
            for (const auto &[colour, shift] : layers) {
                p.setPen(colour);
                p.drawText(x, top + fm.ascent() + shift, glyph);
            }
            p.setPen(Qt::black);
        }
    } else {
        const QList<WellGeometry::PileIcon> pile = WellGeometry::iconPile(int(m_items.size()));
        for (int i = 0; i < pile.size(); ++i)
            DrawIcon(p, m_items[i], left + pile[i].x, top + pile[i].y, pile[i].size);
    }

    const int plainHeight = QFontMetrics(systemFont(11)).height();
    const int boldHeight = QFontMetrics(systemFont(11, true)).height();
    const int nameBaseline = top + WellGeometry::kIconBoxSize + plainHeight;
    // Long names are shortened in the middle rather than cut at the well's edges.
    const auto drawCentred = [&](const QString &line, const QFont &font, int baseline) {
        p.setFont(font);
        const QFontMetrics fm(font);
        const QString shown = fm.elidedText(line, Qt::ElideMiddle, W - 8);
        p.drawText(int((W - fm.horizontalAdvance(shown)) / 2.0), baseline, shown);
    };
    drawCentred(text.name, systemFont(11, true), nameBaseline);
    drawCentred(text.info, systemFont(11), nameBaseline + boldHeight);

    const int k = (RevealAvailable() ? 1 : 0) + (GetInfoAvailable() ? 1 : 0);
    for (int i = 0; i <= k; ++i) {
        const QRect button = WellGeometry::smallButton(i);
        ButtonX[i] = button.x();
        ButtonY[i] = button.y();
        ButtonW[i] = button.width();
        ButtonH[i] = button.height();
        m_buttonLaidOut[i] = true;
    }
    drawButtonPicture(p, 0);
    if (RevealAvailable())
        drawButtonPicture(p, 1);
    if (GetInfoAvailable())
        drawButtonPicture(p, 2);
}
