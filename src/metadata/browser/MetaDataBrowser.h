#pragma once

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class ImageMetaData;
class TiffDataCoreClass;

// The metadata of one image file as a flat list of rows: a group row per block
// the file holds, and below an open group the rows of its content. Five columns:
// 0 name, 1 value, 2 group id, 3 row kind ("1" group, "2" preview slice, "4"
// editable value), 4 row key (a group's row count, a tag key, a slice offset).
// Holds no drawing: views paint the rows.
class MetaDataBrowser : public QAbstractItemModel {
    Q_OBJECT
public:
    // Open-flag order of the settings string.
    enum Flag {
        ImageSummaryVisible, PreviewVisible, ColorProfileVisible, DCTProfileVisible, EXIFVisible,
        FileInformation, GPSVisible, InteroperabilityVisible, IPTCVisible, JFIFVisible,
        JPEGCommentVisible, PhotoshopVisible, SubIFDVisible, TIFFVisible, JovimaticMetaData,
        FlagCount
    };
    static constexpr int kRowHeight = 18;

    explicit MetaDataBrowser(QObject *parent = nullptr);
    ~MetaDataBrowser() override;

    // Reads `file` (when not empty) through a new metadata object, else shows `metadata`.
    void Display(const QString &file, std::shared_ptr<ImageMetaData> metadata = nullptr);

    bool flag(Flag f) const;
    // Opens or closes the group's row when it is listed, and keeps the flag.
    void setFlag(Flag f, bool open);
    QByteArray Settings() const;
    // Wrong lengths are refused with a log line; an empty value changes nothing.
    void setSettings(const QByteArray &value);

    bool hideUnknown = false;

    const QString &MyFile() const { return m_file; }
    ImageMetaData *IMD() const { return m_imd.get(); }
    // Why the read stopped early, empty when it did not.
    QString readProblem() const { return m_readProblem; }
    // Why the values of the displayed file cannot be edited (only JPEG files
    // can be written back), empty when they can.
    QString readOnlyReason() const { return m_readOnlyReason; }
    // For a value row of a block that a JPEG file would let the user edit, tells
    // why this file's cannot be (through failed); true when it did.
    bool explainReadOnly(int row);

    // The list itself.
    int count() const { return int(m_rows.size()); }
    QString cell(int row, int column) const;
    bool isGroup(int row) const;
    bool isExpanded(int row) const;
    void setExpanded(int row, bool expanded);
    // Ends an edit of (row, column) with `text`; stores it into the block and
    // writes a test copy when it changed.
    void CellAction(int row, int column, const QString &text);

    // Where test copies go; the user's desktop unless set.
    QString testFolder;
    // The last test copy written, and the last failure.
    QString lastTestFile() const { return m_lastTestFile; }
    QString lastError() const { return m_lastError; }

    // What kind of file `path` holds, from a few bytes (else its extension).
    static QString FileType(const QString &path);
    // `count` bytes as hex digits, reversed for little-endian; short reads give fewer.
    static QString ReadAsHex(const QByteArray &bytes, bool littleEndian);

    // Add-block and tag menu: entries as (caption, tag, enabled).
    struct MenuEntry {
        QString caption;
        QString tag;
        bool enabled = true;
    };
    QList<MenuEntry> CreateItemsMenu();
    // Returns the row to edit (a new TIFF tag's row), or -1.
    int handleItemsMenu(const QString &tag);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void ListHeightChanged();
    // A test copy was written (path) or could not be (reason).
    void testWritten(const QString &path);
    void failed(const QString &reason);

private:
    struct Row {
        std::array<QString, 5> cells;
        bool expanded = false;
        bool rightAligned = false;
    };
    void insertRow(int at, const QString &name, const QString &value, const QString &group,
                   const QString &kind = QString(), const QString &key = QString(), bool right = true);
    void expandRow(int row);
    void collapseRow(int row);
    void insertTIFFDataBlock(TiffDataCoreClass &store, const QString &group, int row);
    TiffDataCoreClass *storeOf(const QString &group) const;
    bool testWrite();
    void setFlagField(const QString &group, bool open);

    QList<Row> m_rows;
    QString m_file;
    std::shared_ptr<ImageMetaData> m_imd;
    std::array<bool, FlagCount> m_flags{};
    QString m_readProblem;
    QString m_readOnlyReason;
    QString m_lastTestFile;
    QString m_lastError;
};
