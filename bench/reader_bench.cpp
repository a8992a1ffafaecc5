// reader_bench KIND PATH: runs one of the readers that take files from outside
// over PATH, for bench/readers_memory.sh to time and measure.
//   ico, icns      an icon file, every size asked for
//   xmldict        a set, preferences or property list document
//   album          an album data property list
//   legacyset      a text of old set markup
//   reportprefs    a report preferences file (folder and name "Bench")
//   helpbook       a help book folder, its home page shown
//   helptextsize   the same, then the text made larger once
// reader_bench make-uniform-icns PATH writes an icns of one 512-pixel element
// holding a uniform 2048 x 2048 JPEG 2000 picture (a few hundred bytes).
// Exit status 0 when the reader returned, whatever it made of the input.
#include "core/ByteReader.h"
#include "help/HelpBook.h"
#include "media/AlbumDataReader.h"
#include "media/Jpeg2000Codec.h"
#include "media/iconObject.h"
#include "reports/ReportPrefs.h"
#include "sets/LegacyStyledTextMarkup.h"
#include "sets/XMLDictionary.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: reader_bench KIND PATH\n");
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (kind == "make-uniform-icns") {
        QImage uniform(2048, 2048, QImage::Format_ARGB32);
        uniform.fill(qRgba(10, 20, 30, 255));
        const QByteArray element = Jpeg2000Codec::encode(uniform);
        ByteWriter w(ByteOrder::Big);
        w.append("icns", 4);
        w.u32(uint32_t(element.size() + 16));
        w.append("ic09", 4);
        w.u32(uint32_t(element.size() + 8));
        w.append(element);
        QFile out(path);
        return !element.isEmpty() && out.open(QIODevice::WriteOnly) && out.write(w.bytes()) == w.bytes().size() ? 0 : 1;
    }
    if (kind == "ico" || kind == "icns") {
        iconObject icon{FolderItem(path)};
        int sizes = 0;
        for (const PicturePtr &p : {icon.Tiny(), icon.Small(), icon.WindowsToolBar(), icon.Large(), icon.Huge(),
                                    icon.Thumbnail(), icon.HiRes256(), icon.HiRes512()})
            sizes += p ? 1 : 0;
        std::printf("%d sizes\n", sizes);
    } else if (kind == "xmldict") {
        Dictionary d;
        const bool read = XMLDictionary::LoadXML(d, FolderItem(path));
        std::printf("%s, %d keys\n", read ? "read" : "refused", d.Count());
    } else if (kind == "album") {
        Dictionary d;
        const bool read = AlbumDataReader::load(d, FolderItem(path));
        std::printf("%s, %d keys\n", read ? "read" : "refused", d.Count());
    } else if (kind == "legacyset") {
        const StyledTextPtr text = LegacyStyledTextMarkup::convertStyledTextBFtoStyledText(QString::fromUtf8(readAll(path)));
        std::printf("%d paragraphs\n", text ? text->ParagraphCount() : 0);
    } else if (kind == "reportprefs") {
        std::printf("%d keys\n", ReportPrefs::decode(readAll(path), "Bench", "Bench").count());
    } else if (kind == "helpbook" || kind == "helptextsize") {
        HelpBook book;
        book.LoadHelpBook(FolderItem(path), "Default");
        if (kind == "helptextsize")
            book.ChangeTextSize(2);
        std::printf("%s\n", book.DisplayedSeriousError ? "error page" : "shown");
    } else {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    return 0;
}
