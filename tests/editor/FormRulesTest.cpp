/*
 * Tests the FormRules functions with no window: which controls each trigger enables, how set
 * values are clamped to their controls, how typed texts and list rows become numbers, the field
 * background chosen from text colours, the colour swatch and alignment segments. Two helpers turn
 * results into comparable strings and build styled text.
 */
#include "TestSupport.h"
#include "editor/FormRules.h"

#include <gtest/gtest.h>

using namespace FormRules;

namespace {

QString states(const std::vector<ControlState> &list)
{
    QString out;
    // Writes "name(index)=1" or "=0" for each entry, in list order, so the expected strings also
    // check the order.
    for (const auto &s : list) out += QStringLiteral("%1(%2)=%3 ").arg(QLatin1String(s.control.name)).arg(s.control.index).arg(s.enabled);
    return out.trimmed();
}

StyledText coloured(std::initializer_list<QColor> colours)
{
    StyledText t;
    // One run of "x" at size 12 per colour, in the order given.
    for (const QColor &c : colours) t.AppendStyleRun(StyleRun{QStringLiteral("x"), QString(), 12, c});
    return t;
}

} // namespace

TEST(FormRules, EnablingTable)
{
    struct Case {
        Trigger trigger;
        int value;
        const char *expected;
    };
    // Each trigger toggles its fixed group of controls as a whole. A ticked repeat also turns off
    // pmenu(0) and sttext(5) along with the offset pair.
    const Case cases[] = {
        {Trigger::LocationRow, 8, "slid(1)=1 sttext(7)=1"},
        {Trigger::LocationRow, 4, "slid(1)=0 sttext(7)=0"},   // Center Center
        {Trigger::RepeatTicked, 1, "pmenu(0)=0 sttext(5)=0 slid(1)=0 sttext(7)=0"},
        {Trigger::RepeatTicked, 0, "pmenu(0)=1 sttext(5)=1 slid(1)=1 sttext(7)=1"},
        {Trigger::WellHoldsFile, 1, "wmSelector(0)=1 wmSelector(1)=1 wmSelector(2)=1"},
        {Trigger::WellHoldsFile, 0, "wmSelector(0)=0 wmSelector(1)=0 wmSelector(2)=0"},
        {Trigger::ModeChosen, 2, "pmenu(7)=1"},
        {Trigger::ModeChosen, 1, "pmenu(7)=0"},
        {Trigger::ModeChosen, 0, "pmenu(7)=0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(states(enablingFor(c.trigger, c.value)), QLatin1String(c.expected)) << c.expected;
}

// Values from a set file are shown within what each control can hold.
TEST(FormRules, ValuesClampedToTheControls)
{
    struct Case {
        Field field;
        int value;
        int shown;
    };
    // Out-of-range values are pulled to the nearest limit, e.g. a translucency of 300 becomes 255,
    // a rotation of 1234 becomes 999, and a text size of 0 becomes 1. Values within range such as
    // -30 pass unchanged.
    const Case cases[] = {
        {Field::Translucency, 300, 255}, {Field::Translucency, -5, 0},   {Field::OffSetX, 128, 128},
        {Field::Location, 12, 8},        {Field::Rotation, -400, -99},   {Field::Rotation, 1234, 999},
        {Field::Rotation, -30, -30},     {Field::EffectRow, 14, 9},      {Field::ImageRealtiveLocation, 7, 3},
        {Field::TextSize, 0, 1},         {Field::TextSize, 300, 288},    {Field::backgroundTransluncy, 256, 255},
    };
    for (const Case &c : cases) EXPECT_EQ(clampToControl(c.field, c.value), c.shown) << c.value;
}

// How typed texts and chosen rows become the set's numbers.
TEST(FormRules, TextsAndRowsToValues)
{
    struct Rotation {
        const char *typed;
        int stored;
    };
    // The leading integer is kept: "1.5" gives 1, "12x" gives 12 and " 7" gives 7, while "abc", ""
    // and a lone "-" give 0.
    const Rotation rotations[] = {{"4", 4}, {"45", 45}, {"1.5", 1}, {"abc", 0}, {"", 0},
                                  {"-30", -30}, {"-", 0}, {"12x", 12}, {" 7", 7}};
    for (const Rotation &r : rotations) EXPECT_EQ(rotationFromText(QLatin1String(r.typed)), r.stored) << r.typed;
    EXPECT_EQ(rotationText(-30), QStringLiteral("-30"));
    EXPECT_EQ(rotationText(0), QStringLiteral("0"));

    // The separator row "-" counts as a row and, like "None", gives 0.
    const QStringList scaleRows = {"None", "-", "5%", "10%", "20%", "25%", "33%", "50%", "75%", "90%", "100%"};
    const int scaleValues[] = {0, 0, 5, 10, 20, 25, 33, 50, 75, 90, 100};
    for (int row = 0; row < scaleRows.size(); ++row) EXPECT_EQ(scaleValueFromRow(scaleRows[row]), scaleValues[row]);
    // With scaling on, 33 maps to row 6 ("33%"). With scaling off, or with a value such as 15 that
    // no row shows, the result is row 0.
    EXPECT_EQ(scaleRowFor(true, 33, scaleRows), 6);
    EXPECT_EQ(scaleRowFor(false, 33, scaleRows), 0);
    EXPECT_EQ(scaleRowFor(true, 15, scaleRows), 0);   // no row shows it

    // Effects are rows plus one, and effectRowFor reverses this; effect 0 and the out-of-range 11
    // both fall back to row 0.
    EXPECT_EQ(effectFromRow(8), 9);    // Gold Plaque
    EXPECT_EQ(effectFromRow(0), 1);
    EXPECT_EQ(effectFromRow(-1), 0);   // nothing selected
    EXPECT_EQ(effectRowFor(4), 3);
    EXPECT_EQ(effectRowFor(0), 0);
    EXPECT_EQ(effectRowFor(11), 0);

    struct Size {
        const char *typed;
        int applied;   // -1: not applied
    };
    // The result is empty for text with no number, shown here as -1. Numbers are truncated and
    // clamped, so "12.5" gives 12, "300" gives 288 and "0" gives 1.
    const Size sizes[] = {{"24", 24}, {"300", 288}, {"3", 3}, {"0", 1}, {"abc", -1}, {"", -1}, {"12.5", 12}};
    for (const Size &s : sizes) EXPECT_EQ(textSizeFromText(QLatin1String(s.typed)).value_or(-1), s.applied) << s.typed;
}

TEST(FormRules, FieldBackgroundFollowsTheTextColours)
{
    const QColor white(255, 255, 255), black(0, 0, 0), red(255, 0, 0), grey(128, 128, 128);
    EXPECT_EQ(fieldBackgroundFor(coloured({white})), black);
    EXPECT_EQ(fieldBackgroundFor(coloured({red})), black);
    EXPECT_EQ(fieldBackgroundFor(coloured({black})), white);
    EXPECT_EQ(fieldBackgroundFor(coloured({grey})), white);
    // With two runs, the last one decides: white then black gets white, as black alone does. Empty
    // text also gets white.
    EXPECT_EQ(fieldBackgroundFor(coloured({white, black})), white);
    EXPECT_EQ(fieldBackgroundFor(coloured({black, white})), black);
    EXPECT_EQ(fieldBackgroundFor(StyledText()), white);
}

TEST(FormRules, ColourSwatch)
{
    const Picture swatch = createStyleColorIcon(QColor(255, 0, 0), 20);
    // The swatch is 4 pixels smaller than the size asked for: 20 gives 16 x 16 and 22 gives 18 x
    // 18.
    ASSERT_EQ(swatch.size(), QSize(16, 16));
    const QRgb edge = QColor::fromHsvF(0, 1, 0.67f).rgb();
    const QImage &img = swatch.image();
    EXPECT_EQ(img.pixel(8, 8), qRgb(255, 0, 0));     // filled
    // The points checked put edge pixels at columns 0, 1, 14 and 15 and at rows 1 and 15, in the
    // fill colour darkened to HSV value 0.67.
    for (QPoint p : {QPoint(0, 0), QPoint(1, 5), QPoint(14, 5), QPoint(15, 5), QPoint(8, 1), QPoint(8, 15)})
        EXPECT_EQ(img.pixel(p), edge) << p.x() << "," << p.y();
    EXPECT_EQ(img.pixel(8, 14), qRgb(255, 0, 0));    // one pixel of border at the bottom
    EXPECT_EQ(createStyleColorIcon(QColor(0, 0, 0), 22).size(), QSize(18, 18));
    EXPECT_EQ(createStyleColorIcon(QColor(0, 0, 0), 22).image().pixel(0, 0), qRgb(0, 0, 0));   // darker than black is black
    img.save(testOutputPath(QStringLiteral("editor-swatch-red.png")));

    // Left and right alignment map to segments 4 and 6; the default and any unknown value such as
    // 7 give -1.
    EXPECT_EQ(alignmentSegment(kAlignLeft), 4);
    EXPECT_EQ(alignmentSegment(kAlignRight), 6);
    EXPECT_EQ(alignmentSegment(kAlignDefault), -1);
    EXPECT_EQ(alignmentSegment(7), -1);
}
