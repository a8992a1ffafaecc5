#include "EditorFixture.h"

TEST_F(EditorFixture, OpensOffscreenWithEveryMember)
{
    open();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Watermark Editor"));
    EXPECT_TRUE(editorOpenFlag);
    EXPECT_EQ(editor, WatermarkEditor());
    // 43 members, each found by its name and index.
    EXPECT_EQ(editor->controls().size(), 43);
    EXPECT_EQ(editor->member("pMenu", 7), editor->pmenu(7));
    snapshot("opened");
}
