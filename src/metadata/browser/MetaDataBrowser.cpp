/*
 * Presents an image's metadata as a flat five-column table model whose group rows and child rows
 * share one list. Cell 0 is the caption, 1 the value, 2 the group id, 3 the row kind ("1" group,
 * "2" preview slice, "4" editable), and 4 holds either the child's tag key or the group's child
 * count. Display reads the file and adds a row for each group with data; expanding inserts
 * children below a group, and collapsing removes that many rows. Open groups are kept in flags
 * that Settings saves as bytes. Edits pass through setData and CellAction into the TIFF or IPTC
 * store, and testWrite then writes a test copy.
 */
#include "metadata/browser/MetaDataBrowser.h"

#include "core/AppLog.h"
#include "core/FolderitemExtensions.h"
#include "core/SafeFile.h"
#include "metadata/exif/ColorProfileObject.h"
#include "metadata/exif/DCTProfileObject.h"
#include "metadata/exif/EXIFDataObject.h"
#include "metadata/exif/GPSDataObject.h"
#include "metadata/exif/ImageSummaryObject.h"
#include "metadata/exif/InteroperabilityDataObject.h"
#include "metadata/exif/JFIFDataObject.h"
#include "metadata/iptc/IPTCDataObject.h"
#include "metadata/iptc/PhotoshopDataObject.h"
#include "metadata/reader/ImageMetaData.h"
#include "metadata/tags/TIFFDataObject.h"
#include "metadata/tags/ThumbnailHolder.h"
#include "platform/FolderItem.h"
#include "platform/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cmath>
#include <exception>

namespace {

// Links a group row's caption to the id kept in cell 2 of its rows and to the flag that remembers
// whether the group is open.
struct GroupDef {
    const char *title;
    const char *id;
    MetaDataBrowser::Flag flag;
};

// Group rows in the order they are listed.
constexpr GroupDef kGroups[] = {
    {"Preview", "1", MetaDataBrowser::PreviewVisible},
    {"Image Summary", "13", MetaDataBrowser::ImageSummaryVisible},
    {"File Information", "9", MetaDataBrowser::FileInformation},
    {"JFIF", "2", MetaDataBrowser::JFIFVisible},
    {"TIFF", "3", MetaDataBrowser::TIFFVisible},
    {"EXIF", "4", MetaDataBrowser::EXIFVisible},
    {"SubIFD", "52", MetaDataBrowser::SubIFDVisible},
    {"Photoshop\u00AE Data", "12", MetaDataBrowser::PhotoshopVisible},
    {"IPTC", "5", MetaDataBrowser::IPTCVisible},
    {"GPS", "11", MetaDataBrowser::GPSVisible},
    {"Interoperability:", "6", MetaDataBrowser::InteroperabilityVisible},
    {"DCT Profile:", "7", MetaDataBrowser::DCTProfileVisible},
    {"JPEG Comment:", "8", MetaDataBrowser::JPEGCommentVisible},
    {"Color Profile:", "10", MetaDataBrowser::ColorProfileVisible},
};
// The id setFlag looks for when JovimaticMetaData changes. kGroups has no entry for it, and
// storeOf and expandRow do nothing with it, so Display never adds such a row.
constexpr const char *kJovimaticId = "54";

// The TIFF and SubIFD flags (and the one without a row) are shared by every list.
std::array<bool, 3> g_sharedFlags{};

// Returns the global slot for a shared flag, and null for the rest, which live in each browser's
// own m_flags. flag, setFlag and setFlagField all ask here first, so a change made in one browser
// is seen in all.
bool *sharedFlag(MetaDataBrowser::Flag f)
{
    switch (f) {
    case MetaDataBrowser::TIFFVisible: return &g_sharedFlags[0];
    case MetaDataBrowser::SubIFDVisible: return &g_sharedFlags[1];
    case MetaDataBrowser::JovimaticMetaData: return &g_sharedFlags[2];
    default: return nullptr;
    }
}

// Linear search over the 14 group rows; an id with no entry, such as "54", yields null.
const GroupDef *groupById(const QString &id)
{
    for (const GroupDef &g : kGroups)
        if (id == QLatin1String(g.id))
            return &g;
    return nullptr;
}

// Null for any flag without a row, which setFlag turns into the "54" id.
const GroupDef *groupByFlag(MetaDataBrowser::Flag f)
{
    for (const GroupDef &g : kGroups)
        if (g.flag == f)
            return &g;
    return nullptr;
}

// A menu entry whose key is appended to a three-letter prefix to form the tag that handleItemsMenu
// later splits again with mid(3).
struct MenuTag {
    const char *key;
    const char *caption;
};

constexpr MenuTag kTiffMenu[] = {
    {"013B", "Artist"}, {"8298", "Copyright"}, {"013C", "Host Computer"},
    {"010E", "Description"}, {"010F", "Device Make"}, {"0110", "Device Model"},
    {"010D", "Document Name"}, {"011D", "Page Name"}, {"EDED", "Originating URL"},
};

constexpr MenuTag kIptcMenu[] = {
    {"80", "Byline"}, {"85", "Byline Title"}, {"90", "City"}, {"92", "Sub Location"},
    {"95", "Province/State"}, {"100", "Country Code"}, {"101", "Country Name"}, {"105", "Headline"},
    {"110", "Credit"}, {"115", "Source"}, {"116", "Copyright String"}, {"118", "Contact"},
    {"120", "Caption"}, {"121", "Local Caption"}, {"122", "Caption Writer"},
    {"3", "Object TypeReference"}, {"4", "Object Attribute Reference"}, {"5", "Object Name"},
    {"7", "Edit Status"}, {"8", "Editorial Update"}, {"10", "Priority"}, {"12", "Subject Reference"},
    {"15", "Category"}, {"20", "Supplemental Category"}, {"22", "Fixture Identifier"},
    {"25", "Keywords"}, {"26", "Content Location Code"}, {"27", "Content Location Name"},
    {"30", "Release Date"}, {"35", "Release Time"}, {"37", "Expiration Date"},
    {"38", "Expiration Time"}, {"40", "Special Instructions"}, {"42", "Action Advised"},
    {"45", "Reference Service"}, {"47", "Reference Date"}, {"50", "Reference Number"},
    {"55", "Created Date"}, {"60", "Created Time"}, {"62", "Digital Creation Date"},
    {"63", "Digital Creation Time"}, {"65", "Originating Program"}, {"70", "Program Version"},
    {"75", "Object Cycle"}, {"103", "Original Transmission reference"}, {"125", "Rasterized Caption"},
    {"130", "Image Type"}, {"131", "Image Orientation"}, {"135", "Language Identifier"},
    {"150", "Content Preview"}, {"151", "Audio Sampling Rate"}, {"152", "Audio Sampling Resolution"},
    {"153", "Audio Duration"}, {"154", "Audio Outcue"}, {"184", "Job ID"},
    {"185", "Master Document ID"}, {"186", "Short Document ID"}, {"187", "Unique Document ID"},
    {"188", "Owner ID"}, {"200", "Obj Data Preview File Format"},
    {"201", "Obj Data Preview File Format Ver"}, {"202", "Obj Data Preview Data"},
    {"225", "Classify State"}, {"228", "Similarity Index"}, {"230", "Document Notes"},
    {"231", "Document History"}, {"232", "EXIF Camera Info"},
};

QString megapixelText(const ImageSummaryObject &s)
{
    QString t = QString::number(std::round(s.Megapixel() * 10) / 10, 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    QString out = t + QStringLiteral(" Megapixel");
    if (t.toDouble() != 1.0)
        out += QLatin1Char('s');
    return out;
}

} // namespace

MetaDataBrowser::MetaDataBrowser(QObject *parent) : QAbstractItemModel(parent) {}

MetaDataBrowser::~MetaDataBrowser() = default;

// Shared flags come from the globals; any other value outside 0..FlagCount-1 reads as closed.
bool MetaDataBrowser::flag(Flag f) const
{
    if (bool *shared = sharedFlag(f))
        return *shared;
    return f >= 0 && f < FlagCount && m_flags[size_t(f)];
}

// Records a group's open state by its id without touching rows; expandRow and collapseRow call it
// after changing the rows, and an unknown id is ignored.
void MetaDataBrowser::setFlagField(const QString &group, bool open)
{
    const GroupDef *g = groupById(group);
    if (!g)
        return;
    if (bool *shared = sharedFlag(g->flag))
        *shared = open;
    else
        m_flags[size_t(g->flag)] = open;
}

// Opens or closes the first group row for f, if one is listed, and then records the flag. A flag
// can therefore be set before Display adds its row, and it takes effect when the row appears.
// setExpanded does nothing when the row already has that state.
void MetaDataBrowser::setFlag(Flag f, bool open)
{
    if (f < 0 || f >= FlagCount)
        return;
    const GroupDef *g = groupByFlag(f);
    const QString id = g ? QLatin1String(g->id) : QLatin1String(kJovimaticId);
    for (int r = 0; r < count(); ++r) {
        if (m_rows[r].cells[2] == id && m_rows[r].cells[3] == QLatin1String("1")) {
            setExpanded(r, open);
            break;
        }
    }
    if (bool *shared = sharedFlag(f))
        *shared = open;
    else
        m_flags[size_t(f)] = open;
}

// One byte per flag, 1 for open and 0 for closed, in flag order; shared flags are included with
// their current global value.
QByteArray MetaDataBrowser::Settings() const
{
    QByteArray out(FlagCount, '\0');
    for (int i = 0; i < FlagCount; ++i)
        out[i] = flag(Flag(i)) ? '\1' : '\0';
    return out;
}

void MetaDataBrowser::setSettings(const QByteArray &value)
{
    if (value.isEmpty())
        return;
    // Any other length is logged and ignored as a whole, leaving every flag as it was.
    if (value.size() != FlagCount) {
        AppLog::log(QStringLiteral("metaDataControl.Settings length is incorrect"));
        return;
    }
    // Goes through setFlag, so groups already listed open or close at once.
    for (int i = 0; i < FlagCount; ++i)
        setFlag(Flag(i), value[i] != '\0');
}

// Replaces the shown metadata with that of file, or with metadata when file is empty, and then
// lists a group row for each block that is present.
void MetaDataBrowser::Display(const QString &file, std::shared_ptr<ImageMetaData> metadata)
{
    // The reset clears the rows first; the group rows are then added with separate insert notices
    // after endResetModel, so views see each row arrive.
    beginResetModel();
    m_rows.clear();
    m_readProblem.clear();
    if (!file.isEmpty()) {
        m_imd = std::make_shared<ImageMetaData>();
        m_imd->DisableStringReport = true;
        bool failed = false;
        // The handler captures the local failed by reference, so it is cleared below before this
        // function returns.
        m_imd->ErrorEvent = [&](int, const QString &) { failed = true; };
        try {
            m_imd->ReadFile(file, false);
        } catch (const std::exception &e) {
            failed = true;
            m_imd->ErrorMessage = QString::fromLocal8Bit(e.what());
        }
        m_imd->ErrorEvent = nullptr;
        // An exception's text replaces the reader's own message. A clean read of a file that the
        // system reports as unreadable still gets a reason shown.
        if (failed)
            m_readProblem = m_imd->ErrorMessage;
        else if (!QFileInfo(file).isReadable())
            m_readProblem = tr("The file cannot be read.");
    } else {
        // With no file name, the metadata passed in by the caller is shown as it is, and no
        // read-only reason is set, since both checks below need a file.
        m_imd = std::move(metadata);
    }
    m_file = file;
    m_readOnlyReason.clear();
    if (!file.isEmpty() && m_imd) {
        // The test write rebuilds JPEG files only; other kinds would come out unchanged.
        const QString format = m_imd->ImageSummary ? m_imd->ImageSummary->FileFormat : QString();
        // An empty format is reported as "unrecognised"; any other format, such as "TIFF", is
        // named in the reason.
        if (format != QLatin1String("JPEG"))
            m_readOnlyReason = tr("Only the metadata of JPEG files can be written back, so the values of this %1 "
                                  "file are shown read-only.")
                                   .arg(format.isEmpty() ? tr("unrecognised") : format);
    }
    endResetModel();
    if (!m_imd)
        return;

    ImageMetaData &imd = *m_imd;
    for (const GroupDef &g : kGroups) {
        bool present = false;
        const QString id = QLatin1String(g.id);
        // Groups with fixed layouts are present when their object exists; the tag-store groups are
        // present when storeOf finds a block.
        if (id == QLatin1String("1")) present = imd.Thumbnail != nullptr;
        else if (id == QLatin1String("13")) present = imd.ImageSummary != nullptr;
        else if (id == QLatin1String("9")) present = !m_file.isEmpty();
        else if (id == QLatin1String("2")) present = imd.JFIFData != nullptr;
        else if (id == QLatin1String("7")) present = imd.DCT != nullptr;
        else if (id == QLatin1String("8")) present = !imd.JPEGComment.isEmpty();
        else if (id == QLatin1String("10")) present = imd.ColorProfile != nullptr;
        else present = storeOf(id) != nullptr;
        if (!present)
            continue;
        // Rows are appended, so if an earlier group was expanded in this loop, this row lands
        // after that group's children.
        const int at = count();
        beginInsertRows(QModelIndex(), at, at);
        Row row;
        row.cells[0] = QString::fromUtf8(g.title);
        row.cells[2] = id;
        row.cells[3] = QStringLiteral("1");
        m_rows.append(row);
        endInsertRows();
        if (flag(g.flag))
            setExpanded(at, true);
    }
    Q_EMIT ListHeightChanged();
}

// Maps the seven tag-store group ids to their blocks; it returns null for every other id, for a
// missing block, and before any metadata is loaded.
TiffDataCoreClass *MetaDataBrowser::storeOf(const QString &group) const
{
    if (!m_imd)
        return nullptr;
    const ImageMetaData &imd = *m_imd;
    if (group == QLatin1String("3")) return imd.TIFFData.get();
    if (group == QLatin1String("4")) return imd.ExifData.get();
    if (group == QLatin1String("52")) return imd.SubIFD.get();
    if (group == QLatin1String("12")) return imd.Photoshop.get();
    if (group == QLatin1String("5")) return imd.IPTCData.get();
    if (group == QLatin1String("11")) return imd.GPSData.get();
    if (group == QLatin1String("6")) return imd.Interoperability.get();
    return nullptr;
}

// Out-of-range rows or columns give an empty string, so isGroup and the kind checks are false for
// them.
QString MetaDataBrowser::cell(int row, int column) const
{
    if (row < 0 || row >= count() || column < 0 || column > 4)
        return QString();
    return m_rows[row].cells[size_t(column)];
}

bool MetaDataBrowser::isGroup(int row) const
{
    return cell(row, 3) == QLatin1String("1");
}

bool MetaDataBrowser::isExpanded(int row) const
{
    return row >= 0 && row < count() && m_rows[row].expanded;
}

// Returning when the state is unchanged keeps children from being inserted twice and keeps
// non-child rows from being removed.
void MetaDataBrowser::setExpanded(int row, bool expanded)
{
    if (!isGroup(row) || m_rows[row].expanded == expanded)
        return;
    m_rows[row].expanded = expanded;
    if (expanded)
        expandRow(row);
    else
        collapseRow(row);
    // Only column 0 of the group row is reported as changed; the children arrive through their own
    // insert and remove notices.
    const QModelIndex i = index(row, 0);
    Q_EMIT dataChanged(i, i);
}

// Inserts one row at at, with the five cells in column order; right makes data() align column 0 to
// the right.
void MetaDataBrowser::insertRow(int at, const QString &name, const QString &value, const QString &group,
                                const QString &kind, const QString &key, bool right)
{
    beginInsertRows(QModelIndex(), at, at);
    Row row;
    row.cells = {name, value, group, kind, key};
    row.rightAligned = right;
    m_rows.insert(at, row);
    endInsertRows();
}

void MetaDataBrowser::collapseRow(int row)
{
    bool ok = false;
    // The count in cell 4 is clamped to the rows below: a group at row 3 claiming 7 children in a
    // 9-row list removes rows 4 to 8. A group that was never expanded has no count, so toInt fails
    // and nothing is removed.
    const int n = std::min(cell(row, 4).toInt(&ok), count() - row - 1);
    if (ok && n > 0) {
        beginRemoveRows(QModelIndex(), row + 1, row + n);
        m_rows.remove(row + 1, n);
        endRemoveRows();
    }
    // The flag is closed even when no rows were removed.
    setFlagField(cell(row, 2), false);
    Q_EMIT ListHeightChanged();
}

void MetaDataBrowser::expandRow(int row)
{
    const QString id = cell(row, 2);
    // Each branch stores in cell 4 how many rows it inserted, which collapseRow uses to remove
    // them.
    auto setCount = [&](int n) { m_rows[row].cells[4] = QString::number(n); };
    auto num = [](int v) { return QString::number(v); };
    ImageMetaData *imd = m_imd.get();
    if (!imd || !groupById(id)) {
        Q_EMIT ListHeightChanged();
        return;
    }
    if (id == QLatin1String("1")) {
        const QImage picture = imd->Thumbnail ? imd->Thumbnail->PIcture() : QImage();
        if (!picture.isNull()) {
            // There is one slice row per kRowHeight band of the picture, plus one for the
            // remainder, and cell 4 of each holds the band's top offset. Inserting from the last
            // offset at row+1 leaves the rows in ascending order: if kRowHeight were 16, a
            // 40-pixel picture gives n = 2 and rows with offsets 0, 16 and 32.
            const int n = picture.height() / kRowHeight;
            for (int i = n; i >= 0; --i)
                insertRow(row + 1, QString(), QString(), QStringLiteral("1"), QStringLiteral("2"),
                          num(i * kRowHeight), false);
            setCount(n + 1);
        }
    } else if (id == QLatin1String("13") && imd->ImageSummary) {
        const ImageSummaryObject &s = *imd->ImageSummary;
        QString dims = num(s.Width) + QStringLiteral(" x ") + num(s.Height);
        // DPI is left out when it is zero, giving "4000 x 3000" instead of "4000 x 3000 at 300
        // DPI".
        if (s.DPI != 0)
            dims += QStringLiteral(" at ") + num(s.DPI) + QStringLiteral(" DPI");
        const QString rows[5][2] = {
            {QStringLiteral("Format:"), s.FileFormat},
            {QStringLiteral("Dimensions:"), dims},
            {QString(), megapixelText(s)},
            {QStringLiteral("Aspect Ratio:"), s.AspectRatio()},
            {QStringLiteral("Colors:"), num(s.Depth) + QStringLiteral("-Bit ") + s.ColorSpace},
        };
        for (int i = 0; i < 5; ++i)
            insertRow(row + 1 + i, rows[i][0], rows[i][1], id);
        setCount(5);
    } else if (id == QLatin1String("9")) {
        const FolderItem item(m_file);
        const QFileInfo info(m_file);
        const QLocale locale;
        // TotalLength is a count of bytes; the text shows it both as a formatted size and in full,
        // followed by " on disk (1,234,567 bytes)" with the locale's digit grouping.
        const double total = double(FolderitemExtensions::TotalLength(item));
        const QString size = FolderitemExtensions::AsFileSize(total, QStringLiteral(".00"))
                             + QStringLiteral(" on disk (") + locale.toString(qint64(total)) + QStringLiteral(" bytes)");
        // Invalid times, such as a birth time the file system does not record, show as empty.
        auto stamp = [&](const QDateTime &d) {
            return d.isValid() ? locale.toString(d.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                                     + locale.toString(d.time(), QLocale::ShortFormat)
                               : QString();
        };
        QString kind, comment;
        // A failure reading kind or comment leaves the remaining value empty rather than dropping
        // the group; kind may already be filled when comment throws.
        try {
            kind = FolderitemExtensions::Kind(item);
            comment = FolderitemExtensions::Comment(item);
        } catch (const std::exception &) {
        }
        const QString rows[7][2] = {
            {QStringLiteral("Full Name:"), info.fileName()},
            {QStringLiteral("Kind:"), kind},
            {QStringLiteral("Size:"), size},
            {QStringLiteral("Where:"), FolderitemExtensions::UnixPath(item)},
            {QStringLiteral("Created:"), stamp(info.birthTime())},
            {QStringLiteral("Modified:"), stamp(info.lastModified())},
            {QStringLiteral("Comment:"), comment},
        };
        for (int i = 0; i < 7; ++i)
            insertRow(row + 1 + i, rows[i][0], rows[i][1], id);
        setCount(7);
    } else if (id == QLatin1String("2") && imd->JFIFData) {
        const JFIFDataObject &j = *imd->JFIFData;
        const QString rows[6][2] = {
            {QStringLiteral("Version:"), num(j.Version)},   {QStringLiteral("Units:"), j.UnitsText()},
            {QStringLiteral("Xdensity:"), num(j.Xdensity)}, {QStringLiteral("Ydensity:"), num(j.Ydensity)},
            {QStringLiteral("Xthumbnail:"), num(j.Xthumbnail)}, {QStringLiteral("Ythumbnail:"), num(j.Ythumbnail)},
        };
        for (int i = 0; i < 6; ++i)
            insertRow(row + 1 + i, rows[i][0], rows[i][1], id);
        setCount(6);
    } else if (id == QLatin1String("7") && imd->DCT) {
        const DCTProfileObject &d = *imd->DCT;
        const QString rows[5][2] = {
            {QStringLiteral("Kind:"), QString::fromLatin1(d.Kind)},
            {QStringLiteral("Version:"), num(d.Version)},
            {QStringLiteral("Encoder:"), num(d.EncoderUsed)},
            {QStringLiteral("Flags:"), num(d.Flags)},
            {QStringLiteral("ColorTransformationCode:"), num(d.ColorTransformationCode)},
        };
        for (int i = 0; i < 5; ++i)
            insertRow(row + 1 + i, rows[i][0], rows[i][1], id);
        setCount(5);
    } else if (id == QLatin1String("8")) {
        insertRow(row + 1, QStringLiteral("Comment:"), imd->JPEGComment, id);
        setCount(1);
    } else if (id == QLatin1String("10") && imd->ColorProfile) {
        insertRow(row + 1, QStringLiteral("Profile:"), imd->ColorProfile->StringValue(QStringLiteral("desc")), id);
        setCount(1);
    } else if (TiffDataCoreClass *store = storeOf(id)) {
        insertTIFFDataBlock(*store, id, row);
    }
    // Ids 13, 2, 7 and 10 with a missing object, and tag groups without a block, reach here having
    // inserted nothing and set no count; the flag is still set.
    setFlagField(id, true);
    Q_EMIT ListHeightChanged();
}

void MetaDataBrowser::insertTIFFDataBlock(TiffDataCoreClass &store, const QString &group, int row)
{
    int next = row + 1;
    // IPTC datasets can hold several values and get one row per value; other stores get one row
    // per key.
    const bool iptc = dynamic_cast<IPTCDataObject *>(&store) != nullptr;
    // Only the TIFF and IPTC blocks store an edit; other text tags are shown read-only.
    const bool editableGroup = (group == QLatin1String("3") || group == QLatin1String("5")) && m_readOnlyReason.isEmpty();
    for (int i = 0; i < store.Count(); ++i) {
        const QString key = store.Key(i);
        const QString name = store.TagName(key);
        // Any name whose first seven letters are "unknown", in any case, is skipped while
        // hideUnknown is set.
        if (hideUnknown && name.left(7).compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
            continue;
        // Kind "4" makes the value cell editable, as flags shows; only type 2 tags of an editable
        // group qualify.
        const QString kind = editableGroup && store.TagType(key) == 2 ? QStringLiteral("4") : QString();
        if (!iptc) {
            insertRow(next++, name + QLatin1Char(':'), store.StringValue(key), group, kind, key);
            continue;
        }
        const int values = store.ValueCount(key);
        for (int j = 1; j <= values; ++j) {
            // Only the first value of a dataset is edited; later ones are shown read-only.
            insertRow(next++, name + QLatin1Char(':'), store.StringValue(key, store.Value(key, j)), group,
                      j == 1 ? kind : QString(), key);
        }
    }
    // The group's child count is the number of rows actually inserted: an IPTC block with two
    // single-value keys and one key with three values gives 5.
    m_rows[row].cells[4] = QString::number(next - (row + 1));
}

void MetaDataBrowser::CellAction(int row, int column, const QString &text)
{
    // Only editable value cells are handled; all other cells keep their text.
    if (row < 0 || row >= count() || column != 1 || cell(row, 3) != QLatin1String("4"))
        return;
    const QString shown = m_rows[row].cells[1];
    // The shown text changes before any store check, so it stays changed even when nothing is
    // stored below.
    m_rows[row].cells[1] = text;
    const QModelIndex changed = index(row, 1);
    Q_EMIT dataChanged(changed, changed);
    TiffDataCoreClass *store = nullptr;
    const QString group = cell(row, 2);
    // Only TIFF and IPTC rows reach a store; insertTIFFDataBlock gives kind "4" only to rows of
    // those two groups.
    if (group == QLatin1String("3") || group == QLatin1String("5"))
        store = storeOf(group);
    if (!store)
        return;
    const QString key = cell(row, 4);
    // The stored text is the key's first value, or empty when the key has none, as after a tag was
    // added from the menu.
    const QString stored = store->hasKey(key) && store->ValueCount(key) > 0 ? store->Value(key, 1).toText() : QString();
    // An edit ended without change stores nothing (an empty text shows as a
    // placeholder); a change of letter case is a change.
    if (text == shown || stored == text)
        return;
    // Only value 1 is written, matching the single editable row per IPTC dataset; every stored
    // edit triggers a new test copy.
    store->setValue(key, 1, TagValue(text));
    testWrite();
}

// Returns true, after emitting the reason, only for child rows of TIFF or IPTC groups while the
// file is read-only; for every other row it returns false.
bool MetaDataBrowser::explainReadOnly(int row)
{
    if (m_readOnlyReason.isEmpty() || row < 0 || row >= count() || isGroup(row))
        return false;
    const QString group = cell(row, 2);
    if (group != QLatin1String("3") && group != QLatin1String("5"))
        return false;
    Q_EMIT failed(m_readOnlyReason);
    return true;
}

// Rewrites the loaded metadata into a copy of the file and publishes that copy as a new file,
// emitting testWritten with its path or failed with a reason; returns whether it succeeded.
bool MetaDataBrowser::testWrite()
{
    // m_lastError holds the reason for the last failed run and is empty after a success.
    m_lastError.clear();
    auto fail = [&](const QString &reason) {
        m_lastError = reason;
        Q_EMIT failed(reason);
        return false;
    };
    if (!m_readOnlyReason.isEmpty())
        return fail(m_readOnlyReason);
    if (!m_imd || m_file.isEmpty())
        return fail(tr("There is no file to write a test copy of."));
    // The user's file is only read: the copy is rewritten in a scratch folder and
    // then published under a name not yet taken.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(tr("No temporary folder could be made."));
    const QString work = scratch.filePath(QStringLiteral("imdtest.jpg"));
    // QFile::copy does not overwrite, and the fresh scratch folder keeps the name imdtest.jpg
    // free.
    if (!QFile::copy(m_file, work))
        return fail(tr("The file \"%1\" could not be copied.").arg(QFileInfo(m_file).fileName()));
    // Makes the working copy writable by its owner before WriteTo rewrites it.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
    bool writeFailed = false;
    QString writeError;
    // As in Display, the handler captures locals by reference and is removed right after the
    // write.
    m_imd->ErrorEvent = [&](int, const QString &message) { writeFailed = true; writeError = message; };
    m_imd->WriteTo(work, 1, QByteArray());
    m_imd->ErrorEvent = nullptr;
    if (writeFailed)
        return fail(tr("The test copy could not be written: %1").arg(writeError));
    QFile in(work);
    if (!in.open(QIODevice::ReadOnly))
        return fail(tr("The test copy could not be read back."));
    // The bytes are read into memory before returning, because QTemporaryDir removes the scratch
    // folder when it goes out of scope.
    const QByteArray bytes = in.readAll();
    const QString folder = testFolder.isEmpty() ? UserFolders::desktop() : testFolder;
    QDir().mkpath(folder);
    // Tries imdtest.jpg, then imdtest 2.jpg up to imdtest 999.jpg; a taken name moves on to the
    // next, and any other failure stops at once.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? QStringLiteral("imdtest.jpg") : QStringLiteral("imdtest %1.jpg").arg(n);
        const QString target = QDir(folder).filePath(name);
        QString error;
        switch (SafeFile::writeNewBytes(target, bytes, &error)) {
        case SafeFile::NewFile::Written:
            m_lastTestFile = target;
            Q_EMIT testWritten(target);
            return true;
        case SafeFile::NewFile::NameTaken: continue;
        case SafeFile::NewFile::Failed: return fail(tr("The test copy could not be written: %1").arg(error));
        }
    }
    return fail(tr("No free name for the test copy in %1.").arg(folder));
}

// Each entry is a caption, a tag and an enabled state. A read-only file yields one disabled entry
// carrying the reason. Otherwise each block offers either an Add entry, or a disabled heading
// followed by its tags not yet present, and each section ends in a separator.
QList<MetaDataBrowser::MenuEntry> MetaDataBrowser::CreateItemsMenu()
{
    QList<MenuEntry> menu;
    if (!m_imd)
        return menu;
    if (!m_readOnlyReason.isEmpty()) {
        menu.append({m_readOnlyReason, QString(), false});
        return menu;
    }
    const MenuEntry separator{QStringLiteral("-"), QString(), true};
    if (!m_imd->TIFFData) {
        menu.append({QStringLiteral("Add TIFF Block"), QStringLiteral("AddTIFF"), true});
    } else {
        menu.append({QStringLiteral("TIFF Tags"), QString(), false});
        // Tags are the prefix "TIF" plus the key, for example "TIF013B", which handleItemsMenu
        // splits again.
        for (const MenuTag &t : kTiffMenu)
            if (!m_imd->TIFFData->hasKey(QLatin1String(t.key)))
                menu.append({QLatin1String(t.caption), QStringLiteral("TIF") + QLatin1String(t.key), true});
    }
    menu.append(separator);
    if (!m_imd->IPTCData) {
        menu.append({QStringLiteral("Add IPTC Block"), QStringLiteral("AddIPTC"), true});
    } else {
        menu.append({QStringLiteral("IPTC Tags"), QString(), false});
        for (const MenuTag &t : kIptcMenu) {
            const QLatin1String key(t.key);
            // Keys 20 and 25 stay in the menu even when the block already has them.
            if (key == QLatin1String("20") || key == QLatin1String("25") || !m_imd->IPTCData->hasKey(key))
                menu.append({QLatin1String(t.caption), QStringLiteral("IPT") + key, true});
        }
    }
    menu.append(separator);
    return menu;
}

int MetaDataBrowser::handleItemsMenu(const QString &tag)
{
    // Returns the row of an added TIFF tag's child, and -1 in every other case, including refusals
    // when the file is read-only or has no metadata.
    if (!m_imd || !m_readOnlyReason.isEmpty())
        return -1;
    // A new group row goes just above the last group row, outside every open group.
    auto addGroup = [&](const char *title, const char *id, Flag f) {
        // With no group rows, the new row goes at the end.
        int at = count();
        for (int r = count() - 1; r >= 0; --r)
            if (isGroup(r)) {
                at = r;
                break;
            }
        beginInsertRows(QModelIndex(), at, at);
        Row row;
        row.cells[0] = QLatin1String(title);
        row.cells[2] = QLatin1String(id);
        row.cells[3] = QStringLiteral("1");
        m_rows.insert(at, row);
        endInsertRows();
        if (flag(f))
            setExpanded(at, true);
        Q_EMIT ListHeightChanged();
    };
    if (tag == QLatin1String("AddTIFF")) {
        // Asking again once the block exists changes nothing.
        if (!m_imd->TIFFData) {
            m_imd->TIFFData = std::make_shared<TIFFDataObject>();
            addGroup("TIFF", "3", TIFFVisible);
        }
        return -1;
    }
    if (tag == QLatin1String("AddIPTC")) {
        if (!m_imd->IPTCData) {
            m_imd->IPTCData = std::make_shared<IPTCDataObject>();
            addGroup("IPTC", "5", IPTCVisible);
        }
        return -1;
    }
    const bool tiff = tag.startsWith(QLatin1String("TIF"));
    const bool iptc = tag.startsWith(QLatin1String("IPT"));
    TiffDataCoreClass *store = tiff ? static_cast<TiffDataCoreClass *>(m_imd->TIFFData.get())
                               : iptc ? static_cast<TiffDataCoreClass *>(m_imd->IPTCData.get()) : nullptr;
    if (!store)
        return -1;
    const QString key = tag.mid(3);
    // The tag is added with type 2, the type insertTIFFDataBlock makes editable, and with an empty
    // value.
    store->AddData(key, 2, TagValue(QString()));
    const Flag f = tiff ? TIFFVisible : IPTCVisible;
    // A closed group shows the tag on its next expansion, so nothing more is needed.
    if (!flag(f))
        return -1;
    // Closing and reopening rebuilds the group's children so that the new tag appears among them.
    setFlag(f, false);
    setFlag(f, true);
    // For IPTC no row is looked up.
    if (!tiff)
        return -1;
    // Finds the child row whose key cell matches, for example key "013B" for the tag "TIF013B".
    for (int r = 0; r < count(); ++r)
        if (cell(r, 2) == QLatin1String("3") && cell(r, 4) == key && !isGroup(r))
            return r;
    return -1;
}

// Writes two upper-case hex digits per byte; littleEndian prepends each byte, which reverses the
// order. Bytes 01 2A give "012A", or "2A01" when littleEndian is set.
QString MetaDataBrowser::ReadAsHex(const QByteArray &bytes, bool littleEndian)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const QString digits = QStringLiteral("%1").arg(uchar(c), 2, 16, QLatin1Char('0')).toUpper();
        out = littleEndian ? digits + out : out + digits;
    }
    return out;
}

// Names a file's type from signature bytes checked in a fixed order, where the first match wins,
// and falls back to the file name's extension. A folder or a file that cannot be opened gives an
// empty string.
QString MetaDataBrowser::FileType(const QString &path)
{
    QFile f(path);
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
        return QString();
    const qint64 length = f.size();
    // Bytes at `pos`, never past the end: a short read matches nothing.
    auto at = [&](qint64 pos, int n) -> QByteArray {
        if (pos < 0 || pos + n > length || !f.seek(pos))
            return QByteArray();
        const QByteArray b = f.read(n);
        return b.size() == n ? b : QByteArray();
    };
    auto hex = [&](qint64 pos, int n) { return ReadAsHex(at(pos, n), false); };
    auto same = [](const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };

    struct Sig {
        const char *hex;
        const char *name;
    };
    static constexpr Sig kFirstFour[] = {
        {"FFD8FFE0", "JPEG Image"}, {"FFD8FFE1", "JPEG Image"}, {"49492A00", "TIFF Image"},
        {"4D4D002A", "TIFF Image"}, {"3C3F786D", "XML Document"}, {"4D546864", "MIDI Document"},
        {"47494638", "GIF Image"}, {"25504446", "PDF Document"}, {"38425053", "Photoshop Document"},
        {"2E524D46", "Real Media file"}, {"52494646", nullptr}, {"D7CDC69A", "Windows Meta File"},
        {"01000000", "Windows EMF Document"}, {"000001BA", "MPEG Movie"},
    };
    static constexpr Sig kRiff[] = {
        {"41434F4E", "ANI Animation File"}, {"41564920", "Windows Audio Video Interleave"},
        {"524D4944", "Window Musical Instruments Digital Interface"}, {"57415645", "Audio for Windows Document"},
    };
    static constexpr Sig kBrands[] = {
        {"mp4", "MPEG-4 Movie"}, {"m4a", "MPEG-4 Audio File"}, {"m4v", "MPEG-4 Movie"}, {"qt ", "Quicktime Movie"},
    };
    QString result;
    const QString head = hex(0, 4);
    // The RIFF entry has no name; its kind is read from the four bytes at offset 8. The loop stops
    // at the first matching head even if that form is not listed, which leaves the later checks to
    // decide.
    for (const Sig &s : kFirstFour) {
        if (!same(head, s.hex))
            continue;
        if (s.name) {
            result = QLatin1String(s.name);
        } else {
            const QString form = hex(8, 4);
            for (const Sig &r : kRiff)
                if (same(form, r.hex))
                    result = QLatin1String(r.name);
        }
        break;
    }
    if (result.isEmpty()) {
        // A file is taken as MP3 when it has a frame marker at offset 0 or 417, an ID3 tag at the
        // start, or a TAG block 128 bytes before the end. A file shorter than the offset reads
        // nothing and fails that test.
        const bool mp3 = same(hex(0, 2), "FFFB") || same(hex(417, 2), "FFFB")
                         || same(QString::fromLatin1(at(0, 3)), "ID3")
                         || same(QString::fromLatin1(at(length - 128, 3)), "TAG");
        if (mp3)
            result = QStringLiteral("MP3 Audio File");
    }
    static constexpr Sig kLater[] = {
        {"7B5C72746631", "Rich Text File"},
        {"89504E470D0A1A0A", "Portable Network Graphic Image"},
        {"3026B2758E66CF11A6D900AA0062CE6C", "Advanced Systems Format"},
        {"424D", "Bitmap Image"},
    };
    // The byte count comes from the signature's length, so 16 hex digits mean 8 bytes read from
    // the start; the isEmpty test keeps the first match.
    for (const Sig &s : kLater)
        if (result.isEmpty() && same(hex(0, int(qstrlen(s.hex) / 2)), s.hex))
            result = QLatin1String(s.name);
    if (result.isEmpty()) {
        const QString box = QString::fromLatin1(at(4, 4));
        // Brands are compared over three letters, case-insensitively, so "qt " needs its trailing
        // space.
        if (same(box, "ftyp")) {
            const QString brand = QString::fromLatin1(at(8, 3));
            for (const Sig &b : kBrands)
                if (same(brand, b.hex))
                    result = QLatin1String(b.name);
        } else if (same(box, "moov") || same(box, "mdat")) {
            result = QStringLiteral("Quicktime Movie");
        }
    }
    if (result.isEmpty() && same(QString::fromLatin1(at(2, 3)), "AMR"))
        result = QStringLiteral("AMR");
    // The extension is the text after the last dot: "notes.final.txt" gives "txt", and a name
    // without a dot gives an empty string.
    if (result.isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            result = name.mid(dot + 1);
    }
    return result;
}

// The model is flat: any valid parent gives no index, and every row has five columns.
QModelIndex MetaDataBrowser::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= count() || column < 0 || column > 4)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex MetaDataBrowser::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int MetaDataBrowser::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int MetaDataBrowser::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant MetaDataBrowser::data(const QModelIndex &index, int role) const
{
    // Only the row is bounds-checked here; index hands out columns 0 to 4 only.
    if (!index.isValid() || index.row() >= count())
        return QVariant();
    const Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return row.cells[size_t(index.column())];
    case Qt::TextAlignmentRole:
        // Right alignment applies to column 0 of rows inserted with right set; every other cell is
        // left-aligned.
        if (index.column() == 0 && row.rightAligned)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return QVariant();
    }
}

bool MetaDataBrowser::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Writes to cells that flags leaves read-only are refused; an accepted edit returns true even
    // when CellAction stores nothing.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    CellAction(index.row(), index.column(), value.toString());
    return true;
}

Qt::ItemFlags MetaDataBrowser::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only in column 1 of a kind "4" row, the same test that CellAction makes.
    if (index.column() == 1 && cell(index.row(), 3) == QLatin1String("4"))
        f |= Qt::ItemIsEditable;
    return f;
}
