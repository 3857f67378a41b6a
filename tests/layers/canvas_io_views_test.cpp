#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "layers/canvas_io.h"

namespace calv {
namespace {

// A fill through a window of a larger picture reaches the window's pixels and no others,
// whatever the rows' stride; views of other channel counts are left alone.
TEST(CanvasIOViews, RGBA32FillsCoverTheirWindowOnly) {
    constexpr int32_t w = 9, h = 6, stride = w * 4 + 8;
    std::vector<uint8_t> bytes(std::size_t(stride) * h, 0x11);
    const BytePicture picture(bytes.data(), w, h, 4, stride);
    const RGBA32 colour{1, 2, 3, 4};
    ClearRGBA32Buffer(picture.sub(2, 1, 5, 3), colour);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < stride; ++x) {
            const bool inside = y >= 1 && y < 4 && x >= 2 * 4 && x < 7 * 4;
            const uint8_t want = inside ? uint8_t(x % 4 + 1) : 0x11;
            ASSERT_EQ(bytes[std::size_t(y) * stride + std::size_t(x)], want) << "byte " << x << " of row " << y;
        }
    const std::vector<uint8_t> before = bytes;
    ClearRGBA32Buffer(BytePicture(bytes.data(), w, h, 3, stride), colour);
    EXPECT_EQ(bytes, before);
}

}  // namespace
}  // namespace calv
