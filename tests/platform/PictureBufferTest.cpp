#include "platform/PictureBuffer.h"

#include <QColor>
#include <gtest/gtest.h>

TEST(PictureBuffer, MemoryIsHandedOutAgainOnlyOnceItsImageIsGone)
{
    QImage a;
    {
        PictureBuffer buffer;
        a = buffer.image(300, 200, QImage::Format_RGB32);
        ASSERT_FALSE(a.isNull());
        EXPECT_EQ(a.bytesPerLine(), 1200);
        a.fill(Qt::red);
        QImage b = buffer.image(300, 200, QImage::Format_RGB32);
        ASSERT_FALSE(b.isNull());
        const uchar *memoryOfB = b.constBits();
        EXPECT_NE(memoryOfB, a.constBits());
        b.fill(Qt::blue);
        EXPECT_EQ(a.pixelColor(299, 199), QColor(Qt::red));

        b = QImage();
        // A smaller picture fits into the memory b left; a larger one gets its own.
        const QImage c = buffer.image(101, 100, QImage::Format_Grayscale8);
        EXPECT_EQ(c.constBits(), memoryOfB);
        EXPECT_EQ(c.bytesPerLine(), 104);
        const QImage d = buffer.image(3000, 2000, QImage::Format_RGB32);
        ASSERT_FALSE(d.isNull());
        EXPECT_NE(d.constBits(), memoryOfB);
    }
    // The memory stays with the image after the buffer is gone.
    EXPECT_EQ(a.pixelColor(0, 0), QColor(Qt::red));
}
