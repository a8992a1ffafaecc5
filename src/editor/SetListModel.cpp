/*
 * Computes what the set list shows from the library vector, with no drawing: rows, row keys, the
 * row to reselect, tool states, context menu entries, where the empty-list hint and names are
 * placed, and the texts of effect rows. rowKey and setOfRowKey both walk the library through
 * forEachRowKey. Identifiers are counted there with letter case ignored, so a key stays valid only
 * while the library order is unchanged. Null entries are skipped everywhere and get no key.
 */
#include "editor/SetListModel.h"

#include "sets/WatermarkSetObject.h"

#include <QHash>

QList<SetListRow> SetListModel::rowsFor(const std::vector<WatermarkSetPtr> &library, const WatermarkSetPtr &inUse)
{
    QList<SetListRow> rows;
    rows.reserve(qsizetype(library.size()));
    for (const WatermarkSetPtr &set : library) {
        if (!set)
            continue;
        // The tick compares pointers, so another object carrying the same identifier as the set in
        // use is not ticked.
        rows.append({set->Name, rowKey(library, set), inUse && set == inUse});
    }
    return rows;
}

namespace {

// Calls `visit(set, key)` for each set of the library in order until it answers true.
template <typename Visit>
void forEachRowKey(const std::vector<WatermarkSetPtr> &library, Visit visit)
{
    // Counts sets per identifier, lowercased, so identifiers that differ only in case share one
    // count.
    QHash<QString, int> seen;
    for (const WatermarkSetPtr &set : library) {
        if (!set)
            continue;
        // Identifiers "abc", "ABC", "abc" give keys "abc", "ABC#2", "abc#3": each key keeps its
        // own set's letter case, while the count is shared.
        const int n = seen[set->ID().toLower()]++;
        if (visit(set, n == 0 ? set->ID() : set->ID() + QLatin1Char('#') + QString::number(n + 1)))
            return;
    }
}

} // namespace

QString SetListModel::rowKey(const std::vector<WatermarkSetPtr> &library, const WatermarkSetPtr &set)
{
    QString found;
    forEachRowKey(library, [&](const WatermarkSetPtr &s, const QString &key) {
        // Matches by object identity, not by identifier.
        if (s != set)
            return false;
        found = key;
        return true;
    });
    return found;
}

WatermarkSetPtr SetListModel::setOfRowKey(const std::vector<WatermarkSetPtr> &library, const QString &key)
{
    WatermarkSetPtr found;
    if (key.isEmpty())
        return found;
    forEachRowKey(library, [&](const WatermarkSetPtr &s, const QString &k) {
        // Letter case is ignored, so "abc#2" finds the set keyed "ABC#2".
        if (k.compare(key, Qt::CaseInsensitive) != 0)
            return false;
        found = s;
        return true;
    });
    return found;
}

int SetListModel::rowToSelect(const QList<SetListRow> &rows, const QString &selectedID)
{
    if (selectedID.isEmpty())
        return -1;
    // Searches from the end, so with two matching rows the later one is chosen.
    for (qsizetype i = rows.size(); i-- > 0;)
        if (rows[i].ID.compare(selectedID, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

SetListModel::ToolStates SetListModel::toolStates(int selectedCount, bool currentRowInUse)
{
    // Two sets selected give {remove, no use}; one set that is already in use gives the same.
    return {selectedCount > 0, selectedCount == 1 && !currentRowInUse};
}

QStringList SetListModel::contextMenuItems(int selectedCount)
{
    const QString sep = QStringLiteral("-");
    // "New" always comes first; with none or several sets selected only "bundle all" follows, e.g.
    // {"FileCreateNewWatermarkSet", "-", "FileBundleAllWatermarkSets"}.
    QStringList items{QStringLiteral("FileCreateNewWatermarkSet")};
    if (selectedCount == 1)
        items << sep << QStringLiteral("FileUseWatermarkSet") << QStringLiteral("FileRenameWatermarkSet")
              << QStringLiteral("FileDuplicate") << sep << QStringLiteral("FileBundleSelectedWatermarkSet")
              << QStringLiteral("FileBundleAllWatermarkSets") << sep << QStringLiteral("FileDeleteWatermarkSet");
    else
        items << sep << QStringLiteral("FileBundleAllWatermarkSets");
    return items;
}

QList<SetListModel::HintLine> SetListModel::hintLines(const QString &hint, int listWidth, int listHeight,
                                                       int lineHeight, int ascent,
                                                       const std::function<int(const QString &)> &textWidth)
{
    QList<HintLine> lines;
    if (hint.isEmpty())
        return lines;
    const QStringList texts = hint.split(QChar(13));
    // Two lines of height 20 in a list 100 high give top 30; with ascent 15 the baselines are 45
    // and 65. A block taller than the list gives a negative top.
    const double top = (listHeight - double(texts.size()) * lineHeight) / 2.0;
    int baseline = int(top + ascent);
    for (const QString &text : texts) {
        lines.append({text, int((listWidth - textWidth(text)) / 2), baseline});
        baseline += lineHeight;
    }
    return lines;
}

int SetListModel::nameBaseline(int cellWidth, int nameWidth, int suggestedBaseline, int ascent)
{
    // With a cell 100 wide the name has 96; a name 97 wide moves to the top (baseline at ascent),
    // while one 96 wide keeps the suggested baseline.
    return cellWidth - kNameRightMargin < nameWidth ? ascent : suggestedBaseline;
}

SetListModel::EffectTexts SetListModel::effectTexts(const QString &rowText)
{
    // "Outline-Draws an edge-x" gives "Outline" and "Draws an edge"; spaces around "-" stay in the
    // texts, and a text with no "-" gives an empty description.
    const QStringList fields = rowText.split(QLatin1Char('-'));
    return {fields.value(0), fields.value(1)};
}
