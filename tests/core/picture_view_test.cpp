#include "core/picture_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/host_buffer.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {
namespace {

// Engine planes (strides in pixels) and host pictures (strides in bytes) do not mix, and a
// read-only view never turns writable.
static_assert(!std::is_convertible_v<PixelView<RGBA32>, BytePicture>);
static_assert(!std::is_convertible_v<BytePicture, PixelView<RGBA32>>);
static_assert(std::is_convertible_v<PixelView<RGBA64>, PixelView<const RGBA64>>);
static_assert(!std::is_convertible_v<PixelView<const RGBA64>, PixelView<RGBA64>>);
static_assert(std::is_convertible_v<BytePicture, ConstBytePicture>);
static_assert(!std::is_convertible_v<ConstBytePicture, BytePicture>);
static_assert(!std::is_constructible_v<PixelView<RGBA64>, const Plane<RGBA64>&>);
static_assert(!std::is_constructible_v<BytePicture, const HostBuffer&>);

TEST(PictureView, PlaneViewsWalkThePlanesRows) {
    Plane<RGBA64> plane;
    plane.allocate(5, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) plane.at(x, y) = {uint16_t(x), uint16_t(y), 0, 0};
    const PixelView<RGBA64> whole(plane);
    EXPECT_TRUE(whole.packed());
    EXPECT_EQ(whole.pixelCount(), 15u);
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(whole.row(y), plane.row(y));
    // A window keeps the plane's stride: its rows start a whole plane row apart.
    const PixelView<const RGBA64> window = PixelView<const RGBA64>(whole).sub(2, 1, 2, 2);
    EXPECT_FALSE(window.packed());
    EXPECT_EQ(window.stride, 5);
    EXPECT_EQ(window.at(0, 0), (RGBA64{2, 1, 0, 0}));
    EXPECT_EQ(window.at(1, 1), (RGBA64{3, 2, 0, 0}));
    EXPECT_TRUE(window.contains(1, 1));
    EXPECT_FALSE(window.contains(2, 0));
    EXPECT_TRUE(PixelView<const RGBA64>{}.empty());
}

TEST(PictureView, HostStridesCountBytesWhateverTheChannelWidth) {
    // Rows of 3 RGBA64 pixels (24 bytes) in a buffer whose rows are 40 bytes apart.
    std::vector<uint16_t> words(20 * 4, 0);
    const HostBuffer host = HostRgbA64(words.data(), 40, 3, 4);
    ASSERT_TRUE(host.valid());
    const ChannelView<const uint16_t> view(host);
    EXPECT_EQ(view.channels, 4);
    EXPECT_EQ(view.width, 3);
    EXPECT_EQ(view.height, 4);
    EXPECT_FALSE(view.isPacked());
    for (int32_t y = 0; y < 4; ++y) EXPECT_EQ(view.row(y), words.data() + 20 * y) << y;

    // 8-bit RGB24 with 2 bytes of padding a row; a window starts channels x x bytes in.
    std::vector<uint8_t> bytes(11 * 3, 0);
    const BytePicture rgb = BytePicture::writable(HostRgB24(bytes.data(), 11, 3, 3));
    EXPECT_EQ(rgb.channels, 3);
    EXPECT_EQ(rgb.rowValues(), 9);
    EXPECT_EQ(rgb.row(2), bytes.data() + 22);
    const BytePicture window = rgb.sub(1, 1, 2, 2);
    EXPECT_EQ(window.data, bytes.data() + 11 + 3);
    EXPECT_EQ(window.row(1), bytes.data() + 22 + 3);
}

TEST(PictureView, PackedViewsAndPlanesOfOneChannel) {
    struct Case {
        int32_t width, height, channels;
        int32_t strideBytes;
    };
    for (const Case c : {Case{1, 1, 1, 1}, Case{7, 3, 3, 21}, Case{4, 2, 4, 16}}) {
        std::vector<uint8_t> bytes(std::size_t(c.strideBytes) * std::size_t(c.height));
        const BytePicture p = BytePicture::packed(bytes.data(), c.width, c.height, c.channels);
        EXPECT_EQ(p.strideBytes, c.strideBytes);
        EXPECT_TRUE(p.isPacked());
        EXPECT_EQ(p.valueCount(), bytes.size());
        EXPECT_EQ(p.row(c.height - 1) + p.rowValues(), bytes.data() + bytes.size());
    }
    // 16-bit packed rows are width x channels x 2 bytes apart.
    uint16_t words[12] = {};
    EXPECT_EQ(ChannelView<uint16_t>::packed(words, 3, 2, 2).row(1), words + 6);

    Plane<uint16_t> mask;
    mask.allocate(6, 2);
    const ChannelView<const uint16_t> m(static_cast<const Plane<uint16_t>&>(mask));
    EXPECT_EQ(m.channels, 1);
    EXPECT_EQ(m.strideBytes, 12);
    EXPECT_EQ(m.row(1), mask.row(1));
    EXPECT_TRUE(BytePicture{}.empty());
}

}  // namespace
}  // namespace calv
