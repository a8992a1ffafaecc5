/*
 * Renders replacementWell at 384 by 160 for empty, own-size, scaled, oversized and zero-size
 * pictures, and samples pixels from each grab. For every case the corner pixels must still show
 * the inactive frame colour, because the frame is drawn over the picture. A covered point must
 * show the fill colour, or the centre must show the document background when there is no picture.
 */
#include "controls/kit/pnlColors.h"
#include "controls/replacementWell.h"
#include "TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(ReplacementWell, DrawsPictureInsideTheFrameForEachState)
{
    replacementWell well;
    well.resize(384, 160);
    struct Case {
        const char *name;
        QSize picture;   // empty: no picture
        bool autoScale;
        QPoint inside;   // a point the picture covers, or (-1, -1)
    } cases[] = {
        {"empty", {}, false, {-1, -1}},
        {"own-size", {100, 50}, false, {192, 80}},
        {"scaled", {100, 50}, true, {40, 80}},
        {"tall-scaled", {1000, 2000}, true, {192, 80}},
        {"fills-the-well", {384, 160}, false, {1, 1}},
        {"zero-size", {0, 0}, true, {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture;
        // A QSize of 0 by 0 counts as empty, so the zero-size case also leaves the image null, the
        // same as the empty case.
        if (!c.picture.isEmpty()) {
            picture = QImage(c.picture, QImage::Format_RGB32);
            picture.fill(QColor(200, 60, 40));
        }
        well.setImage(picture);
        well.setAutoScale(c.autoScale);
        const QImage shot = well.grab().toImage();
        shot.save(testOutputPath(QString("replacementWell-%1.png").arg(c.name)));
        // The frame lies on top of everything; the picture shows inside it.
        EXPECT_EQ(shot.pixelColor(0, 0), pnlColors::FrameInactive());
        // Even the picture that fills the whole well must not cover these corners.
        EXPECT_EQ(shot.pixelColor(383, 159), pnlColors::FrameInactive());
        if (c.inside.x() >= 0)
            EXPECT_EQ(shot.pixelColor(c.inside), QColor(200, 60, 40));
        else
            EXPECT_EQ(shot.pixelColor(192, 80), pnlColors::DocumentWindowBackground());
    }
}
