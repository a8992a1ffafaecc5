#include "TestSupport.h"
#include "platform/widgets/WidgetIconProvider.h"

#include <QIcon>
#include <gtest/gtest.h>

namespace {

TEST(WidgetIconProvider, StyleAndFileManagerIconsStandInWhereTheThemeHasNone)
{
    const QString savedName = QIcon::themeName();
    QIcon::setThemeName("no-such-theme");
    TempHome home;
    WidgetIconProvider icons;
    for (const char *type : {"stop", "ques", "caut", "note", "ofld", "idsk"})
        EXPECT_FALSE(icons.codeIcon("macs", type).isNull()) << type;
    EXPECT_TRUE(icons.codeIcon("macs", "zzzz").isNull());
    EXPECT_FALSE(icons.fileIcon(home.path()).isNull());
    EXPECT_TRUE(icons.fileIcon(home.file("missing")).isNull());
    QIcon::setThemeName(savedName);
}

} // namespace
