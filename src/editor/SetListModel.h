#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class WatermarkSetObject;
using WatermarkSetPtr = std::shared_ptr<WatermarkSetObject>;

// One row of the editor's set list: the set's name, its row key (kept out of
// sight) and whether it is the set in use.
struct SetListRow {
    QString Name;
    QString ID;
    bool InUse = false;
};

// What the set list shows and enables, free of drawing, so it can be checked by
// table: the rows of a library, the row a refill selects again, the tool
// buttons' states, the contextual menu's entries and where the texts go.
class SetListModel {
public:
    // One row per set in library order; the tick marks the very object in use.
    static QList<SetListRow> rowsFor(const std::vector<WatermarkSetPtr> &library, const WatermarkSetPtr &inUse);
    // A key that names one set object of the library, also beside a copy that
    // carries its identifier (two set files of one identifier are two sets): the
    // identifier, followed for the n-th later set of that identifier by "#n".
    // Empty for a set outside the library.
    static QString rowKey(const std::vector<WatermarkSetPtr> &library, const WatermarkSetPtr &set);
    // The set a key names; none when no set of the library has it.
    static WatermarkSetPtr setOfRowKey(const std::vector<WatermarkSetPtr> &library, const QString &key);
    // The row a refill selects: the last one carrying the identifier (letter case
    // ignored); -1 for none or an empty identifier. The selection follows the set,
    // so a rename or two sets of one name never move it.
    static int rowToSelect(const QList<SetListRow> &rows, const QString &selectedID);

    // "Remove" while anything is selected; "Use" for one selected set not in use.
    struct ToolStates {
        bool remove = false;
        bool use = false;
        bool operator==(const ToolStates &o) const { return remove == o.remove && use == o.use; }
    };
    static ToolStates toolStates(int selectedCount, bool currentRowInUse);

    // The File menu items the contextual menu shows, by name, "-" for a separator.
    static QStringList contextMenuItems(int selectedCount);

    // The hint of an empty list, one entry per line: centred on the list's width,
    // the block centred on its height. textWidth measures a line in the hint's font.
    struct HintLine {
        QString text;
        int x = 0;
        int baseline = 0;
        bool operator==(const HintLine &o) const { return text == o.text && x == o.x && baseline == o.baseline; }
    };
    static QList<HintLine> hintLines(const QString &hint, int listWidth, int listHeight, int lineHeight, int ascent,
                                     const std::function<int(const QString &)> &textWidth);
    // Where a set's name sits in its cell: a name that fits keeps the list's
    // baseline, a longer one starts at the top of the row so it can wrap.
    static int nameBaseline(int cellWidth, int nameWidth, int suggestedBaseline, int ascent);
    static constexpr int kNameRightMargin = 4;

    // An effect row's text: its name (before the first "-") and its description
    // (up to the second "-" or the end).
    struct EffectTexts {
        QString name;
        QString description;
    };
    static EffectTexts effectTexts(const QString &rowText);
};
