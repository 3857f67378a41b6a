// The blur, sharpen and warp kernels on views whose rows are further apart than a row is
// long: each must give the pixels it gives on packed rows, whatever the source's and the
// destination's row steps, leave the bytes between rows alone, and refuse a destination
// of another shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/picture_view.h"
#include "core/random.h"
#include "effects/blur/blur_kernels.h"
#include "effects/sharpen/sharpen_kernels.h"
#include "effects/warp/warps.h"

namespace calv {
namespace {

constexpr uint8_t kGap = 0xA5;        // what the bytes between rows hold
constexpr uint8_t kUnwritten = 0x5A;  // what a destination holds before a kernel writes it
constexpr RGBA32 kFill{10, 200, 30, 0};
constexpr int32_t kWidth = 37, kHeight = 23;

// A w x h picture of `channels` bytes a pixel twice over: rows packed, and rows `gap` bytes
// longer than the pixels need. Four-channel pictures are opaque, so that the median's
// path for a channel of one value is taken.
struct Pictures {
    int32_t width, height, channels, gap;
    std::vector<uint8_t> packed, gapped;

    // Smooth enough for the blurs to have edges to keep, noisy enough for a misplaced row
    // or column to show.
    static Pictures content(int32_t w, int32_t h, int32_t c, int32_t gap, uint32_t seed) {
        Pictures p(w, h, c, gap, 0);
        RandomGenerator random(seed);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t k = 0; k < c; ++k)
                    p.set(x, y, k, k == 3 ? 255 : uint8_t(x * 9 + y * 5 + k * 60 + (random.draw() & 31)));
        return p;
    }
    // A destination: every pixel byte `value`.
    Pictures(int32_t w, int32_t h, int32_t c, int32_t rowGap, uint8_t value)
        : width(w), height(h), channels(c), gap(rowGap) {
        packed.assign(std::size_t(w) * std::size_t(h) * std::size_t(c), value);
        gapped.assign(std::size_t(stride()) * std::size_t(h), kGap);
        for (int32_t y = 0; y < h; ++y) std::memset(gappedRow(y), value, std::size_t(w * c));
    }

    int32_t stride() const { return width * channels + gap; }
    uint8_t* gappedRow(int32_t y) { return &gapped[std::size_t(y) * std::size_t(stride())]; }
    const uint8_t* gappedRow(int32_t y) const { return &gapped[std::size_t(y) * std::size_t(stride())]; }
    void set(int32_t x, int32_t y, int32_t k, uint8_t v) {
        packed[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * std::size_t(channels) + std::size_t(k)] = v;
        gappedRow(y)[x * channels + k] = v;
    }
    BytePicture packedView() { return BytePicture::packed(packed.data(), width, height, channels); }
    BytePicture gappedView() { return {gapped.data(), width, height, channels, stride()}; }

    // The gapped rows read back packed.
    std::vector<uint8_t> gappedRows() const {
        std::vector<uint8_t> rows;
        for (int32_t y = 0; y < height; ++y) rows.insert(rows.end(), gappedRow(y), gappedRow(y) + width * channels);
        return rows;
    }
    bool gapsKept() const {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t k = 0; k < gap; ++k)
                if (gappedRow(y)[width * channels + k] != kGap) return false;
        return true;
    }
};

// Copies a picture row by row, for the kernels that work in place.
void CopyRows(ConstBytePicture from, BytePicture to) {
    for (int32_t y = 0; y < from.height; ++y) std::memcpy(to.row(y), from.row(y), std::size_t(from.rowValues()));
}

// Every converted kernel, at settings that do something (and a few that copy, for the
// copying paths), as a call from a source into a destination of the same shape. True
// when the kernel says it did its work; the kernels that say nothing count as done.
struct Kernel {
    std::string name;
    int32_t channels;
    std::function<bool(ConstBytePicture, BytePicture)> run;
};

template <class F>
std::function<bool(ConstBytePicture, BytePicture)> Done(F f) {
    return [f](ConstBytePicture s, BytePicture d) {
        f(s, d);
        return true;
    };
}

std::vector<Kernel> EveryKernel() {
    const WarpPoint convex[4] = {{2, 21}, {4, 1}, {33, 3}, {35, 20}};
    const WarpPoint folded[4] = {{0, 0}, {0, 22}, {36, 0}, {36, 22}};
    return {
        // Blurs and noise removal.
        {"box", 4, Done([](auto s, auto d) { BoxBlur(s, d, 3); })},
        {"box 0 copies", 3, Done([](auto s, auto d) { BoxBlur(s, d, 0); })},
        {"blur more", 3, Done([](auto s, auto d) { BlurMore(s, d, 5, 0.6f); })},
        {"gaussian small", 4, Done([](auto s, auto d) { GaussianBlur(s, d, 1.5); })},
        {"gaussian large", 1, Done([](auto s, auto d) { GaussianBlur(s, d, 9); })},
        {"motion", 3, Done([](auto s, auto d) { MotionBlur(s, d, 33, 9); })},
        {"motion steep", 2, Done([](auto s, auto d) { MotionBlur(s, d, -110, 12); })},
        {"spin", 4, Done([](auto s, auto d) { SpinBlur(s, d, 15, 5); })},
        {"zoom", 3, Done([](auto s, auto d) { ZoomBlur(s, d, 30, 5); })},
        {"surface", 3, Done([](auto s, auto d) { SurfaceBlur(s, d, 4, 20); })},
        {"despeckle", 4, Done([](auto s, auto d) {
             CopyRows(s, d);
             Despeckle(d, 3);
         })},
        {"median small", 3, Done([](auto s, auto d) { MedianFilter(s, d, 2); })},
        {"median histogram", 4, Done([](auto s, auto d) { MedianFilter(s, d, 4); })},
        {"dust and scratches", 3, Done([](auto s, auto d) { DustAndScratches(s, d, 3, 10, 0.5f); })},
        {"minimum", 4, Done([](auto s, auto d) { MinimumFilter(s, d, 2); })},
        {"maximum", 1, Done([](auto s, auto d) { MaximumFilter(s, d, 2); })},
        {"midpoint", 3, Done([](auto s, auto d) { MidpointFilter(s, d, 2); })},
        {"geometric mean", 4, Done([](auto s, auto d) { GeometricMeanFilter(s, d, 3); })},
        {"harmonic mean", 2, Done([](auto s, auto d) { HarmonicMeanFilter(s, d, 3); })},
        // Sharpening.
        {"sharpen", 3, Done([](auto s, auto d) { Sharpen(s, d, 100); })},
        {"sharpen 0 copies", 4, Done([](auto s, auto d) { Sharpen(s, d, 0); })},
        {"sharpen more", 3, Done([](auto s, auto d) { SharpenMore(s, d, 3, 0.8); })},
        {"unsharp mask", 3, Done([](auto s, auto d) { UnsharpMask(s, d, 200, 1.5, 2); })},
        {"unsharp mask 1 channel", 1, Done([](auto s, auto d) { UnsharpMask(s, d, 150, 3, 0); })},
        // Warps, on RGBA32.
        {"warp quad convex", 4,
         [=](ConstBytePicture s, BytePicture d) { return WarpQuad(s, d, 3, 2, 30, 20, convex, kFill); }},
        {"warp quad folded", 4,
         [=](ConstBytePicture s, BytePicture d) { return WarpQuad(s, d, 0, 0, 36, 22, folded, kFill); }},
        {"elliptical", 4, Done([](auto s, auto d) { EllipticalDistort(s, d, 15, 9, 0, kFill); })},
        {"lens", 4, Done([](auto s, auto d) { LensDistort(s, d, 14, kFill); })},
        {"lens 0 copies", 4, Done([](auto s, auto d) { LensDistort(s, d, 0, kFill); })},
        {"marble", 4, Done([](auto s, auto d) { MarbleDistort(s, d, 3, 8, 6, 5, kFill); })},
        {"offset wrapped", 4, Done([](auto s, auto d) { OffsetDistort(s, d, 5, -3, 0, kFill); })},
        {"offset cut", 4, Done([](auto s, auto d) { OffsetDistort(s, d, -4, 6, 1, kFill); })},
        {"pinch", 4, Done([](auto s, auto d) { PinchDistort(s, d, 16, 70, 2, -1, kFill); })},
        {"ripple", 4, Done([](auto s, auto d) { RippleDistort(s, d, 18, 30, 8, -2, 1, 0, kFill); })},
        {"spin", 4, Done([](auto s, auto d) { SpinDistort(s, d, 17, 80, 1, 2, kFill); })},
        {"spin wave", 4, Done([](auto s, auto d) { SpinWaveDistort(s, d, 17, 60, 3, 0, 0, kFill); })},
        {"wave", 4, Done([](auto s, auto d) { WaveDistort(s, d, 3, 11, 2, kFill); })},
        {"wow", 4, Done([](auto s, auto d) { WowDistort(s, d, 16, 1, kFill); })},
        {"zig zag rows", 4, Done([](auto s, auto d) { ZigZagDistort(s, d, 3, 4, 0, kFill); })},
        {"zig zag rings", 4, Done([](auto s, auto d) { ZigZagDistort(s, d, 2, 3, 2, kFill); })},
        {"frosted glass", 4, Done([](auto s, auto d) { FrostedGlassDistort(s, d, 2, 9); })},
    };
}

TEST(StridedKernels, GappedRowsGiveWhatPackedRowsGive) {
    // Source and destination gaps of different lengths, and each of them packed in turn,
    // so that a kernel that steps one picture by the other's rows shows.
    struct Layout {
        const char* what;
        int32_t sourceGap, destGap;
    };
    const Layout layouts[] = {{"both gapped", 13, 7}, {"gapped source", 13, 0}, {"gapped destination", 0, 7}};
    for (const Kernel& k : EveryKernel()) {
        Pictures reference = Pictures::content(kWidth, kHeight, k.channels, 0, 5);
        Pictures expected(kWidth, kHeight, k.channels, 0, kUnwritten);
        ASSERT_TRUE(k.run(reference.packedView(), expected.packedView())) << k.name;
        EXPECT_NE(expected.packed, std::vector<uint8_t>(expected.packed.size(), kUnwritten))
            << k.name << " wrote nothing: the case proves nothing";
        for (const Layout& l : layouts) {
            SCOPED_TRACE(k.name + ", " + l.what);
            Pictures src = Pictures::content(kWidth, kHeight, k.channels, l.sourceGap, 5);
            Pictures dst(kWidth, kHeight, k.channels, l.destGap, kUnwritten);
            const std::vector<uint8_t> srcBefore = src.gapped;
            ASSERT_TRUE(k.run(src.gappedView(), dst.gappedView()));
            EXPECT_EQ(dst.gappedRows(), expected.packed);
            EXPECT_TRUE(dst.gapsKept());
            EXPECT_EQ(src.gapped, srcBefore);  // the source, gaps and all, is only read
        }
    }
}

TEST(StridedKernels, DestinationsOfAnotherShapeAreRefused) {
    for (const Kernel& k : EveryKernel()) {
        if (k.name == "despeckle") continue;  // one picture, worked in place
        Pictures src = Pictures::content(kWidth, kHeight, k.channels, 13, 5);
        struct Shape {
            const char* what;
            int32_t width, height, channels;
        };
        const Shape shapes[] = {{"narrower", kWidth - 1, kHeight, k.channels},
                                {"taller", kWidth, kHeight + 2, k.channels},
                                {"other channels", kWidth, kHeight, k.channels == 4 ? 3 : k.channels + 1}};
        for (const Shape& s : shapes) {
            Pictures dst(s.width, s.height, s.channels, 7, kUnwritten);
            const std::vector<uint8_t> before = dst.gapped;
            k.run(src.gappedView(), dst.gappedView());
            EXPECT_EQ(dst.gapped, before) << k.name << ", " << s.what;
        }
    }
    // The kernels bound to one layout refuse pictures of another, however well matched.
    const WarpPoint corners[4] = {{0, 22}, {0, 0}, {36, 0}, {36, 22}};
    Pictures rgba = Pictures::content(kWidth, kHeight, 4, 0, 5), rgbaOut(kWidth, kHeight, 4, 0, kUnwritten);
    Pictures rgb = Pictures::content(kWidth, kHeight, 3, 0, 5), rgbOut(kWidth, kHeight, 3, 0, kUnwritten);
    SurfaceBlur(rgba.packedView(), rgbaOut.packedView(), 4, 20);
    EXPECT_EQ(rgbaOut.packed, std::vector<uint8_t>(rgbaOut.packed.size(), kUnwritten)) << "surface blur on RGBA";
    EXPECT_FALSE(WarpQuad(rgb.packedView(), rgbOut.packedView(), 0, 0, 36, 22, corners, kFill));
    LensDistort(rgb.packedView(), rgbOut.packedView(), 14, kFill);
    EXPECT_EQ(rgbOut.packed, std::vector<uint8_t>(rgbOut.packed.size(), kUnwritten)) << "lens on RGB24";
    EXPECT_FALSE(WarpQuad(rgba.packedView(), BytePicture{}, 0, 0, 36, 22, corners, kFill));
}

}  // namespace
}  // namespace calv
