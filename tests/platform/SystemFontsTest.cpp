#include "platform/SystemFonts.h"

#include "FontAlias.h"

#include <gtest/gtest.h>

TEST(SystemFonts, TheFontSystemsOwnEquivalentCountsAFallbackDoesNot)
{
    ScopedFontAlias alias("Glimmer Test Equivalent", "Glimmer Test Fallback");
    ASSERT_TRUE(alias.ok());
    const struct {
        QString family;
        bool has;
    } cases[] = {
        {alias.target(), true},
        {alias.target().toUpper(), true},
        {"Glimmer Test Equivalent", true},
        {"glimmer test equivalent", true},
        {"Glimmer Test Fallback", false},
        {"Glimmer No Such Font", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SystemFonts::hasFamily(c.family), c.has) << qPrintable(c.family);
}
