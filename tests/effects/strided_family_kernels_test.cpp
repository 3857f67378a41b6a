// The effect families' kernels on views whose rows are further apart than a row is long:
// each must give the pixels it gives on packed rows, and leave the bytes between rows
// alone; pictures of the wrong shape or channel count are refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "brush/brush_state.h"
#include "brush/image_brush.h"
#include "core/convert.h"
#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/random.h"
#include "effects/artistic/artistic_kernels.h"
#include "effects/displace/displace.h"
#include "effects/effect_call.h"
#include "effects/fill/flood_fill.h"
#include "effects/media/photo_ops.h"
#include "effects/noise/noise_ops.h"
#include "effects/pattern/pattern_effects.h"
#include "effects/pattern/pattern_tiles.h"
#include "effects/shapes/shape_drawing.h"

namespace calv {
namespace {

// Any kernel that writes past a row's last pixel byte changes one of these, which gapsKept
// reports.
constexpr uint8_t kGap = 0x5A;  // what the bytes between rows hold
// Eleven is a multiple of neither 3 nor 4, so for three- and four-channel pictures the row step,
// 80 or 103 bytes, is not a whole number of pixels; one-channel pictures get rows 34 bytes apart.
constexpr int32_t kGapBytes = 11;
constexpr int32_t kWidth = 23, kHeight = 14;

// A picture of w x h pixels of `channels` bytes, packed and in rows `gapBytes` longer, with
// the same content: smooth enough for the filters to have shapes to work on, noisy enough
// for a misplaced row to show, and a few flat patches for the fills to find.
struct Pictures {
    // gapBytes is how many bytes each gapped row carries beyond its width * channels pixel bytes.
    int32_t width, height, channels, gapBytes;
    // packed holds width * height * channels bytes with no padding; gapped holds stride() * height
    // bytes with the same pixels.
    std::vector<uint8_t> packed, gapped;

    // Fills packed first and builds gapped from it, so both layouts start with identical pixels;
    // gap defaults to kGapBytes.
    Pictures(int32_t w, int32_t h, int32_t c, uint32_t seed, int32_t gap = kGapBytes)
        : width(w), height(h), channels(c), gapBytes(gap) {
        RandomGenerator random(seed);
        packed.resize(std::size_t(w) * std::size_t(h) * std::size_t(c));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t k = 0; k < c; ++k) {
                    // For 23 x 14 the patch is columns 8 to 13 and rows 4 to 11 (x > 7, x < 14, y
                    // > 3, y < 12), each channel flat at 60 + 40 k; the fill calls at (10, 6) and
                    // (11, 7) lie inside it.
                    const bool patch = x > w / 3 && x < w / 2 + 3 && y > h / 4 && y < h - 2;
                    const uint8_t v =
                        patch ? uint8_t(60 + 40 * k) : uint8_t(x * 9 + y * 13 + k * 50 + (random.draw() & 31));
                    packed[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(c) + std::size_t(k)] = v;
                }
        // Every byte starts as kGap and the row copies below overwrite only the first width *
        // channels bytes of each row, so exactly the trailing gapBytes of every row keep kGap.
        gapped.assign(std::size_t(stride()) * std::size_t(h), kGap);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&gapped[std::size_t(y) * std::size_t(stride())], &packed[std::size_t(y) * std::size_t(w * c)],
                        std::size_t(w * c));
    }
    // Row step in bytes: 23 pixels of 4 channels with the default gap give 92 + 11 = 103.
    int32_t stride() const { return width * channels + gapBytes; }
    BytePicture packedView() { return BytePicture::packed(packed.data(), width, height, channels); }
    // Same sides and channels as packedView, with rows stride() bytes apart instead of width *
    // channels.
    BytePicture gappedView() { return {gapped.data(), width, height, channels, stride()}; }

    // The gapped rows read back packed.
    std::vector<uint8_t> gappedRows() const {
        // Drops each row's trailing gap so the result compares byte for byte with packed.
        std::vector<uint8_t> rows;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* r = &gapped[std::size_t(y) * std::size_t(stride())];
            rows.insert(rows.end(), r, r + width * channels);
        }
        return rows;
    }
    // False as soon as any gap byte of any row differs from kGap; a picture with gapBytes of 0
    // always passes.
    bool gapsKept() const {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t k = 0; k < gapBytes; ++k)
                if (gapped[std::size_t(y) * std::size_t(stride()) + std::size_t(width * channels + k)] != kGap)
                    return false;
        return true;
    }
};

// Each in-place kernel runs once on the packed copy and once on the gapped copy of the same
// pixels; the gapped rows must then equal the packed result, with the gaps untouched.
TEST(StridedFamilyKernels, InPlaceKernelsMatchPackedRows) {
    // Captured by reference by the speckle, RGB24 fill and gradient cases, and used only while
    // this test is running.
    const uint8_t violet[3] = {140, 40, 200};
    const GradientStop stops[3] = {{{255, 0, 0, 255}, 0}, {{0, 255, 0, 128}, 40}, {{0, 0, 255, 0}, 100}};
    struct Case {
        std::string name;
        int32_t channels;
        std::function<void(BytePicture)> run;
    };
    // The same call is made on both views, so a result that depended on anything beyond the pixels
    // and the arguments would show as a mismatch.
    const std::vector<Case> cases = {
        {"bevel", 3,
         [](BytePicture p) {
             BevelEdgeRgB24(p, {4, 230, 200, 20, 180, 135});
         }},
        {"gaussian noise", 4, [](BytePicture p) { AddNoiseRgbA32(p, NoiseKind::Gaussian, 20, false, 3); }},
        {"grey noise", 4, [](BytePicture p) { AddNoiseRgbA32(p, NoiseKind::Rayleigh, 15, true, 4); }},
        {"speckles", 3, [&](BytePicture p) { ColourSpecklesRgB24(p, violet, 40, SpeckleMode::Blend, 5); }},
        {"value noise", 1, [](BytePicture p) { ValueNoisePlane(p, 4, 3, 0.6, 6); }},
        {"gradient noise", 1, [](BytePicture p) { GradientNoisePlane(p, 0.5, 7); }},
        {"halftone colour", 3, [](BytePicture p) { HalftoneRgB24(p, 4, true); }},
        {"halftone mono", 3, [](BytePicture p) { HalftoneRgB24(p, 5, false); }},
        {"mosaic", 4, [](BytePicture p) { Mosaic(p, 4); }},
        {"mosaic grey", 1, [](BytePicture p) { Mosaic(p, 3); }},
        {"fill rectangle", 4,
         [](BytePicture p) {
             FillRectRgbA32(p, 3, 2, 40, 9, RGBA32{1, 2, 3, 4});
         }},
        {"fill ellipse", 4,
         [](BytePicture p) {
             FillEllipseRgbA32(p, 11, 7, 8, 5, RGBA32{250, 10, 10, 255});
         }},
        {"linear gradient", 4, [&](BytePicture p) { LinearGradientRgbA32(p, 2, 1, 20, 12, stops, 3); }},
        {"radial gradient", 4, [&](BytePicture p) { RadialGradientRgbA32(p, 9, 6, 10, stops, 3); }},
        {"replace colour", 4,
         [](BytePicture p) {
             // A failing ASSERT here returns only from the lambda, so the failure is recorded and
             // the loop's comparisons still run.
             ASSERT_TRUE(ReplaceColourRGBA32(p, 0x00A0643C, 0x11223344, 3000, Replace::WithinTolerance));
         }},
        {"replace exact", 4,
         [](BytePicture p) {
             ASSERT_TRUE(ReplaceColourRGBA32(p, 0x008C643C, 0x80010203, 0, Replace::ExactWithAlpha));
         }},
        {"flood fill", 4,
         [](BytePicture p) { ASSERT_TRUE(FloodFillRGBA32(p, 10, 6, 0x0000FF00, 2000, FillColour::MayBeHeld)); }},
        {"flood fill by key", 4,
         [](BytePicture p) { ASSERT_TRUE(FloodFillRGBA32(p, 10, 6, 0x00010101, 2000, FillColour::Absent)); }},
        {"fill rectangle RGB24", 3, [&](BytePicture p) { FillRectRGB24(p, 30, 12, 4, 1, violet); }},
        {"fill ellipse RGB24", 3, [&](BytePicture p) { FillEllipseRGB24(p, 12, 7, 9, 4, violet); }},
        {"contrast mask", 4, [](BytePicture p) { ASSERT_TRUE(ContrastMask(p, false, 3)); }},
        {"contrast mask strong", 4, [](BytePicture p) { ASSERT_TRUE(ContrastMask(p, true, 1.5)); }},
        {"tile chain", 4, [](BytePicture p) { RunTileChain(p, EffectParams{}); }},
    };
    // A fresh Pictures for every case, seed 17 each time, so no case sees another's output.
    for (const Case& c : cases) {
        Pictures p(kWidth, kHeight, c.channels, 17);
        // Taken before either run, so the next check can tell whether the packed run changed
        // anything.
        const std::vector<uint8_t> before = p.packed;
        c.run(p.packedView());
        // The gapped copy still holds the original pixels, since the packed run wrote only into
        // packed.
        c.run(p.gappedView());
        EXPECT_NE(p.packed, before) << c.name << " changed nothing: the case proves nothing";
        EXPECT_EQ(p.gappedRows(), p.packed) << c.name;
        EXPECT_TRUE(p.gapsKept()) << c.name;
    }
}

// Picture-to-picture kernels, some with a one-channel grey input and some with outputs of other
// sides or channels, run packed-to-packed and gapped-to-gapped; the outputs must match and the
// sources must come back unchanged.
TEST(StridedFamilyKernels, PictureToPictureKernelsMatchPackedRows) {
    struct Case {
        std::string name;
        int32_t channels, outWidth, outHeight, outChannels;
        // `grey` is a one-channel picture of the source's sides, for the kernels that read one.
        std::function<bool(ConstBytePicture source, ConstBytePicture grey, BytePicture dest)> run;
    };
    // Adapts a kernel that returns nothing to the bool signature; such kernels always count as
    // done, so only the kernels whose answer is returned directly can fail a case.
    auto done = [](auto&& f) {
        return [f](ConstBytePicture s, ConstBytePicture g, BytePicture d) {
            f(s, g, d);
            return true;
        };
    };
    const int32_t w = kWidth, h = kHeight;
    const std::vector<Case> cases = {
        {"crackle", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { CrackleRgB24(s, d, 2, 90, true, 3); })},
        {"emboss", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture g, BytePicture d) { EmbossRgB24(g, s, d, 0.7f, 0.6f, 25); })},
        {"edges", 1, w, h, 1,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { CannyEdges(s, d, 0.8f, 0.2f, 0.05f); })},
        {"edges unsmoothed", 1, w, h, 1,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { CannyEdges(s, d, 0.f, 0.3f, 0.1f); })},
        {"fingerprint", 1, w, h, 1,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { Fingerprint(s, d, 10, 3, false); })},
        {"fingerprint soft", 1, w, h, 1,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { Fingerprint(s, d, 10, 3, true); })},
        {"gauze", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { GauzyRgB24(s, d, 0.8f, 0.7f, 0.3f, 3); })},
        {"gauze unblended", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { GauzyRgB24(s, d, 0.8f, 0.f, 0.3f, 0); })},
        {"scribble", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { ScribbleRgB24(s, d, 2, true, 60, 8); })},
        {"scribble on paper", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { ScribbleRgB24(s, d, 1, false, 30, 9); })},
        {"oil paint", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { OilPaintRgB24(s, d, 2, 20, 0); })},
        {"oil paint with relief", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { OilPaintRgB24(s, d, 3, 12, 3); })},
        {"stipple", 3, w, h, 3,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { StippleRgB24(s, d, 20, 1, 2, 10); })},
        {"pan", 4, w, h, 4, done([](ConstBytePicture s, ConstBytePicture, BytePicture d) {
             PanRgbA32(s, d, 5, -3, false, RGBA32{9, 8, 7, 6});
         })},
        {"pan wrapped", 4, w, h, 4,
         done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { PanRgbA32(s, d, -7, 4, true, {}); })},
        {"offset", 4, w, h, 4,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) {
             return OffsetPicture(s, d, 4, 2, RGB8{1, 2, 3});
         }},
        {"push", 4, w, h, 4,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) { return PushPicture(s, d, 6, 5, 10, 8); }},
        {"displace", 4, w, h, 4,
         [](ConstBytePicture s, ConstBytePicture g, BytePicture d) {
             // The grey picture supplies the heights; it has the source's sides.
             return DisplaceByHeights(s, d, g, 60, DisplaceEdge::Mirror);
         }},
        {"scale tile down", 4, 9, 6, 4,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) { return ScaleTile(s, 9, 6, d); }},
        {"scale tile corner", 4, 15, 10, 4,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) { return ScaleTile(s, 40, 30, d); }},
        {"scale tile same", 4, w, h, 4,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) { return ScaleTile(s, w, h, d); }},
        {"tile", 4, 50, 31, 4, done([](ConstBytePicture s, ConstBytePicture, BytePicture d) { TilePicture(s, d); })},
        {"flood flags", 3, w, h, 1,
         [](ConstBytePicture s, ConstBytePicture, BytePicture d) {
             // The flags are a packed plane of their own; what is tested is the reading of the picture.
             std::vector<uint8_t> flags(std::size_t(d.width) * std::size_t(d.height), 0);
             // FloodFlags fills a packed plane of one flag byte per pixel and the span list; a
             // false answer ends the case with false, which the ASSERT in the loop turns into a
             // stop.
             std::vector<FillSpan> spans;
             if (!FloodFlags(s, 11, 7, 1500, flags.data(), spans)) return false;
             for (int32_t y = 0; y < d.height; ++y)
                 for (int32_t x = 0; x < d.width; ++x) d.row(y)[x] = uint8_t(flags[std::size_t(y * d.width + x)] * 200);
             return true;
         }},
    };
    // Sources use seeds 23 and 29; both outputs are built with seed 1, so they hold the same bytes
    // before the kernel writes.
    for (const Case& c : cases) {
        Pictures in(w, h, c.channels, 23), grey(w, h, 1, 29);
        Pictures packedOut(c.outWidth, c.outHeight, c.outChannels, 1),
            gappedOut(c.outWidth, c.outHeight, c.outChannels, 1);
        // Taken before any run, to show the packed run wrote something.
        const std::vector<uint8_t> untouched = packedOut.packed;
        ASSERT_TRUE(c.run(in.packedView(), grey.packedView(), packedOut.packedView())) << c.name;
        // Inputs and output are all gapped here, so a kernel that stepped one view by another's
        // stride, or by its width, shows in the checks below.
        ASSERT_TRUE(c.run(in.gappedView(), grey.gappedView(), gappedOut.gappedView())) << c.name;
        EXPECT_NE(packedOut.packed, untouched) << c.name << " wrote nothing: the case proves nothing";
        EXPECT_EQ(gappedOut.gappedRows(), packedOut.packed) << c.name;
        EXPECT_TRUE(gappedOut.gapsKept()) << c.name;
        // Together with the next check, this shows the source was only read: its gaps are intact
        // and its pixel rows still equal the packed copy.
        EXPECT_TRUE(in.gapsKept()) << c.name;
        EXPECT_EQ(in.gappedRows(), in.packed) << c.name << " wrote into its source";
    }
}

// Narrows pictures of four 16-bit channels to RGBA32 or RGB24 through packed and gapped views,
// then checks that mismatched pictures are refused without writing.
TEST(StridedFamilyKernels, NarrowingsMatchPackedRows) {
    struct Case {
        std::string name;
        int32_t outChannels;
        void (*run)(RGBA64Picture, BytePicture);
    };
    const Case cases[] = {{"RGBA64 to RGBA32", 4, RGBA64ToRGBA32}, {"RGBA64 to RGB24", 3, RGBA64ToRGB24}};
    for (const Case& c : cases) {
        // Sources of four 16-bit channels, rows a whole number of pixels further apart.
        Pictures in(kWidth, kHeight, 8, 31, 16);
        // Both outputs share seed 2 and the default gap, so they start with the same bytes.
        Pictures packedOut(kWidth, kHeight, c.outChannels, 2), gappedOut(kWidth, kHeight, c.outChannels, 2);
        const std::vector<uint8_t> untouched = packedOut.packed;
        auto channelsOf = [](BytePicture p) {
            // Reads the byte buffer as 16-bit values, four a pixel, keeping the row step in bytes;
            // gapped rows are 23 * 8 + 16 = 200 bytes apart, an even count, so every row starts on
            // a 16-bit boundary of the buffer.
            return RGBA64Picture(reinterpret_cast<const uint16_t*>(p.data), p.width, p.height, 4, p.strideBytes);
        };
        c.run(channelsOf(in.packedView()), packedOut.packedView());
        c.run(channelsOf(in.gappedView()), gappedOut.gappedView());
        EXPECT_NE(packedOut.packed, untouched) << c.name << " wrote nothing: the case proves nothing";
        EXPECT_EQ(gappedOut.gappedRows(), packedOut.packed) << c.name;
        EXPECT_TRUE(gappedOut.gapsKept()) << c.name;
        // Each byte is the high byte of its channel.
        const uint16_t first = *reinterpret_cast<const uint16_t*>(in.packed.data());
        // Only the first output byte is checked: a first channel of 0x1234 must give 0x12.
        EXPECT_EQ(packedOut.packed[0], uint8_t(first >> 8)) << c.name;
        // Unlike sides or channel counts are refused.
        const std::vector<uint8_t> before = packedOut.packed;
        // A source one pixel narrower than the output.
        c.run(RGBA64Picture::packed(reinterpret_cast<const uint16_t*>(in.packed.data()), kWidth - 1, kHeight, 4),
              packedOut.packedView());
        // A one-channel view over the same output bytes.
        c.run(RGBA64Picture::packed(reinterpret_cast<const uint16_t*>(in.packed.data()), kWidth, kHeight, 4),
              BytePicture::packed(packedOut.packed.data(), kWidth, kHeight, 1));
        // before already holds the packed run's output, so equality shows the two refused calls
        // wrote nothing.
        EXPECT_EQ(packedOut.packed, before) << c.name;
    }
}

// Loads a brush from the packed and the gapped view of the same RGBA32 pixels; both must hold the
// same 16-bit picture, whose high bytes are the source bytes.
TEST(StridedFamilyKernels, ImageBrushFromPaddedRowsIsTheSamePicture) {
    Pictures in(kWidth, kHeight, 4, 37);
    BrushState fromPacked, fromGapped, fromRGB;
    LoadImageBrushFromRGBA32(fromPacked, 64, in.packedView());
    LoadImageBrushFromRGBA32(fromGapped, 64, in.gappedView());
    const Plane<RGBA64>& a = fromPacked.imageBrush.picture;
    const Plane<RGBA64>& b = fromGapped.imageBrush.picture;
    ASSERT_EQ(a.width(), kWidth);
    ASSERT_EQ(b.width(), kWidth);
    ASSERT_EQ(b.height(), kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const RGBA64 p = a.at(x, y), q = b.at(x, y);
            const uint8_t* want = &in.packed[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
            // Red and alpha, bytes 0 and 3 of the source pixel, must come back as the high bytes
            // of their 16-bit channels.
            ASSERT_EQ(p.r >> 8, want[0]) << x << "," << y;
            ASSERT_EQ(p.a >> 8, want[3]) << x << "," << y;
            // Every channel must match between the two loads, green and blue included.
            ASSERT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a) << x << "," << y;
        }
    // Three channels are not an RGBA32 picture: the brush keeps what it had.
    Pictures rgb(kWidth, kHeight, 3, 37);
    // A fresh BrushState given three-channel pixels; its picture must stay empty, as it started.
    LoadImageBrushFromRGBA32(fromRGB, 64, rgb.packedView());
    EXPECT_TRUE(fromRGB.imageBrush.picture.empty());
}

// Each kernel gets pictures whose sides or channel counts do not fit; those that answer must
// answer false, and the rest must leave their output bytes as they were.
TEST(StridedFamilyKernels, ShapesAndChannelCountsThatDoNotFitAreRefused) {
    // All are 12 x 8 but smallRGBA, half as wide, and smallRGB, with 5 rows; all use seed 3.
    Pictures rgba(12, 8, 4, 3), rgb(12, 8, 3, 3), grey(12, 8, 1, 3), smallRGBA(6, 8, 4, 3), smallRGB(12, 5, 3, 3);
    std::vector<FillSpan> spans;
    // One zero flag per pixel of a 12 x 8 picture, so a plane left alone can be recognised after
    // the refused call.
    std::vector<uint8_t> flags(12 * 8, 0);
    // The kernels that answer say no.
    EXPECT_FALSE(OffsetPicture(rgba.packedView(), smallRGBA.packedView(), 1, 1, RGB8{}));
    // Source and destination match each other but have three channels.
    EXPECT_FALSE(OffsetPicture(rgb.packedView(), rgb.packedView(), 1, 1, RGB8{}));
    EXPECT_FALSE(PushPicture(rgba.packedView(), smallRGBA.packedView(), 1, 1, 3, 3));
    // The heights picture has fewer rows than the source.
    EXPECT_FALSE(
        DisplaceByHeights(rgba.packedView(), rgba.packedView(), smallRGB.packedView(), 10, DisplaceEdge::Clamp));
    // The heights picture has three channels.
    EXPECT_FALSE(DisplaceByHeights(rgba.packedView(), rgba.packedView(), rgb.packedView(), 10, DisplaceEdge::Clamp));
    // The tile source has three channels.
    EXPECT_FALSE(ScaleTile(rgb.packedView(), 6, 4, smallRGBA.packedView()));
    EXPECT_FALSE(ScaleTile(rgba.packedView(), 4, 4, smallRGBA.packedView()));  // more wanted than the tile has
    // Three-channel pictures given to the kernels below, which take four.
    EXPECT_FALSE(ContrastMask(rgb.packedView(), false, 2));
    EXPECT_FALSE(ReplaceColourRGBA32(rgb.packedView(), 0, 1, 0, Replace::ExactWithAlpha));
    EXPECT_FALSE(FloodFillRGBA32(rgb.packedView(), 1, 1, 0, 0));
    // A one-channel picture must be refused, and the next check shows every flag is still zero.
    EXPECT_FALSE(FloodFlags(grey.packedView(), 1, 1, 0, flags.data(), spans));
    EXPECT_EQ(flags, std::vector<uint8_t>(flags.size(), 0));

    // The others leave their output as it was.
    struct Case {
        std::string name;
        // The picture whose packed bytes must come through the call unchanged; it points to a
        // local of this test.
        Pictures* out;
        std::function<void()> run;
    };
    // The lambdas capture the pictures by reference, so each run reads and writes the bytes the
    // loop compares.
    const std::vector<Case> cases = {
        {"crackle into fewer rows", &smallRGB,
         [&] { CrackleRgB24(rgb.packedView(), smallRGB.packedView(), 0, 50, false, 1); }},
        {"emboss with a colour grey", &rgb,
         [&] { EmbossRgB24(rgb.packedView(), rgb.packedView(), rgb.packedView(), 0.5f, 0.5f, 10); }},
        {"oil paint into fewer rows", &smallRGB,
         [&] { OilPaintRgB24(rgb.packedView(), smallRGB.packedView(), 2, 8, 0); }},
        {"stipple from RGBA", &rgb, [&] { StippleRgB24(rgba.packedView(), rgb.packedView(), 10, 0, 0, 1); }},
        {"edges of a colour picture", &grey, [&] { CannyEdges(rgb.packedView(), grey.packedView(), 1, 0.3f, 0.1f); }},
        {"scribble into RGBA", &rgba, [&] { ScribbleRgB24(rgb.packedView(), rgba.packedView(), 0, false, 50, 1); }},
        {"pan into a narrower picture", &smallRGBA,
         [&] { PanRgbA32(rgba.packedView(), smallRGBA.packedView(), 1, 1, true, {}); }},
        {"tile from RGB", &rgba, [&] { TilePicture(smallRGB.packedView(), rgba.packedView()); }},
        {"noise on RGB", &rgb, [&] { AddNoiseRgbA32(rgb.packedView(), NoiseKind::Uniform, 30, false, 1); }},
        {"halftone on RGBA", &rgba, [&] { HalftoneRgB24(rgba.packedView(), 3, true); }},
        {"noise plane in colour", &rgb, [&] { ValueNoisePlane(rgb.packedView(), 3, 2, 0.5, 1); }},
        {"rectangle on RGB", &rgb,
         [&] {
             // The RGBA32 rectangle on a three-channel picture.
             FillRectRgbA32(rgb.packedView(), 0, 0, 5, 5, RGBA32{1, 1, 1, 1});
         }},
        {"bevel on RGBA", &rgba,
         [&] {
             // The RGB24 bevel on a four-channel picture.
             BevelEdgeRgB24(rgba.packedView(), {3, 255, 255, 0, 255, 135});
         }},
    };
    for (const Case& c : cases) {
        // Taken per case, so a picture shared by several cases is always compared with its bytes
        // just before this call.
        const std::vector<uint8_t> before = c.out->packed;
        c.run();
        EXPECT_EQ(c.out->packed, before) << c.name;
    }
}

}  // namespace
}  // namespace calv
