#include "help/HelpBook.h"

#include "core/GlobalApplicationSpecificProperties.h"
#include "core/SafeFile.h"
#include "help/HelpToolbar.h"
#include "imaging/PngReducedReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto kOpen = QLatin1StringView("<helpviewer>");
constexpr auto kClose = QLatin1StringView("</helpviewer>");
constexpr auto kImage = QLatin1StringView("<img src=");
// Book files are small text; anything far larger is not a page of ours.
constexpr qint64 kMaxBookFile = 16 * 1024 * 1024;

// A page may grow by includes up to this many characters.
constexpr qsizetype kMaxPage = kMaxBookFile;
// An icon strip larger than this is not decoded whole.
constexpr qint64 kMaxStripPixels = 16 * 1024 * 1024;

// Reads a regular file of at most maxBytes whole. A pipe, socket or device is
// never read: opening one could wait for ever. The open does not wait, and the
// opened file itself is checked.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    QFile f;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes
        || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    bytes = f.read(maxBytes + 1);
    return bytes.size() <= maxBytes;
}

// Reads a book file whole, byte for byte as Latin-1 so the page file gets the
// same bytes back. False when it cannot be opened, is no regular file or is too large.
bool readBookFile(const FolderItem &file, QString &text)
{
    QByteArray bytes;
    if (!readRegularFile(file.absolutePath(), kMaxBookFile, bytes))
        return false;
    text = QString::fromLatin1(bytes);
    return true;
}

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Replaces what the temporary folder holds under the name with a copy of source.
void copyBeside(const FolderItem &source, const FolderItem &temporaryFolder)
{
    const FolderItem target = temporaryFolder.child(source.name());
    QByteArray bytes;
    if (target.isNull() || !readRegularFile(source.absolutePath(), kMaxBookFile, bytes))
        return;
    SafeFile::writeBytes(target.absolutePath(), bytes);
}

// An icon strip no taller than the toolbar: a larger one is read reduced, and
// one of very many pixels only through the PNG reader that never holds it whole.
QImage readStrip(const QString &path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid())
        return reader.read();
    const bool tall = size.height() > HelpToolbar::kHeight;
    const bool huge = qint64(size.width()) * size.height() > kMaxStripPixels;
    if (!tall && !huge)
        return reader.read();
    if (!tall)
        return QImage();
    const QSize fitted(std::max(2, int(qint64(size.width()) * HelpToolbar::kHeight / size.height())), HelpToolbar::kHeight);
    if (reader.format() == "png") {
        Picture reduced;
        if (PngReducedReader::read(path, std::max(fitted.width(), fitted.height()), &reduced) == PngReducedReader::Result::Read)
            return reduced.image();
    }
    if (huge)
        return QImage();
    reader.setScaledSize(fitted);
    return reader.read();
}
} // namespace

// ---- the page language -------------------------------------------------------

void HelpPageText::walk(const QString &text, const std::function<void(const QString &)> &pageText,
                        const std::function<void(const QString &)> &command)
{
    if (!text.contains(kOpen)) {
        pageText(text);
        return;
    }
    const QStringList pieces = text.split(kClose);
    for (const QString &piece : pieces) {
        const qsizetype open = piece.indexOf(kOpen);
        if (open < 0) {
            pageText(piece);
            continue;
        }
        pageText(piece.left(open));
        const qsizetype start = open + kOpen.size();
        const qsizetype second = piece.indexOf(kOpen, start);
        const QString block = piece.mid(start, second < 0 ? -1 : second - start);
        for (const QString &part : block.split(QLatin1Char(';'))) {
            const QString c = part.trimmed();
            if (!c.isEmpty())
                command(c);
        }
    }
}

void HelpPageText::splitCommand(const QString &command, QString &name, QString &value)
{
    const QStringList parts = command.split(QLatin1Char('='));
    name = parts.value(0);
    value = parts.value(1);
    value.remove(QLatin1Char('"'));
}

QStringList HelpPageText::imageNames(const QString &html)
{
    QStringList names;
    qsizetype hit = html.indexOf(kImage);
    while (hit >= 0) {
        qsizetype start = hit + kImage.size();
        const bool isQuoted = start < html.size() && html.at(start) == QLatin1Char('"');
        if (isQuoted)
            ++start;
        qsizetype end = start;
        while (end < html.size()) {
            const QChar c = html.at(end);
            if (c == QLatin1Char('"') || c == QLatin1Char(' '))
                break;
            // An unquoted source ends where its tag does: at white space or
            // at the tag's closing bracket, "/>" included.
            if (!isQuoted && (c.isSpace() || c == QLatin1Char('>')))
                break;
            ++end;
        }
        QString name = html.mid(start, end - start);
        if (!isQuoted && end < html.size() && html.at(end) == QLatin1Char('>') && name.endsWith(QLatin1Char('/')))
            name.chop(1);
        names.append(name);
        hit = html.indexOf(kImage, start);
    }
    return names;
}

double HelpPageText::requiredVersion(const QString &value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    if (!value.contains(QLatin1Char('.')) && v >= 100)
        return v / 100.0;
    return v;
}

// ---- the book ----------------------------------------------------------------

HelpBook::HelpBook() = default;
HelpBook::~HelpBook() = default;

bool HelpBook::readableInBook(const FolderItem &file) const
{
    const QFileInfo info(file.absolutePath());
    if (file.isNull() || !info.isFile())
        return false;
    // A name that leads, through a link, out of the book's folder is refused.
    const QString book = QFileInfo(HelpBookSource.absolutePath()).canonicalFilePath();
    return !book.isEmpty() && info.canonicalFilePath().startsWith(book + QLatin1Char('/'));
}

FolderItem HelpBook::languageFolder() const
{
    return HelpBookSource.child(Language);
}

void HelpBook::clearBook()
{
    ButtonCaptions.clear();
    ButtonIcons.clear();
    ButtonActions.clear();
    SearchCaption.clear();
    homepage.clear();
    BookName.clear();
    ForceBookName = false;
    BookCreatorName.clear();
    BookCreatorCompany.clear();
    BookCreatorURL.clear();
    BookVersion.clear();
    BookComment.clear();
    csspage.clear();
    BookDate = QDate();
    History.clear();
    currentpage.clear();
}

void HelpBook::ShowPage(const QString &name)
{
    if (!HelpBookSource.isNull())
        ParsePage(languageFolder().child(name));
}

void HelpBook::RefreshPage()
{
    HandleCommand(QStringLiteral("page:") + currentpage);
}

void HelpBook::ReloadBook()
{
    clearBook();
    if (!HelpBookSource.isNull())
        LoadHelpBook(HelpBookSource, Language);
}

void HelpBook::makeTemporaryFolder()
{
    // A private folder of unpredictable name, made once per viewer and removed
    // with it: a shared temporary folder must not let others place our page.
    m_temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/HelpViewerv3-XXXXXX"));
    if (m_temp->isValid())
        TemporaryFile = FolderItem(m_temp->path()).child(QStringLiteral("webpage.html"));
}

void HelpBook::removeTemporaryFolder()
{
    m_temp.reset();
    TemporaryFile = FolderItem();
}

void HelpBook::LoadHelpBook(const FolderItem &book, const QString &language)
{
    if (TemporaryFile.isNull())
        makeTemporaryFolder();
    // An earlier error page must not stop this load after its book information.
    DisplayedSeriousError = false;
    Language = language;

    QString message;
    const QString notHelp = QStringLiteral("Unable to load the help because the help file is not a helpfile: ");
    FolderItem folder;
    if (book.isNull()) {
        message = QStringLiteral("Unable to load the help because the help file passed is actually NIL");
    } else if (!book.exists()) {
        message = QStringLiteral("Unable to load the help because the help file (") + book.shellPath()
            + QStringLiteral(") passed does not exist.");
    } else if (!book.isReadable()) {
        message = QStringLiteral("Unable to load the help because the help file is not readable.");
    } else if (!book.isDirectory()) {
        message = QStringLiteral("Unable to load the help because the help file is not a help file: Not a document bundle");
    } else {
        if (!book.child(Language).exists())
            Language = QStringLiteral("Default");
        folder = book.child(Language);
        const FolderItem info = folder.child(QStringLiteral("bookinfo.txt"));
        if (!folder.exists())
            message = notHelp + QStringLiteral("No default directory");
        else if (!folder.isDirectory())
            message = notHelp + QStringLiteral("Default directory is actually a file");
        else if (!info.exists())
            message = notHelp + QStringLiteral("No Book Info Page");
        else if (info.isDirectory())
            message = notHelp + QStringLiteral("Book Info Page is a directory");
    }

    if (message.isEmpty()) {
        // A second load of a book starts from what this book declares alone,
        // so its toolbar buttons are not added twice.
        clearBook();
        HelpBookSource = book;
        ParsePage(folder.child(QStringLiteral("bookinfo.txt")));
        if (!DisplayedSeriousError) {
            if (homepage.isEmpty())
                message = QStringLiteral("No home page has been declared, please use the command 'homepage=\"<home page file name>\";' in the book info file.");
            else
                ParsePage(languageFolder().child(homepage));
        }
    }
    if (!message.isEmpty())
        DisplaySeriousError(message);
    if (showWindow)
        showWindow();
}

void HelpBook::ParsePage(const FolderItem &page)
{
    const QString because = QStringLiteral("Help Viewer cannot display the requested Help page because ");
    if (page.isNull()) {
        DisplaySeriousError(because + QStringLiteral("the file to read is NIL"));
        return;
    }
    if (!page.exists()) {
        DisplaySeriousError(because + QStringLiteral("the file ") + quoted(page.name())
                            + QStringLiteral(" does not exist. Please inform the vendor of the software application."));
        return;
    }
    if (!page.isReadable()) {
        DisplaySeriousError(because + QStringLiteral("the file ") + quoted(page.name())
                            + QStringLiteral(" is currently unreadable, you do not have permissions to read this file."));
        return;
    }
    QString text;
    if (!readableInBook(page) || !readBookFile(page, text)) {
        DisplaySeriousError(because + QStringLiteral("it was unable to correctly open the page."));
        return;
    }

    QString output;
    QString error;
    HelpPageText::walk(
        text, [&](const QString &pageText) { output += pageText; },
        [&](const QString &command) { runCommand(command, output, error); });
    gatherImages(output, error);
    if (!error.isEmpty()) {
        DisplaySeriousError(error);
        return;
    }
    if (output.trimmed().isEmpty())
        return;
    if (!writePage(output))
        return;
    if (!currentpage.isEmpty()) {
        if (!History.isEmpty() && History.last().compare(currentpage, Qt::CaseInsensitive) == 0)
            History.removeLast();
        History.append(currentpage);
    }
    currentpage = page.name();
    showPageFile();
    if (!m_anchor.isEmpty() && showAnchor)
        showAnchor(m_anchor);
}

void HelpBook::runCommand(const QString &command, QString &output, QString &error)
{
    QString name, value;
    HelpPageText::splitCommand(command, name, value);
    const auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };

    if (is("Requires")) {
        const double needed = HelpPageText::requiredVersion(value);
        if (needed > kViewerVersion + 1e-9)
            error = QStringLiteral("This help book requires version ") + QString::number(needed, 'f', 2)
                + QStringLiteral(" of Help Viewer, this version is ") + QString::number(kViewerVersion, 'f', 2);
    } else if (is("buttoncaption")) {
        ButtonCaptions.append(value);
    } else if (is("buttonicon")) {
        ButtonIcons.append(buttonIcon(value));
    } else if (is("buttonaction")) {
        ButtonActions.append(value);
    } else if (is("searchcaption")) {
        SearchCaption = value;
    } else if (is("creator")) {
        BookCreatorName = value;
    } else if (is("comapny")) {
        BookCreatorCompany = value;
    } else if (is("bookname")) {
        ForceBookName = value.endsWith(QLatin1String(":forced"), Qt::CaseInsensitive);
        BookName = ForceBookName ? value.chopped(7) : value;
    } else if (is("url")) {
        BookCreatorURL = value;
    } else if (is("version")) {
        BookVersion = value;
    } else if (is("homepage")) {
        homepage = value;
    } else if (is("comment")) {
        BookComment = value;
    } else if (is("include")) {
        // Names refused by child() ("/", "..") read as missing. The included
        // text is not searched for blocks, so an include cannot recurse.
        const FolderItem file = languageFolder().child(value);
        const QString notice = QStringLiteral("!! The file &quot;") + value + QStringLiteral("&quot; cannot be included in this page because ");
        QString included;
        if (!file.exists() || !readableInBook(file))
            output += notice + QStringLiteral("it doesn't exist !!");
        else if (QFileInfo(file.absolutePath()).size() > kMaxPage - output.size())
            output += notice + QStringLiteral("the page would be too large !!");
        else if (!file.isReadable() || !readBookFile(file, included))
            output += notice + QStringLiteral("you do not have permission to read the file !!");
        else if (included.size() > kMaxPage - output.size())
            output += notice + QStringLiteral("the page would be too large !!");
        else
            output += included;
    } else if (is("title")) {
        if (!ForceBookName) {
            title = value;
            if (setTitle)
                setTitle(value);
        }
    } else if (is("csspage")) {
        csspage = value;
        const FolderItem sheet = languageFolder().child(value);
        if (readableInBook(sheet))
            copyBeside(sheet, temporaryFolder());
    } else if (is("date")) {
        const QDate d(value.mid(0, 4).toInt(), value.mid(4, 2).toInt(), value.mid(6, 2).toInt());
        BookDate = d.isValid() ? d : QDate();
    } else if (is("insert")) {
        if (insertString)
            output += insertString(value);
    }
}

void HelpBook::gatherImages(const QString &output, QString &error)
{
    const FolderItem images = HelpBookSource.child(QStringLiteral("Images"));
    QSet<QString> seen;
    for (const QString &name : HelpPageText::imageNames(output)) {
        // Each picture is copied once, however often the page shows it.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        const QString unable = QStringLiteral("Unable to load the image ") + quoted(name);
        if (!images.exists() || !images.isDirectory()) {
            error = unable + QStringLiteral(" because there is no \"images\" folder in the help book. Please inform the vendor of this help book.");
            continue;
        }
        const FolderItem file = images.child(name);
        if (!file.exists() || !readableInBook(file))
            error = unable + QStringLiteral(" because it doesn't exist.");
        else if (!file.isReadable())
            error = unable + QStringLiteral(" because you do not have enough permissions to read the file.");
        else
            copyBeside(file, temporaryFolder());
    }
}

QImage HelpBook::buttonIcon(const QString &name) const
{
    const FolderItem file = HelpBookSource.child(QStringLiteral("Images")).child(name);
    if (!readableInBook(file))
        return QImage();
    const QImage strip = readStrip(file.absolutePath());
    if (strip.width() < 2)
        return QImage();
    // Left half the picture, right half its mask: black opaque, white clear.
    const int w = strip.width() / 2;
    const int h = strip.height();
    QImage icon = strip.copy(0, 0, w, h).convertToFormat(QImage::Format_ARGB32);
    const QImage mask = strip.copy(w, 0, w, h).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const uchar *m = mask.constScanLine(y);
        auto *px = reinterpret_cast<QRgb *>(icon.scanLine(y));
        for (int x = 0; x < w; ++x)
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), 255 - m[x]);
    }
    return icon;
}

bool HelpBook::writePage(const QString &html)
{
    if (TemporaryFile.isNull())
        return false;
    return SafeFile::writeBytes(TemporaryFile.absolutePath(), html.toLatin1());
}

void HelpBook::showPageFile()
{
    if (showFile)
        showFile(TemporaryFile.absolutePath());
    if (redrawToolbar)
        redrawToolbar();
}

// ---- the viewer's own pages -------------------------------------------------

QString HelpBook::HTMLHeader(const QString &title)
{
    const QString font = QStringLiteral("font-family: \"Lucida Grande\";\n");
    return QStringLiteral("<html>\n<head>\n<title>") + title + QStringLiteral("</title>\n")
        + QStringLiteral("<style type=\"text/css\">\n<!--\nbody {\n") + font + QStringLiteral("font-size: 13px }\ntd {\n") + font
        + QStringLiteral("font-size: 13px }\nh1 {\n") + font + QStringLiteral("font-size: 15px }\n-->\n</style>\n</head>\n");
}

QString HelpBook::About()
{
    return QStringLiteral("Help Viewer v") + QString::number(kViewerVersion, 'f', 2)
        + QStringLiteral(", the help viewer of Glimmerlay.");
}

void HelpBook::leaveForOwnPage()
{
    if (!currentpage.isEmpty())
        History.append(currentpage);
    currentpage = QStringLiteral("ErrorMessage");
    if (redrawToolbar)
        redrawToolbar();
}

namespace {

QString errorEscaped(QString s)
{
    s.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    s.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    s.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    s.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1String("\n\r"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

// A stop sign: a red octagon with a white bar, drawn here so the page needs no
// icon theme.
QImage stopIcon()
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::white); // the bitmap keeps no transparency
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF octagon[] = {{10, 1}, {22, 1}, {31, 10}, {31, 22}, {22, 31}, {10, 31}, {1, 22}, {1, 10}};
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(200, 20, 20));
    p.drawPolygon(octagon, 8);
    p.fillRect(QRectF(7, 13, 18, 6), Qt::white);
    return icon;
}

} // namespace

void HelpBook::DisplaySeriousError(const QString &message)
{
    leaveForOwnPage();
    const QString page = HTMLHeader(QStringLiteral("Help Viewer Critical Error"))
        + QStringLiteral("<p><table border=0 width=100%><tr><td valign=top><img src=icon.bmp width=48 height=48></td><td><h1>Help Viewer Critical Error</h1>\n")
        + QStringLiteral("<p>") + errorEscaped(message) + QStringLiteral("</p>\n")
        + QStringLiteral("</td></tr></table></p></body>\n</html>\n");
    if (writePage(page)) {
        const FolderItem icon = temporaryFolder().child(QStringLiteral("icon.bmp"));
        if (!icon.isNull())
            stopIcon().save(icon.absolutePath(), "BMP");
        if (showFile)
            showFile(TemporaryFile.absolutePath());
    } else if (messageBox) {
        messageBox(QStringLiteral("Help Viewer Critical Error\r\rHelp Viewer v3.0 encountered an error \"") + message
                   + QStringLiteral("\", and while trying to display that error it encountered another one which prevented the standard error handler from firing ")
                   + QStringLiteral("this is most likly due to a permissions error on your hard drive as Help Viewer v3 was unable access the temporary folder ")
                   + QStringLiteral("on your computer. We recomend that you repair your permissions on your computer. If you are unsure of how to do this then ")
                   + QStringLiteral("please contact ") + GlobalApplicationSpecificProperties::ApplicationPublisherName()
                   + QStringLiteral(" using the \"e-mail support...\" option on the \"Help\"menu of this product."));
    }
    DisplayedSeriousError = true;
}

void HelpBook::DrawAboutPage()
{
    leaveForOwnPage();
    QString page = HTMLHeader(QStringLiteral("About")) + QStringLiteral("\n<table border=0>\n")
        + QStringLiteral("<tr><td colspan=2><h1>Help Book Information</h1></td></tr>\n");
    const auto row = [&page](const QString &label, const QString &value) {
        if (!value.isEmpty())
            page += QStringLiteral("<tr><td align=right><b>") + label + QStringLiteral(":</b></td><td>") + value + QStringLiteral("</td></tr>\n");
    };
    row(QStringLiteral("Help Book Name"), BookName);
    row(QStringLiteral("Version"), BookVersion);
    if (BookDate.isValid())
        row(QStringLiteral("Published"), QLocale().toString(BookDate, QLocale::LongFormat));
    row(QStringLiteral("Author"), BookCreatorName);
    row(QStringLiteral("Company"), BookCreatorCompany);
    if (!BookCreatorURL.isEmpty())
        row(QStringLiteral("URL"), QStringLiteral("<a href=\"") + BookCreatorURL + QStringLiteral("\">") + BookCreatorURL + QStringLiteral("</a>"));
    if (!BookComment.isEmpty())
        page += QStringLiteral("<tr><td colspan=2><b>Comment:</b><br>") + BookComment + QStringLiteral("</td></tr>\n");
    page += QStringLiteral("<tr><td colspan=2><h1>Help Viewer Information</h1></td></tr>\n");
    row(QStringLiteral("Version"), QString::number(kViewerVersion, 'f', 2));
    page += QStringLiteral("<tr><td colspan=2><p>Help Viewer, written for Glimmerlay by its own developers.</p>")
        + QStringLiteral("<p>For more on the viewer, see the application's support pages.</p></td></tr>\n");
    page += QStringLiteral("</table>\n</body>\n</html>\n");
    if (writePage(page) && showFile)
        showFile(TemporaryFile.absolutePath());
}

// ---- links and commands ------------------------------------------------------

QString HelpPageText::resizedFonts(const QString &css, int amount)
{
    static const QLatin1StringView key("font-size: ");
    // One pass: the sheet is copied up to each number, then the new number.
    QString text;
    qsizetype copied = 0;
    qsizetype pos = css.indexOf(key, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        const qsizetype start = pos + key.size();
        // Only the number is edited, so a size in em, % or a keyword is left
        // alone rather than swallowing the sheet up to the next "p".
        qsizetype end = start;
        while (end < css.size() && (css.at(end).isDigit() || css.at(end) == QLatin1Char('.') || css.at(end) == QLatin1Char('"')))
            ++end;
        QString number = css.mid(start, end - start);
        number.remove(QLatin1Char('"'));
        if (!number.isEmpty() || end == css.size()) {
            text += QStringView(css).mid(copied, start - copied);
            text += QString::number(qMax(1, qRound(number.toDouble()) + amount));
            copied = end;
        }
        pos = css.indexOf(key, end, Qt::CaseInsensitive);
    }
    text += QStringView(css).mid(copied);
    return text;
}

QString HelpPageText::midReplace(const QString &source, int start, int length, const QString &replacement)
{
    const qsizetype from = std::clamp<qsizetype>(start - 1, 0, source.size());
    const qsizetype rest = std::min<qsizetype>(source.size(), from + std::max(0, length));
    return source.left(from) + replacement + source.mid(rest);
}

bool HelpBook::HandleCommand(const QString &address, bool fromBook)
{
    const auto startsWith = [&address](const char *prefix) { return address.startsWith(QLatin1String(prefix), Qt::CaseInsensitive); };
    if (startsWith("http://") || startsWith("mailto:")) {
        if (openUrl)
            openUrl(address);
        return true;
    }
    if (startsWith("cmd:") || startsWith("page:")) {
        if (!fromBook)
            return true; // refused, and not loaded either
        if (startsWith("page:")) {
            // "page:name.html#anchor" shows the page at that anchor.
            const QString target = address.mid(5);
            const qsizetype hash = target.indexOf(QLatin1Char('#'));
            m_anchor = hash < 0 ? QString() : target.mid(hash + 1);
            ParsePage(languageFolder().child(hash < 0 ? target : target.left(hash)));
            m_anchor.clear();
            return true;
        }
        const QString command = address.mid(4);
        const auto is = [&command](const char *c) { return command.compare(QLatin1String(c), Qt::CaseInsensitive) == 0; };
        if (is("back"))
            goBack();
        else if (is("home"))
            ParsePage(languageFolder().child(homepage));
        else if (is("printpage"))
            ;
        else if (is("uptext"))
            ChangeTextSize(2);
        else if (is("downtext"))
            ChangeTextSize(-2);
        else if (is("about"))
            DrawAboutPage();
        else if (appCommand) {
            appCommand(command);
        }
        return true;
    }
    if (address.contains(QLatin1Char('#')) || address.endsWith(QLatin1String(".html"), Qt::CaseInsensitive))
        return false;
    const QUrl url(address);
    if (fromBook && url.isLocalFile()) {
        const QFileInfo file(url.toLocalFile());
        if (file.exists() && file.isFile() && openFile)
            openFile(file.absoluteFilePath());
    }
    return false;
}

void HelpBook::goBack()
{
    if (History.isEmpty())
        return;
    const QString page = History.takeLast();
    ParsePage(languageFolder().child(page));
    if (!History.isEmpty())
        History.removeLast();
}

void HelpBook::ChangeTextSize(int amount)
{
    const QString as = QStringLiteral("Unable to adjust the text size as ");
    if (csspage.isEmpty()) {
        DisplaySeriousError(as + QStringLiteral("no css page has been specified within the Book Info data."));
        return;
    }
    const FolderItem sheet = temporaryFolder().child(csspage);
    if (!sheet.exists() || sheet.isDirectory()) {
        DisplaySeriousError(as + QStringLiteral("for some reason the css data is not where it should be."));
        return;
    }
    QString css;
    if (!sheet.isWritable() || !sheet.isReadable() || !readBookFile(sheet, css)) {
        DisplaySeriousError(as + QStringLiteral("you do not have the correct permissions to modify the css data."));
        return;
    }
    if (!SafeFile::writeBytes(sheet.absolutePath(), HelpPageText::resizedFonts(css, amount).toLatin1())) {
        DisplaySeriousError(as + QStringLiteral("you do not have the correct permissions to modify the css data."));
        return;
    }
    showPageFile();
}
