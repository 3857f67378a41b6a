// The alpha services on views whose rows are further apart than a row is long: the same
// pixels as on packed rows, and the values between rows left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "core/random.h"
#include "mask/adjust.h"
#include "mask/alpha_ops.h"
#include "mask/mask_ops.h"
#include "mask/mask_state.h"

namespace calv {
namespace {

// A row is kWidth * 4 = 92 values and a gapped row is 97, so every gapped row starts 5 values
// later than its packed twin, and those 5 values must come through each kernel unchanged.
constexpr int32_t kWidth = 23, kHeight = 9, kGapValues = 5;

// An RGBA picture of Ch channels, packed and with kGapValues values between rows. Alpha
// runs through 0, 255 (65535) and values between, so every branch of the kernels is met.
template <class Ch>
struct Pictures {
    // packed holds 92 * 9 = 828 values and gapped holds 97 * 9 = 873, of which the last kGapValues
    // of each row are filler.
    std::vector<Ch> packed, gapped;
    // Every gap value is filled with kGap, and expectSame checks that each one still holds it
    // after a run.
    static constexpr Ch kGap = Ch(0x5A);
    static constexpr int32_t kRow = kWidth * 4, kStride = kRow + kGapValues;

    // The window test builds three Pictures from seed 3 and treats them as equal, which needs the
    // draws to depend on the seed alone.
    explicit Pictures(uint32_t seed) {
        RandomGenerator random(seed);
        packed.resize(std::size_t(kRow) * kHeight);
        for (std::size_t i = 0; i < packed.size(); ++i) {
            const uint32_t v = uint32_t(random.draw()) * 2u;
            // Alpha is every fourth value (i % 4 == 3): i % 7 == 3 makes it 0, otherwise i % 5 ==
            // 3 makes it all ones, otherwise it is drawn; e.g. i = 31 gives 0, i = 23 gives the
            // maximum, i = 7 is drawn.
            packed[i] = i % 4 == 3 && i % 7 == 3 ? Ch(0) : i % 4 == 3 && i % 5 == 3 ? Ch(~Ch(0)) : Ch(v);
        }
        // Filling the whole buffer first and then copying the rows over leaves exactly the last
        // kGapValues of each row holding kGap.
        gapped.assign(std::size_t(kStride) * kHeight, kGap);
        for (int32_t y = 0; y < kHeight; ++y)
            std::copy_n(&packed[std::size_t(y) * kRow], kRow, &gapped[std::size_t(y) * kStride]);
    }
    ChannelView<Ch> packedView() { return ChannelView<Ch>::packed(packed.data(), kWidth, kHeight, 4); }
    // The last argument is the row step in bytes, so it scales with the channel size: 97 for
    // uint8_t and 194 for uint16_t.
    ChannelView<Ch> gappedView() { return {gapped.data(), kWidth, kHeight, 4, int32_t(kStride * int32_t(sizeof(Ch)))}; }
    // An ASSERT failure returns only from this helper, so it reports the first wrong value with
    // its row, and the gap check follows the pixel check of the same row.
    void expectSame(const std::string& name) const {
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t i = 0; i < kRow; ++i)
                ASSERT_EQ(gapped[std::size_t(y) * kStride + std::size_t(i)],
                          packed[std::size_t(y) * kRow + std::size_t(i)])
                    << name << " row " << y << " value " << i;
            for (int32_t k = 0; k < kGapValues; ++k)
                ASSERT_EQ(gapped[std::size_t(y) * kStride + std::size_t(kRow + k)], kGap) << name << " row " << y;
        }
    }
};

template <class Ch>
void RunCases(const std::vector<std::pair<std::string, std::function<void(ChannelView<Ch>)>>>& cases) {
    for (const auto& [name, run] : cases) {
        // Each case starts from fresh seed-5 pictures, so the cases do not feed one another.
        Pictures<Ch> p(5);
        const std::vector<Ch> before = p.packed;
        run(p.packedView());
        run(p.gappedView());
        // Without this check, a kernel that skipped every pixel would pass, because both pictures
        // would stay equal.
        EXPECT_NE(p.packed, before) << name << " changed nothing: the case proves nothing";
        p.expectSame(name);
    }
}

TEST(MaskPictureViews, AlphaOperationsMatchPackedRows) {
    RunCases<uint8_t>({
        {"premultiply", [](BytePicture p) { PremultiplyRGBA32(p); }},
        {"unpremultiply", [](BytePicture p) { UnpremultiplyRGBA32(p); }},
        {"colour where clear", [](BytePicture p) { SetColourAlphaRGBA32(p, 1, 2, 3); }},
        {"colour everywhere", [](BytePicture p) { SetColourRGBA32(p, 9, 8, 7); }},
    });
    RunCases<uint16_t>({
        {"premultiply 16-bit", [](ChannelView<uint16_t> p) { PremultiplyRGBA64(p); }},
        {"unpremultiply 16-bit", [](ChannelView<uint16_t> p) { UnpremultiplyRGBA64(p); }},
    });
}

TEST(MaskPictureViews, TextureWeightsReachTheRightRowsOfAWindow) {
    CanvasState canvas;
    canvas.width = kWidth;
    canvas.height = kHeight;
    MaskState mask;
    mask.texture.allocate(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) mask.texture.at(x, y) = uint8_t(x * 11 + y * 29);
    // The whole picture through a gapped view, and a rectangle of it at (3, 2) through a
    // window of the packed one: each pixel weighed by its own canvas pixel.
    Pictures<uint8_t> p(9);
    AdjustRGBA32ByMaskAndTexture(canvas, mask, p.packedView());
    AdjustRGBA32ByMaskAndTexture(canvas, mask, p.gappedView());
    p.expectSame("whole picture");

    // whole is adjusted entirely and part only through a 10 x 5 window; the trailing 3, 2 give the
    // canvas pixel under the window's corner, so the window covers x 3..12 and y 2..6.
    Pictures<uint8_t> whole(3), part(3);
    AdjustRGBA32ByMaskAndTexture(canvas, mask, whole.packedView());
    AdjustRGBA32RectByMaskAndTexture(canvas, mask, part.packedView().sub(3, 2, 10, 5), 3, 2);
    const std::vector<uint8_t> original = Pictures<uint8_t>(3).packed;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // Only alpha values (offset 3 of each pixel) are compared, the value this test expects
            // the texture weighting to change.
            const std::size_t a = (std::size_t(y) * kWidth + std::size_t(x)) * 4 + 3;
            const bool inside = x >= 3 && x < 13 && y >= 2 && y < 7;
            EXPECT_EQ(part.packed[a], inside ? whole.packed[a] : original[a]) << x << ", " << y;
        }
    // This shows that the adjustment did something, so the equalities above are not the trivial
    // ones.
    EXPECT_NE(whole.packed, original);
}

TEST(MaskPictureViews, GreyPicturesLoadThroughTheirStride) {
    MaskState packedMask, gappedMask;
    packedMask.plane.allocate(kWidth, kHeight);
    gappedMask.plane.allocate(kWidth, kHeight);
    // Each gapped grey row is 23 * 3 + 7 = 76 bytes, and the 7 extra bytes stay 255.
    std::vector<uint8_t> grey(std::size_t(kWidth) * kHeight * 3), gapped(std::size_t(kWidth * 3 + 7) * kHeight, 255);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 37);
    for (int32_t y = 0; y < kHeight; ++y)
        std::copy_n(&grey[std::size_t(y) * kWidth * 3], kWidth * 3, &gapped[std::size_t(y) * (kWidth * 3 + 7)]);
    LoadMask(packedMask, ConstBytePicture::packed(grey.data(), kWidth, kHeight, 3));
    LoadMask(gappedMask, ConstBytePicture(gapped.data(), kWidth, kHeight, 3, kWidth * 3 + 7));
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            ASSERT_EQ(gappedMask.plane.at(x, y), packedMask.plane.at(x, y)) << x << ", " << y;
    // The plane is not uniform, so the equal planes above show that the rows were read through the
    // stride.
    EXPECT_NE(packedMask.plane.at(1, 0), packedMask.plane.at(0, 0));
}

}  // namespace
}  // namespace calv
