// The shared picture services on views whose rows are further apart than a row is long:
// each must give the pixels it gives on packed rows, and leave the bytes between rows
// alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/picture_view.h"
#include "core/random.h"
#include "imaging/named_resize.h"
#include "imaging/picture_ops.h"
#include "imaging/plane_draw.h"
#include "imaging/resample.h"
#include "imaging/seam_carving.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

// Every byte outside the rows starts as this value and gapsKept fails as soon as one differs, so
// an operation that writes past the end of a row shows even when its pixels come out right.
constexpr uint8_t kGap = 0xA5;  // what the bytes between rows hold
// Thirteen is a multiple of neither 3 nor 4, so with RGB or RGBA pixels each row after the first
// begins a fractional number of pixels into the buffer; with width 19 and four channels the stride
// is 19 × 4 + 13 = 89 bytes.
constexpr int32_t kGapBytes = 13;

// A picture of w x h pixels of `channels` bytes, packed and in rows kGapBytes longer.
struct Pictures {
    // channels is the bytes per pixel (1, 3 and 4 are used below) and also sets the row length,
    // width × channels.
    int32_t width, height, channels;
    std::vector<uint8_t> packed, gapped;

    // The same seed gives the same pixels, which is why the two output pictures of a case, both
    // seeded 1, start byte for byte alike.
    Pictures(int32_t w, int32_t h, int32_t c, uint32_t seed) : width(w), height(h), channels(c) {
        RandomGenerator random(seed);
        // Sizes are computed in size_t so that the product of width, height and channels is not
        // formed in int32_t.
        packed.resize(std::size_t(w) * std::size_t(h) * std::size_t(c));
        // Smooth enough for the resamplers to have something to keep, noisy enough for a
        // misplaced row to show.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w * c; ++x)
                packed[std::size_t(y) * std::size_t(w * c) + std::size_t(x)] =
                    uint8_t(x * 7 + y * 11 + (random.draw() & 31));
        // The whole buffer is filled with kGap first and each row is then copied over its start,
        // so only the kGapBytes bytes after each row, the last row included, keep the gap value.
        gapped.assign(std::size_t(stride()) * std::size_t(h), kGap);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&gapped[std::size_t(y) * std::size_t(stride())], &packed[std::size_t(y) * std::size_t(w * c)],
                        std::size_t(w * c));
    }
    // The distance in bytes from one row's start to the next; in the packed buffer that distance
    // is width × channels alone.
    int32_t stride() const { return width * channels + kGapBytes; }
    BytePicture packedView() { return BytePicture::packed(packed.data(), width, height, channels); }
    // Same width, height and channels as packedView but with the explicit stride, so an operation
    // has to step rows by stride and not by width × channels.
    BytePicture gappedView() { return {gapped.data(), width, height, channels, stride()}; }

    // The gapped rows read back packed; the gaps as they should still be.
    std::vector<uint8_t> gappedRows() const {
        // Copies the first width × channels bytes of each row and skips the gap, giving a buffer
        // laid out like packed so the two compare with one EXPECT_EQ.
        std::vector<uint8_t> rows;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* r = &gapped[std::size_t(y) * std::size_t(stride())];
            rows.insert(rows.end(), r, r + width * channels);
        }
        return rows;
    }
    // Looks at the kGapBytes bytes following each row's pixels, for every row.
    bool gapsKept() const {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t k = 0; k < kGapBytes; ++k)
                if (gapped[std::size_t(y) * std::size_t(stride()) + std::size_t(width * channels + k)] != kGap)
                    return false;
        return true;
    }
};

// Each case runs an in-place operation once on the packed copy and once on the gapped copy of the
// same pixels; the two results must agree byte for byte while every gap byte stays kGap.
TEST(StridedViews, InPlaceOperationsMatchPackedRows) {
    const int32_t none[3] = {0, 0, 0}, warm[3] = {30, 0, -20};
    struct Case {
        std::string name;
        int32_t channels;
        // run takes the view by value, so the same lambda is handed the packed view and then the
        // gapped one.
        std::function<void(BytePicture)> run;
    };
    const std::vector<Case> cases = {
        {"brightness contrast", 4, [](BytePicture p) { BrightnessContrast(p, 0.2, 0.3); }},
        {"equalize brightness", 4, [](BytePicture p) { EqualizeBrightness(p, 20, 220); }},
        {"equalize channels", 4, [](BytePicture p) { EqualizeChannels(p, 0, 255); }},
        {"stretch brightness", 4, [](BytePicture p) { StretchBrightness(p, 5, 5); }},
        {"stretch channels", 4, [](BytePicture p) { StretchChannels(p, 5, 5); }},
        {"stretch lightness", 4, [](BytePicture p) { StretchLightnessHsl(p, 10, 10); }},
        {"colour balance", 4, [&](BytePicture p) { ColourBalance(p, warm, none, warm, 10); }},
        {"adjust HSL", 4, [](BytePicture p) { AdjustHsl(p, 40, 20, -10); }},
        {"adjust HSV", 4, [](BytePicture p) { AdjustHsv(p, -40, 10, 10); }},
        {"duotone", 4,
         [](BytePicture p) {
             Duotone(p, RGB8{200, 120, 40});
         }},
        {"saturation", 4, [](BytePicture p) { ScaleSaturation(p, 1.7); }},
        {"hue", 4, [](BytePicture p) { RotateHue(p, 75); }},
        {"threshold", 4, [](BytePicture p) { ThresholdBand(p, 60, 180); }},
        {"deinterlace", 4, [](BytePicture p) { Deinterlace(p, false); }},
        {"posterize", 3, [](BytePicture p) { PosterizeRgB24(p, 5); }},
        {"negative", 3, [](BytePicture p) { InvertRgB24(p); }},
        {"solarize", 3, [](BytePicture p) { SolarizeRgB24(p); }},
        {"flip left right", 4, [](BytePicture p) { FlipHorizontal(p); }},
        {"flip top bottom", 3, [](BytePicture p) { FlipVertical(p); }},
        {"rotate", 4, [](BytePicture p) { ASSERT_TRUE(RotatePicture(p, 33, 0.9)); }},
        {"fill rectangle", 1, [](BytePicture p) { FillRect8(p, 3, 2, 12, 7, 9); }},
        {"fill ellipse", 1, [](BytePicture p) { FillEllipse8(p, 9, 5, 6, 3, 200); }},
    };
    for (const Case& c : cases) {
        // The seed is the same for every case, and the constructor puts identical pixels in the
        // packed and gapped buffers.
        Pictures p(19, 10, c.channels, 7);
        const std::vector<uint8_t> before = p.packed;
        c.run(p.packedView());
        c.run(p.gappedView());
        // Guards the test itself: if the settings left the picture as it was, the comparison below
        // would pass whatever the gapped path did.
        EXPECT_NE(p.packed, before) << c.name << " changed nothing: the case proves nothing";
        EXPECT_EQ(p.gappedRows(), p.packed) << c.name;
        EXPECT_TRUE(p.gapsKept()) << c.name;
    }
}

// The source is 19 × 10 in every case while the destination shape varies, so the gapped path must
// honour strides on both the read and the write side.
TEST(StridedViews, PictureToPictureOperationsMatchPackedRows) {
    struct Case {
        std::string name;
        int32_t channels, outWidth, outHeight, outChannels;
        std::function<bool(ConstBytePicture, BytePicture)> run;
    };
    const std::vector<Case> cases = {
        {"resize Lanczos3", 4, 31, 7, 4,
         [](ConstBytePicture s, BytePicture d) { return ResizeByName(s, d, "Lanczos3"); }},
        {"resize same size", 4, 19, 10, 4, [](ConstBytePicture s, BytePicture d) { return ResizeByName(s, d, "Box"); }},
        {"resize Bicubic", 4, 40, 21, 4,
         [](ConstBytePicture s, BytePicture d) { return ResizeByName(s, d, "Bicubic"); }},
        {"resample shrink", 3, 9, 5, 3, [](ConstBytePicture s, BytePicture d) { return ResamplePicture(s, d); }},
        {"resample grow", 4, 27, 14, 4, [](ConstBytePicture s, BytePicture d) { return ResamplePicture(s, d); }},
        {"rotate into", 4, 25, 22, 4,
         [](ConstBytePicture s, BytePicture d) { return RotatePictureInto(s, d, 50, true); }},
        {"quarter turn", 3, 10, 19, 3,
         [](ConstBytePicture s, BytePicture d) {
             // RotateQuarter's result is not used here, so the lambda reports success itself; its
             // destination is 10 × 19, the source's width and height swapped.
             RotateQuarter(s, d, true);
             return true;
         }},
        {"seam carve narrower", 4, 14, 10, 4,
         [](ConstBytePicture s, BytePicture d) { return SeamCarveWidth(s, {}, d); }},
        {"seam carve wider", 4, 45, 10, 4, [](ConstBytePicture s, BytePicture d) { return SeamCarveWidth(s, {}, d); }},
        {"grey plane", 4, 19, 10, 1,
         [](ConstBytePicture s, BytePicture d) {
             ToGreyPlane(s, d);
             return true;
         }},
        {"blur", 1, 19, 10, 1,
         [](ConstBytePicture s, BytePicture d) {
             GaussianBlur8(s, d, 4);
             return true;
         }},
        {"watercolour", 3, 19, 10, 3,
         [](ConstBytePicture s, BytePicture d) { return WatercolourTintRgB24(s, d, 0.7, 3); }},
    };
    for (const Case& c : cases) {
        Pictures in(19, 10, c.channels, 11);
        // Both outputs are built with seed 1 and so start equal, which matters for any operation
        // that does not overwrite every destination pixel.
        Pictures packedOut(c.outWidth, c.outHeight, c.outChannels, 1),
            gappedOut(c.outWidth, c.outHeight, c.outChannels, 1);
        const std::vector<uint8_t> untouched = packedOut.packed;
        ASSERT_TRUE(c.run(in.packedView(), packedOut.packedView())) << c.name;
        ASSERT_TRUE(c.run(in.gappedView(), gappedOut.gappedView())) << c.name;
        EXPECT_NE(packedOut.packed, untouched) << c.name << " wrote nothing: the case proves nothing";
        EXPECT_EQ(gappedOut.gappedRows(), packedOut.packed) << c.name;
        EXPECT_TRUE(gappedOut.gapsKept()) << c.name;
        // The source's gaps are checked too, since an operation could write into its input.
        EXPECT_TRUE(in.gapsKept()) << c.name;
    }
}

// Each call gets a source or destination whose shape the operation cannot use, and must refuse
// without writing.
TEST(StridedViews, ShapesThatDoNotFitAreRefused) {
    // rgba and rgb are 8 × 6; small is 4 × 3 with four channels.
    Pictures rgba(8, 6, 4, 3), rgb(8, 6, 3, 3), small(4, 3, 4, 3);
    const std::vector<uint8_t> before = small.packed;
    // Unlike channel counts, unlike heights for the carver, a wrongly turned quarter turn.
    EXPECT_FALSE(ResizeByName(rgb.packedView(), small.packedView(), "Lanczos3"));
    EXPECT_FALSE(ResamplePicture(rgb.packedView(), small.packedView()));
    EXPECT_FALSE(RotatePictureInto(rgb.packedView(), small.packedView(), 10, true));
    // Six rows in, three out, while seam carving changes only the width.
    EXPECT_FALSE(SeamCarveWidth(rgba.packedView(), {}, small.packedView()));
    // The destination has four channels where the RGB24 filter takes three.
    EXPECT_FALSE(WatercolourTintRgB24(rgb.packedView(), rgba.packedView(), 1, 0));
    // A quarter turn of 8 × 6 needs a 6 × 8 destination; with no result to test, the unchanged
    // bytes of small are the only evidence of refusal.
    RotateQuarter(rgba.packedView(), small.packedView(), false);
    EXPECT_EQ(small.packed, before);
    // An RGBA operation given three channels leaves the picture alone.
    const std::vector<uint8_t> rgbBefore = rgb.packed;
    // Given three channels, only the bytes can show whether BrightnessContrast declined.
    BrightnessContrast(rgb.packedView(), 0.5, 0);
    EXPECT_EQ(rgb.packed, rgbBefore);
}

}  // namespace
}  // namespace calv
