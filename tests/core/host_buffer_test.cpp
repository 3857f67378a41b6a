// What the engine accepts as a caller's host buffer, count and rectangle.
#include <gtest/gtest.h>

#include <climits>

#include "core/host_buffer.h"

namespace calv {
namespace {

// Aligned to 8 so that p suits 16-bit pixels, while storage + 1 gives the odd address one case
// needs.
alignas(8) uint8_t storage[16];
const void* const p = storage;

// Each case is judged on its numbers and address alone: sides, stride, pixel size, alignment and
// total bytes.
TEST(HostBuffer, RefusesWhatItCanSeeIsWrong) {
    struct Case {
        const char* what;
        HostBuffer buffer;
        bool valid;
    } cases[] = {
        {"RGB24 rows", HostRgB24(p, 30, 10, 5), true},
        {"rows padded past the pixels", HostRgB24(p, 32, 10, 5), true},
        {"one pixel", HostRgbA64(p, 8, 1, 1), true},
        {"largest sides", PackedBuffer(p, kMaxCanvasSide, kMaxCanvasSide, 8, 2), true},
        {"null", HostRgB24(nullptr, 30, 10, 5), false},
        {"stride shorter than a row", HostRgB24(p, 29, 10, 5), false},
        {"negative stride", HostRgB24(p, -30, 10, 5), false},
        {"most negative stride", HostRgbA32(p, INT32_MIN, 10, 5), false},
        {"no width", HostRgB24(p, 30, 0, 5), false},
        {"negative height", HostRgB24(p, 30, 10, -1), false},
        {"side past the largest canvas", HostRgB24(p, 40000, kMaxCanvasSide + 1, 1), false},
        {"odd stride for 16-bit pixels", HostRgbA64(p, 81, 10, 5), false},
        {"16-bit pixels at an odd address", HostRgbA64(storage + 1, 80, 10, 5), false},
        {"more bytes than the largest picture", HostRgbA32(p, INT32_MAX, 10, 5), false},
        {"packed sides whose product overflows 32 bits", PackedBuffer(p, INT32_MAX, INT32_MAX, 4), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.buffer.valid(), c.valid) << c.what;
        // A wrong buffer is one that is invalid yet has a base, so a null buffer is invalid but
        // not wrong.
        EXPECT_EQ(c.buffer.wrong(), !c.valid && c.buffer.base != nullptr) << c.what;
    }
    // The extent counts the stride for every row but the last, plus one row of pixels: 32 x 4 + 10
    // x 3 = 158, so the last row's padding is not needed.
    EXPECT_EQ(HostRgB24(p, 32, 10, 5).extentBytes(), 32 * 4 + 30);
}

TEST(HostBuffer, CountsAndCanvasBuffersFollowTheLimits) {
    EXPECT_TRUE(CountBuffer(p, 1, 5).valid());
    EXPECT_TRUE(CountBuffer(p, kMaxPixels, 2, 2).valid());
    // The count must lie between 1 and kMaxPixels: zero, negative and one past the limit are
    // refused.
    EXPECT_FALSE(CountBuffer(p, 0, 5).valid());
    EXPECT_FALSE(CountBuffer(p, -1, 5).valid());
    EXPECT_FALSE(CountBuffer(p, kMaxPixels + 1, 1).valid());

    CanvasState canvas;
    // A canvas buffer takes its sides from the canvas, so 20 pixels of 4 bytes need a stride of at
    // least 80.
    EXPECT_FALSE(CanvasBuffer(canvas, p, 0, 4).valid()) << "no canvas, no buffer";
    canvas.width = 20;
    canvas.height = 10;
    EXPECT_TRUE(CanvasBuffer(canvas, p, 80, 4).valid());
    EXPECT_FALSE(CanvasBuffer(canvas, p, 79, 4).valid());
    EXPECT_TRUE(PackedCanvasBuffer(canvas, p, 8, 2).valid());
}

TEST(HostBuffer, RectanglesInRowsAndOnPlanes) {
    // x plus width must stay within the row: 2 + 5 fits a row of 7, 3 + 5 does not.
    EXPECT_TRUE(RectInRows(2, 3, 5, 4, 7));
    EXPECT_FALSE(RectInRows(3, 3, 5, 4, 7)) << "past the row";
    EXPECT_FALSE(RectInRows(-1, 0, 1, 1, 7));
    EXPECT_FALSE(RectInRows(INT32_MAX, 0, 1, 1, 7));
    EXPECT_FALSE(RectInRows(0, 0, 1, 1, 0)) << "rows of no pixels";

    // x of -2 is clipped to 0, and the source skips 2, leaving width 5 - 2 = 3. Height 20 from y 1
    // is cut to 8 - 1 = 7.
    const ClippedRect c = ClipCallerRect(-2, 1, 5, 20, 10, 8);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.srcX, 2);
    EXPECT_EQ(c.width, 3);
    EXPECT_EQ(c.height, 7);
    EXPECT_TRUE(ClipCallerRect(INT32_MAX, 0, 10, 10, 10, 8).empty());
    EXPECT_TRUE(ClipCallerRect(0, 0, INT32_MAX, 10, 10, 8).empty()) << "a side past the limits is refused";

    // Bounded holds a value to the closed range, so both extremes land on an end.
    EXPECT_EQ(Bounded(INT32_MIN, 0, 256), 0);
    EXPECT_EQ(Bounded(INT32_MAX, 0, 256), 256);
    EXPECT_EQ(Bounded(17, 0, 256), 17);
}

}  // namespace
}  // namespace calv
