/*
 * Checks the widget-free functions behind the set list with literal inputs and hand-worked
 * expectations, mostly as tables of cases. Rows are built from a library, with the in-use tick
 * decided by which object is in use. The row to reselect is found by identifier. The tool buttons
 * follow the selection, and the context-menu commands depend on how many sets are selected.
 * Further checks cover the layout of the empty-list hint, the placement of a set name's baseline
 * and the split of an effect's text into a name and a description.
 */
#include "editor/SetListModel.h"
#include "sets/WatermarkSetObject.h"

#include <gtest/gtest.h>

namespace {

WatermarkSetPtr named(const QString &name)
{
    auto set = std::make_shared<WatermarkSetObject>();
    set->Name = name;
    return set;
}

} // namespace

TEST(SetListModel, RowsFollowTheLibraryAndTickTheVeryObjectInUse)
{
    // The first two names differ only by case and the third is empty, so the tick checked below
    // can only come from which object is in use.
    const auto a = named("Logo"), b = named("logo"), c = named("");
    const std::vector<WatermarkSetPtr> library{a, b, c};
    const QList<SetListRow> rows = SetListModel::rowsFor(library, b);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].Name, "Logo");
    EXPECT_EQ(rows[1].ID, b->ID());
    EXPECT_EQ(rows[2].Name, "");
    EXPECT_FALSE(rows[0].InUse);
    EXPECT_TRUE(rows[1].InUse);
    EXPECT_FALSE(rows[2].InUse);

    // A set in use that is not in the library (a clone with the same content) ticks nothing.
    const auto stranger = b->Clone();
    for (const SetListRow &row : SetListModel::rowsFor(library, stranger))
        EXPECT_FALSE(row.InUse);
    // An empty library gives no rows at all, whatever set is in use.
    EXPECT_TRUE(SetListModel::rowsFor({}, a).isEmpty());
}

TEST(SetListModel, RefillSelectsByIdentifierNotByName)
{
    // Two rows share "Logo" and two identifiers differ only by case, so matching by name, or
    // taking the first match by identifier, would pick a different row from the expected one.
    const QList<SetListRow> rows{{"Logo", "AAAA", false}, {"Logo", "BBBB", true}, {"Other", "CCCC", false},
                                 {"Twin", "cccc", false}};
    struct Case {
        const char *selectedID;
        int row;
    } const cases[] = {
        {"AAAA", 0},   // the first of two sets named alike stays selected
        {"BBBB", 1},
        {"bbbb", 1},   // identifiers ignore letter case
        {"CCCC", 3},   // the last of equal identifiers
        {"DDDD", -1},  // a deleted set: no row
        {"", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetListModel::rowToSelect(rows, QString::fromLatin1(c.selectedID)), c.row) << c.selectedID;
}

TEST(SetListModel, ToolButtonsFollowTheSelection)
{
    struct Case {
        int selected;
        bool inUse;
        // ToolStates is compared as a pair of flags: nothing selected turns both off, and either a
        // single set already in use or a selection of several turns the second off while the first
        // stays on.
        SetListModel::ToolStates states;
    } const cases[] = {
        {0, false, {false, false}},
        {1, false, {true, true}},
        {1, true, {true, false}},
        {3, false, {true, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetListModel::toolStates(c.selected, c.inUse), c.states) << c.selected << c.inUse;
}

TEST(SetListModel, ContextMenuOffersTheCommandsThatFitTheSelection)
{
    const QStringList one{"FileCreateNewWatermarkSet", "-", "FileUseWatermarkSet", "FileRenameWatermarkSet",
                          "FileDuplicate", "-", "FileBundleSelectedWatermarkSet", "FileBundleAllWatermarkSets",
                          "-", "FileDeleteWatermarkSet"};
    const QStringList other{"FileCreateNewWatermarkSet", "-", "FileBundleAllWatermarkSets"};
    // One selected set gets the full list; none or two get only create and bundle-all, with "-"
    // marking separators.
    EXPECT_EQ(SetListModel::contextMenuItems(1), one);
    EXPECT_EQ(SetListModel::contextMenuItems(0), other);
    EXPECT_EQ(SetListModel::contextMenuItems(2), other);
}

TEST(SetListModel, EmptyHintIsCentredLineByLine)
{
    // Every character 7 pixels wide; lines 17 high with an ascent of 13.
    const auto width = [](const QString &t) { return int(t.size()) * 7; };
    const QString hint = QStringLiteral("Click the '+ Watermark'\rbutton below to create\ra new watermark set");
    // Lines break at each \r. Worked example: the first line has 23 characters, so it is 161
    // pixels wide and x = (180 − 161) / 2 = 9. The three lines take 3 × 17 = 51 pixels, so the
    // first baseline is (610 − 51) / 2 + 13 = 279 + 13 = 292. Each following line sits 17 lower.
    const QList<SetListModel::HintLine> lines = SetListModel::hintLines(hint, 180, 610, 17, 13, width);
    const QList<SetListModel::HintLine> expected{
        {"Click the '+ Watermark'", 9, 292},
        {"button below to create", 13, 309},
        {"a new watermark set", 23, 326},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(SetListModel::hintLines(QString(), 180, 610, 17, 13, width).isEmpty());
}

TEST(SetListModel, NameBaselineAndEffectTexts)
{
    struct Case {
        int cellWidth, nameWidth, baseline;
    } const cases[] = {
        {180, 176, 20},   // fits within the margin of 4
        {180, 177, 12},   // does not: starts at the top of the row
        {10, 0, 20},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SetListModel::nameBaseline(c.cellWidth, c.nameWidth, 20, 12), c.baseline) << c.nameWidth;

    struct Split {
        const char *text, *name, *description;
    } const splits[] = {
        {"Shadow-Adds a drop shadow to the watermark", "Shadow", "Adds a drop shadow to the watermark"},
        {"Odd-one-two", "Odd", "one"},
        {"NoDash", "NoDash", ""},
    };
    for (const Split &s : splits) {
        // effectTexts splits at the first dash; a second dash ends the description, and with no
        // dash the whole text becomes the name and the description is empty.
        const auto texts = SetListModel::effectTexts(QString::fromLatin1(s.text));
        EXPECT_EQ(texts.name, s.name);
        EXPECT_EQ(texts.description, s.description);
    }
}
