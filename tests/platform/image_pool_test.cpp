// Pictures whose memory is used again once released.
#include "platform/image_pool.h"

#include <gmock/gmock.h>

namespace {

TEST(ImagePool, MemoryComesBackOnlyOnceEveryCopyIsGone)
{
    ImagePool pool(2);
    QImage first = pool.take({64, 32}, QImage::Format_ARGB32);
    ASSERT_FALSE(first.isNull());
    const uchar* memory = first.constBits();
    QImage held = first; // a copy still shows it
    first = QImage();
    const QImage second = pool.take({64, 32}, QImage::Format_ARGB32);
    EXPECT_NE(second.constBits(), memory);

    held = QImage();
    QImage again = pool.take({64, 32}, QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(again.constBits(), memory);
    EXPECT_EQ(again.format(), QImage::Format_ARGB32_Premultiplied);
    // Drawing into it is drawing into the pooled memory, not into a copy.
    again.fill(Qt::red);
    EXPECT_EQ(again.constBits(), memory);
    EXPECT_EQ(again.pixel(63, 31), qRgb(255, 0, 0));
}

TEST(ImagePool, PicturesOutliveThePoolAndEmptySizesGetNone)
{
    QImage kept;
    {
        ImagePool pool;
        EXPECT_TRUE(pool.take({0, 10}, QImage::Format_ARGB32).isNull());
        kept = pool.take({16, 16}, QImage::Format_RGB32);
    }
    kept.fill(Qt::blue);
    EXPECT_EQ(kept.pixel(15, 15), qRgb(0, 0, 255));
}

} // namespace
