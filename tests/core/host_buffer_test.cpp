// What the engine accepts as a caller's host buffer, count and rectangle.
#include <gtest/gtest.h>

#include <climits>

#include "core/host_buffer.h"

namespace calv {
namespace {

alignas(8) uint8_t storage[16];
const void* const p = storage;

TEST(HostBuffer, RefusesWhatItCanSeeIsWrong) {
    struct Case {
        const char* what;
        HostBuffer buffer;
        bool valid;
    } cases[] = {
        {"RGB24 rows", hostRGB24(p, 30, 10, 5), true},
        {"rows padded past the pixels", hostRGB24(p, 32, 10, 5), true},
        {"one pixel", hostRGBA64(p, 8, 1, 1), true},
        {"largest sides", packedBuffer(p, kMaxCanvasSide, kMaxCanvasSide, 8, 2), true},
        {"null", hostRGB24(nullptr, 30, 10, 5), false},
        {"stride shorter than a row", hostRGB24(p, 29, 10, 5), false},
        {"negative stride", hostRGB24(p, -30, 10, 5), false},
        {"most negative stride", hostRGBA32(p, INT32_MIN, 10, 5), false},
        {"no width", hostRGB24(p, 30, 0, 5), false},
        {"negative height", hostRGB24(p, 30, 10, -1), false},
        {"side past the largest canvas", hostRGB24(p, 40000, kMaxCanvasSide + 1, 1), false},
        {"odd stride for 16-bit pixels", hostRGBA64(p, 81, 10, 5), false},
        {"16-bit pixels at an odd address", hostRGBA64(storage + 1, 80, 10, 5), false},
        {"more bytes than the largest picture", hostRGBA32(p, INT32_MAX, 10, 5), false},
        {"packed sides whose product overflows 32 bits", packedBuffer(p, INT32_MAX, INT32_MAX, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.buffer.valid(), c.valid) << c.what;
        EXPECT_EQ(c.buffer.wrong(), !c.valid && c.buffer.base != nullptr) << c.what;
    }
    EXPECT_EQ(hostRGB24(p, 32, 10, 5).extentBytes(), 32 * 4 + 30);
}

TEST(HostBuffer, CountsAndCanvasBuffersFollowTheLimits) {
    EXPECT_TRUE(countBuffer(p, 1, 5).valid());
    EXPECT_TRUE(countBuffer(p, kMaxPixels, 2, 2).valid());
    EXPECT_FALSE(countBuffer(p, 0, 5).valid());
    EXPECT_FALSE(countBuffer(p, -1, 5).valid());
    EXPECT_FALSE(countBuffer(p, kMaxPixels + 1, 1).valid());

    CanvasState canvas;
    EXPECT_FALSE(canvasBuffer(canvas, p, 0, 4).valid()) << "no canvas, no buffer";
    canvas.width = 20;
    canvas.height = 10;
    EXPECT_TRUE(canvasBuffer(canvas, p, 80, 4).valid());
    EXPECT_FALSE(canvasBuffer(canvas, p, 79, 4).valid());
    EXPECT_TRUE(packedCanvasBuffer(canvas, p, 8, 2).valid());
}

TEST(HostBuffer, RectanglesInRowsAndOnPlanes) {
    EXPECT_TRUE(rectInRows(2, 3, 5, 4, 7));
    EXPECT_FALSE(rectInRows(3, 3, 5, 4, 7)) << "past the row";
    EXPECT_FALSE(rectInRows(-1, 0, 1, 1, 7));
    EXPECT_FALSE(rectInRows(INT32_MAX, 0, 1, 1, 7));
    EXPECT_FALSE(rectInRows(0, 0, 1, 1, 0)) << "rows of no pixels";

    const ClippedRect c = clipCallerRect(-2, 1, 5, 20, 10, 8);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.srcX, 2);
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 7);
    EXPECT_TRUE(clipCallerRect(INT32_MAX, 0, 10, 10, 10, 8).empty());
    EXPECT_TRUE(clipCallerRect(0, 0, INT32_MAX, 10, 10, 8).empty()) << "a side past the limits is refused";

    EXPECT_EQ(bounded(INT32_MIN, 0, 256), 0);
    EXPECT_EQ(bounded(INT32_MAX, 0, 256), 256);
    EXPECT_EQ(bounded(17, 0, 256), 17);
}

}  // namespace
}  // namespace calv
