/*
 * Saves a text set, opens the editor on it, then drives each form control with simulated input.
 * After each change it waits for the render and requires the preview picture to differ from the
 * one before. At the end it checks that the set's fields were written and that the set is marked
 * dirty.
 */
#include "EditorFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QTextCursor>

// Every change the form writes reaches the preview: the picture shown is
// rendered again from the set as it now is.
TEST_F(EditorFixture, EachFormChangeRendersThePreviewAgain)
{
    auto set = std::make_shared<WatermarkSetObject>();
    set->Name = QStringLiteral("Live");
    StyledText text;
    text.AppendStyleRun(StyleRun{QStringLiteral("LIVE"), QStringLiteral("DejaVu Sans"), 48, QColor(255, 255, 255), true});
    set->setText(std::make_shared<StyledText>(text));
    set->Location = 4;
    set->Effect = 1;
    ASSERT_TRUE(set->Save());
    engine->myWatermarkSets.push_back(set);
    engine->CurrentWatermark = set;
    open();
    editor->tPanel()->setEnabled(true);
    editor->waitForPreview();
    QImage last = editor->tempimage.image();
    ASSERT_FALSE(last.isNull());

    auto *e = editor;
    // Lays out the style segments and clicks the centre of the painted body of the segment tagged
    // "APPLY", so the click lands where that segment is drawn. The text, font and size changes
    // each end with this click.
    auto applyText = [e] {
        pnlSegmentView *view = e->styleButtons();
        view->layoutSegments();
        const QList<SegmentPaint> bodies = view->paintRecords();
        // Bounded by both lists, so a segment without a paint record is skipped.
        for (qsizetype i = 0; i < view->Segment.size() && i < bodies.size(); ++i)
            if (view->Segment[i]->Tag.toString() == QLatin1String("APPLY"))
                QTest::mouseClick(view, Qt::LeftButton, {}, bodies[i].body.center().toPoint());
    };
    // page is the tab page made current before act runs, so the control being driven is shown.
    struct Change {
        const char *name;
        int page;
        std::function<void()> act;
    };
    const std::vector<Change> changes = {
        {"text", 1,
         [&] {
             QTextCursor c = e->edtext(0)->textCursor();
             c.movePosition(QTextCursor::End);
             e->edtext(0)->setTextCursor(c);
             QTest::keyClicks(e->edtext(0), QStringLiteral(" TEXT"));
             applyText();
         }},
        {"font", 1,
         [&] {
             e->cField(0)->setEditText(QStringLiteral("DejaVu Serif"));
             applyText();
         }},
        {"size", 1,
         [&] {
             // Selected first so that "24" replaces the current size instead of adding to it.
             e->cField(1)->lineEdit()->selectAll();
             QTest::keyClicks(e->cField(1)->lineEdit(), QStringLiteral("24"));
             applyText();
         }},
        {"placement", 0, [&] { e->pmenu(0)->setCurrentIndex(0); }},
        {"rotation", 0,
         [&] {
             e->edtext(1)->selectAll();
             QTest::keyClicks(e->edtext(1), QStringLiteral("-20"));
             // The rotation is typed, then pButt(4) is clicked.
             QTest::mouseClick(e->pButt(4), Qt::LeftButton);
         }},
        {"translucency", 0, [&] { e->slid(0)->keyDown(Qt::Key_Right, false); }},
        {"effect", 4, [&] { e->lBox(1)->setListIndex(8); }},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        e->tPanel()->setValue(c.page);
        c.act();
        editor->waitForPreview();
        QCoreApplication::processEvents();
        const QImage now = editor->tempimage.image();
        // Each change must alter the picture; last then moves on, so every step is compared with
        // the step before it.
        EXPECT_NE(now, last);
        last = now;
        snapshot(QStringLiteral("form-preview-") + QLatin1String(c.name));
    }
    // Row 8 chosen in lBox(1) is stored as effect 9, and the typed "-20" is stored as is.
    EXPECT_EQ(set->Effect, 9);
    EXPECT_EQ(set->Rotation, -20);
    EXPECT_TRUE(set->Dirty);
}
