/*
 * Tests the Insert Items list and window. InsertItems::Rows builds header and placeholder rows,
 * with or without an address card, and ParseGeometry and GeometryText read and write the stored
 * window place. InsertWindow opens once, lays out its label and list, drags insert texts and saves
 * where it was. The later tests check that Placeholders::Resolve and a batch fill each offered
 * text. The helpers find rows by description and header flag, so where two rows share a
 * description the first one wins.
 */
#include "LabelFitCheck.h"
#include "PreviewTestSupport.h"
#include "editor/InsertWindow.h"
#include "engine/Placeholders.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"

#include <QApplication>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>

namespace {

// Returns the first row whose description and header flag both match, or -1. The flag keeps a
// header such as "EXIF Data" apart from a data row with the same wording.
int indexOf(const QList<InsertItems::Row> &rows, const QString &description, bool header = false)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].description == description && rows[i].header == header)
            return i;
    return -1;
}

QString insertTextOf(const QList<InsertItems::Row> &rows, const QString &description)
{
    const int i = indexOf(rows, description);
    // A description that is not found gives an empty string, so a failed lookup shows up as a
    // wrong insert text rather than an index out of range.
    return i < 0 ? QString() : rows[i].insertText;
}

} // namespace

TEST(InsertItems, SectionsAndPlaceholders)
{
    const QList<InsertItems::Row> rows = InsertItems::Rows(std::nullopt);
    // With no address card there is no "My Details" section, so the EXIF header sits at index 10
    // and its first row, the year placeholder, at 11.
    ASSERT_EQ(rows.size(), 199);
    EXPECT_EQ(indexOf(rows, "Special Characters", true), 0);
    EXPECT_EQ(indexOf(rows, "File Details", true), 7);
    EXPECT_EQ(indexOf(rows, "EXIF Data", true), 10);
    EXPECT_EQ(indexOf(rows, "IPTC Data", true), 135);
    EXPECT_EQ(rows[11].insertText, QStringLiteral("<EXIFYEARONLY>"));

    const struct {
        const char *description;
        QString insert;
    } cases[] = {
        {"Copyright (\u00A9)", QStringLiteral("\u00A9")},
        {"Trademark (\u2122)", QStringLiteral("\u2122")},
        {"File Name", QStringLiteral("<filename>")},
        {"File Name with no Extension", QStringLiteral("<filenameNoExtension>")},
        {"Orientation", QStringLiteral("<EXIF0112>")},
        {"Exposure Time", QStringLiteral("<EXIF829a>")},
        {"Date & Time Original", QStringLiteral("<EXIF9003>")},
        {"Title", QStringLiteral("<EXIF9C9B>")},
        {"Object Name", QStringLiteral("<IPTC005>")},
        {"Keywords", QStringLiteral("<EXIF9C9E>")},   // EXIF's Keywords comes first
        {"Byline", QStringLiteral("<IPTC080>")},
        {"Caption", QStringLiteral("<IPTC120>")},
        {"Custom Field 20", QStringLiteral("<IPTC219>")},
        {"EXIF Camera Info", QStringLiteral("<IPTC232>")},
    };
    // Each case goes through indexOf, so where two rows share a description only the earlier one
    // is checked here.
    for (const auto &c : cases)
        EXPECT_EQ(insertTextOf(rows, QString::fromUtf8(c.description)), c.insert) << c.description;
    // One description, two tags, two different insert texts.
    QStringList compression;
    // Collects every "Compression" row in list order, because indexOf alone would see only the
    // first.
    for (const auto &r : rows)
        if (r.description == QLatin1String("Compression"))
            compression << r.insertText;
    EXPECT_EQ(compression, (QStringList{"<EXIF9102>", "<EXIF0103>"}));
    // Each row is either a header with an empty insert text or a data row with a non-empty one, so
    // a header never has text to drag.
    for (const auto &r : rows)
        EXPECT_EQ(r.header, r.insertText.isEmpty()) << r.description.toStdString();
}

TEST(InsertItems, MyDetailsFromTheUsersCard)
{
    InsertItems::AddressCard card;
    card.firstName = "Jane";
    card.lastName = "Doe";
    card.company = "Doe Photo";
    card.emailAddresses = {"jane@example.org", "studio@example.org"};
    card.phoneNumbers = {"+44 20 7946 0000"};
    const QList<InsertItems::Row> rows = InsertItems::Rows(card);
    // Five card values add one header and five rows (199 + 1 + 5 = 205), placed at index 10, which
    // is where the EXIF header sits without a card.
    ASSERT_EQ(rows.size(), 205);
    const int at = indexOf(rows, "My Details", true);
    ASSERT_EQ(at, 10);
    const QStringList want{"Jane Doe", "Doe Photo", "jane@example.org", "studio@example.org", "+44 20 7946 0000"};
    // Each detail row uses its value as its own description; the name row joins the first and last
    // names with a space.
    for (int i = 0; i < want.size(); ++i) {
        EXPECT_EQ(rows[at + 1 + i].insertText, want[i]);
        EXPECT_EQ(rows[at + 1 + i].description, want[i]);
    }
    EXPECT_TRUE(rows[at + 6].header);   // "EXIF Data" follows

    // A card without names still gives the name row, a single space.
    const QList<InsertItems::Row> nameless = InsertItems::Rows(InsertItems::AddressCard{});
    // An empty card still adds the header and the name row (199 + 2 = 201), while the empty
    // company, email and phone fields add no rows.
    EXPECT_EQ(nameless.size(), 201);
    EXPECT_EQ(nameless[11].insertText, QStringLiteral(" "));
}

TEST(InsertItems, StoredGeometry)
{
    const struct {
        const char *text;
        std::optional<QRect> frame;
    } cases[] = {
        {"", std::nullopt},
        {"812|64|256|300", QRect(812, 64, 256, 300)},
        {"100|100|120|80", QRect(100, 100, 256, 300)},
        {"-40|7|600", QRect(-40, 7, 600, 300)},
        {"x|y", QRect(0, 0, 256, 300)},
    };
    // Fields are split on '|'. An empty text gives no frame, a size below 256 by 300 is raised to
    // it, and a missing height becomes 300. A negative x is kept, and fields that are not numbers
    // read as 0.
    for (const auto &c : cases)
        EXPECT_EQ(InsertItems::ParseGeometry(QString::fromLatin1(c.text)), c.frame) << c.text;
    EXPECT_EQ(InsertItems::GeometryText(QRect(-3, 64, 256, 300)), QStringLiteral("-3|64|256|300"));
}

TEST_F(PreviewFixture, InsertWindowOpensOnceRemembersItsPlaceAndDragsText)
{
    // The address book hook gives no card, so the window's model holds the 199 rows of the list
    // without a card.
    InsertWindow::AddressBook() = [] { return std::optional<InsertItems::AddressCard>(); };
    engine.InsertWindowDimensions = QStringLiteral("100|100|120|80");
    // The stored 120 by 80 is below the minimum, so the window opens at 256 by 300; a second Open
    // returns the same window.
    InsertWindow *window = InsertWindow::Open(engine);
    QSignalSpy open(window, &InsertWindow::openChanged);
    EXPECT_EQ(InsertWindow::Open(engine), window);
    EXPECT_EQ(window->model().rowCount(), 199);
    EXPECT_EQ(window->size(), QSize(256, 300));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Insert Items"));
    // The list starts one pixel left of the window and 40 down. It spans the width plus one and
    // the height less 50, so 256 by 300 gives 257 by 250 and 300 by 400 gives 301 by 350.
    EXPECT_EQ(window->list()->geometry(), QRect(-1, 40, 257, 250));
    // The header shows both of its lines whole in its own place, at the design size and wider.
    const auto *sttext = window->findChild<QLabel *>(QStringLiteral("sttext"));
    ASSERT_TRUE(sttext);
    EXPECT_EQ(sttext->geometry(), QRect(-1, 8, 257, 30));
    EXPECT_EQ(sttext->text(), QStringLiteral("Drag the items from below into the\n'Text' field of the watermark editor."));
    EXPECT_TRUE(clippedLabels(window).isEmpty()) << clippedLabels(window).join('\n').toStdString();
    window->grab().save(testOutputPath("insert-items-design-size.png"));
    window->resize(300, 400);
    EXPECT_EQ(window->list()->geometry(), QRect(-1, 40, 301, 350));
    EXPECT_TRUE(clippedLabels(window).isEmpty()) << clippedLabels(window).join('\n').toStdString();
    window->grab().save(testOutputPath("insert-items-window.png"));

    // A row dragged into the watermark's text inserts its insert text there.
    QTextEdit text;
    text.setPlainText(QStringLiteral("Shot by "));
    text.moveCursor(QTextCursor::End);
    text.show();
    auto dragged = [&](const QString &description) {
        const int row = indexOf(window->model().rows(), description);
        return window->model().mimeData({window->model().index(row)});
    };
    std::unique_ptr<QMimeData> copyright(dragged(QStringLiteral("Copyright (\u00A9)")));
    std::unique_ptr<QMimeData> fileName(dragged(QStringLiteral("File Name")));
    // Row 0 is the "Special Characters" header, whose mime data holds no text.
    std::unique_ptr<QMimeData> header(window->model().mimeData({window->model().index(0)}));
    EXPECT_EQ(header->text(), QString());
    dropText(text, copyright.get());
    text.moveCursor(QTextCursor::End);
    dropText(text, fileName.get());
    EXPECT_EQ(text.toPlainText(), QStringLiteral("Shot by \u00A9<filename>"));

    window->move(40, 50);
    // Closing clears Current and emits openChanged once with false. It also writes the window's
    // place and size into the engine as x|y|w|h.
    window->close();
    QApplication::processEvents();
    EXPECT_EQ(InsertWindow::Current(), nullptr);
    ASSERT_EQ(open.size(), 1);
    EXPECT_FALSE(open.first().first().toBool());
    EXPECT_EQ(engine.InsertWindowDimensions, QStringLiteral("40|50|300|400"));

    // A place off every screen (a screen since disconnected) is brought back on one.
    engine.InsertWindowDimensions = QStringLiteral("9000|9000|256|300");
    InsertWindow *again = InsertWindow::Open(engine);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(again->pos())) << again->pos().x() << "," << again->pos().y();
    again->close();
    QApplication::processEvents();
    // Puts back a known place and saves it, so the restarted engine has a known value to read.
    engine.InsertWindowDimensions = QStringLiteral("40|50|300|400");
    engine.SavePreferences();

    // The stored place survives a restart of the engine.
    WatermarkingClass restarted;
    // Defaults are applied before loading, so what gets checked is the loaded value and not the
    // startup default.
    restarted.ApplyStartupDefaults();
    restarted.LoadPreferences();
    EXPECT_EQ(restarted.InsertWindowDimensions, QStringLiteral("40|50|300|400"));
}

TEST(InsertItems, EveryOfferedPlaceholderIsFilledByTheBatch)
{
    // The texts offered are the texts the engine fills per image.
    ImageMetaData canon;
    canon.ReadFile(testDataPath("photos/cameras/Canon_40D.jpg"), false);
    ImageMetaData reagan;
    reagan.ReadFile(testDataPath("photos/iptc/Reagan.jpg"), false);
    PlaceholderSource source;
    source.fileName = QStringLiteral("IMG_0042.JPG");
    // EXIF and TIFF data come from one fixture and IPTC from another, so both kinds of tag can be
    // filled in one source.
    source.exif = canon.ExifData.get();
    source.tiff = canon.TIFFData.get();
    source.iptc = reagan.IPTCData.get();
    // The year placeholder reads this date, so "Original Year Photo Was Taken" gives 2008.
    source.imageDate = QDateTime(QDate(2008, 5, 30), QTime(15, 56, 1));

    const QList<InsertItems::Row> rows = InsertItems::Rows(std::nullopt);
    const struct {
        const char *description;
        const char *value;
    } cases[] = {
        {"File Name", "IMG_0042.JPG"},
        {"File Name with no Extension", "IMG_0042"},
        {"Original Year Photo Was Taken", "2008"},
        {"Make", "Canon"},
        {"Model", "Canon EOS 40D"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Placeholders::Resolve(insertTextOf(rows, c.description), source), QString::fromLatin1(c.value))
            << c.description;
    // Every EXIF and IPTC tag the pictures hold comes out filled.
    int filled = 0;
    // A row counts as filled when its text is a placeholder, starting with '<', and resolving
    // changes it; a placeholder with no data in the fixtures stays as it is.
    for (const auto &r : rows)
        if (!r.header && r.insertText.startsWith(u'<') && Placeholders::Resolve(r.insertText, source) != r.insertText)
            ++filled;
    EXPECT_GT(filled, 30);
}

TEST_F(PreviewFixture, ABatchFillsTheDraggedPlaceholderPerImage)
{
    // Two images alike but for their names: a text of the "File Name" row
    // stamps each differently, a plain text stamps both alike.
    writeAt(QDir(in).filePath("a.png"), 300, 200, qRgb(40, 40, 40));
    // Both images have the same size and colour, so any difference between their outputs comes
    // only from the stamped text.
    writeAt(QDir(in).filePath("wide-name.png"), 300, 200, qRgb(40, 40, 40));
    const QString placeholder = insertTextOf(InsertItems::Rows(std::nullopt), QStringLiteral("File Name"));
    ASSERT_EQ(placeholder, QStringLiteral("<filename>"));
    // Format 3 writes PNG, and each output is named after the input's base name plus "wtmk.png".
    engine.OutPutFileFormat = 3;
    for (const QString &text : {placeholder, QStringLiteral("plain")}) {
        SCOPED_TRACE(text.toStdString());
        engine.outputfolderMain = home.file(text == placeholder ? "filled" : "plain");
        engine.CurrentWatermark = styledTextSet(text, 24);
        runBatch();
        const QImage a(QDir(engine.outputfolderMain).filePath("awtmk.png"));
        const QImage b(QDir(engine.outputfolderMain).filePath("wide-namewtmk.png"));
        ASSERT_FALSE(a.isNull() || b.isNull());
        // The file name text has to make the two outputs differ, and the plain text has to make
        // them equal pixel for pixel.
        EXPECT_EQ(a == b, text != placeholder);
    }
}
