/*
 * Calls the artistic kernels directly on packed pictures built in memory and checks their outputs
 * pixel by pixel. Helpers build flat, sample and seeded noisy RGB24 buffers, wrap them as
 * 3-channel or 1-channel picture views over their data, and address pixels at (y * w + x) * 3.
 * Grey planes for Emboss and Fingerprint come from ToGreyPlane over an RGB view. The oil painting
 * kernel is compared byte for byte with OilByHand, a per-window histogram, including pictures
 * smaller than the radius.
 */
#include "effects/artistic/artistic_kernels.h"
#include "imaging/tone_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <set>
#include <vector>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/random.h"
#include "host/sample_picture.h"

namespace calv {
namespace {

using Bytes = std::vector<uint8_t>;

// Fills each three-byte pixel with r, g, b; a 20 x 12 picture takes 720 bytes.
Bytes Flat(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
    Bytes p(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < p.size(); i += 3) p[i] = r, p[i + 1] = g, p[i + 2] = b;
    return p;
}

// The sample picture as RGB24.
Bytes SampleRgb(int32_t w, int32_t h) {
    // Drops every alpha byte: the source index steps by 4 and the destination by 3.
    const Bytes rgba = sample::SamplePicture(w, h);
    Bytes p(size_t(w) * size_t(h) * 3);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3)
        p[j] = rgba[i], p[j + 1] = rgba[i + 1], p[j + 2] = rgba[i + 2];
    return p;
}

// Random colours in `distinct` grey-ish steps, so histograms have real ties and winners.
Bytes Noisy(int32_t w, int32_t h, uint32_t seed, int32_t distinct) {
    // base picks one of `distinct` evenly spaced levels; with 5 these are 0, 63, 127, 191, 255 (k
    // * 255 / 4, truncated). Each channel then shifts by -15..15 and is clamped to 0..255, and
    // max(distinct - 1, 1) keeps distinct 1 from dividing by zero.
    RandomGenerator random(seed);
    Bytes p(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < p.size(); i += 3) {
        const int32_t base = (random.draw() % distinct) * 255 / std::max(distinct - 1, 1);
        for (int c = 0; c < 3; ++c) p[i + c] = uint8_t(std::clamp(base + random.draw() % 31 - 15, 0, 255));
    }
    return p;
}

// Bytes as packed views of RGB24 pictures and grey planes.
BytePicture AsRgb(Bytes& p, int32_t w, int32_t h) { return BytePicture::packed(p.data(), w, h, 3); }
// The const overload wraps inputs as ConstBytePicture, while outputs take the writable BytePicture
// overload.
ConstBytePicture AsRgb(const Bytes& p, int32_t w, int32_t h) { return ConstBytePicture::packed(p.data(), w, h, 3); }
BytePicture AsGrey(Bytes& p, int32_t w, int32_t h) { return BytePicture::packed(p.data(), w, h, 1); }

// Points to the first of the three bytes of pixel (x, y); valid only for RGB24 buffers of width w.
const uint8_t* At(const Bytes& p, int32_t w, int32_t x, int32_t y) {
    return &p[(size_t(y) * size_t(w) + size_t(x)) * 3];
}

TEST(BevelTest, FacesTurnedToTheLightBrightenAndTheOthersDarken) {
    const int32_t w = 20, h = 12;
    struct Case {
        int32_t degrees;
        int left, right, top, bottom;  // +1 lighter, -1 darker, 0 unchanged
    };
    // Light at 0 degrees lights the right face, 90 the top, 180 the left, and 135 the top and left
    // together; 450 must act like 90, so angles wrap by 360.
    for (const Case c : {Case{0, -1, 1, 0, 0}, Case{90, 0, 0, 1, -1}, Case{180, 1, -1, 0, 0}, Case{135, 1, -1, 1, -1},
                         Case{450, 0, 0, 1, -1}}) {
        Bytes p = Flat(w, h, 100, 100, 100);
        BevelEdgeRgB24(AsRgb(p, w, h), {3, 255, 255, 0, 255, c.degrees});
        // Gives +1, 0 or -1 by comparing red with the starting 100.
        auto sign = [&](int32_t x, int32_t y) { return (At(p, w, x, y)[0] > 100) - (At(p, w, x, y)[0] < 100); };
        EXPECT_EQ(sign(1, 6), c.left) << c.degrees;
        EXPECT_EQ(sign(18, 6), c.right) << c.degrees;
        EXPECT_EQ(sign(10, 2), c.top) << c.degrees;
        EXPECT_EQ(sign(10, 9), c.bottom) << c.degrees;
        EXPECT_EQ(sign(3, 3), 0) << c.degrees;  // inside the frame
        // (16, 8) is 3 pixels from both the right and bottom edges, one past a 3-pixel bevel, just
        // as (3, 3) is from the top and left.
        EXPECT_EQ(sign(16, 8), 0) << c.degrees;
    }
    // Size 0 changes nothing; a size past half the shorter side is held there.
    Bytes p = Flat(w, h, 100, 100, 100);
    BevelEdgeRgB24(AsRgb(p, w, h), {0, 255, 255, 0, 255, 135});
    EXPECT_EQ(p, Flat(w, h, 100, 100, 100));
    // 1 << 30 is held to 6, half of the shorter side 12, so every pixel belongs to some face.
    BevelEdgeRgB24(AsRgb(p, w, h), {1 << 30, 255, 255, 0, 255, 135});
    // (5, 5) is equally near the left and top edges, and both are lit at 135 degrees, so it
    // brightens whichever face wins.
    EXPECT_GT(At(p, w, 5, 5)[0], 100);   // nearest the left edge
    EXPECT_LT(At(p, w, 10, 6)[0], 100);  // nearest the bottom edge
}

TEST(CrackleTest, DarkCracksOnlyAndTheSameForASeed) {
    const int32_t w = 200, h = 150;
    const Bytes in = Flat(w, h, 180, 160, 140);
    for (int32_t style : {0, 2, 7, -3}) {
        Bytes out(in.size());
        // Styles 7 and -3 lie outside the ones named; the boolean argument is set only for style
        // 2.
        CrackleRgB24(AsRgb(in, w, h), AsRgb(out, w, h), style, 60, style == 2, 5);
        size_t cracked = 0;
        for (size_t i = 0; i < in.size(); i += 3) {
            // Cracks may only darken: red must never rise above the input.
            ASSERT_LE(out[i], in[i]) << style;
            cracked += out[i] < 100;
        }
        // A network of thin lines: some pixels, far from all.
        EXPECT_GT(cracked, in.size() / 3 / 50) << style;
        // Of the 30000 pixels, between 600 (a fiftieth) and 10000 (a third) must fall below 100.
        EXPECT_LT(cracked, in.size() / 3 / 3) << style;
    }
    Bytes a(in.size()), b(in.size()), c(in.size());
    const Bytes picture = SampleRgb(w, h);
    // Three runs on the sample: the same last argument 9 twice must match, and 10 must differ.
    CrackleRgB24(AsRgb(picture, w, h), AsRgb(a, w, h), 1, 50, true, 9);
    CrackleRgB24(AsRgb(picture, w, h), AsRgb(b, w, h), 1, 50, true, 9);
    CrackleRgB24(AsRgb(picture, w, h), AsRgb(c, w, h), 1, 50, true, 10);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(EmbossTest, FlatIsMidGreyAndStepsFaceTheLight) {
    const int32_t w = 16, h = 8;
    // A flat colour: mid grey, plus a quarter of each channel's distance from its grey.
    const Bytes colour = Flat(w, h, 200, 100, 0);
    Bytes grey(size_t(w) * h), out(colour.size());
    ToGreyPlane(ConstBytePicture::packed(colour.data(), w, h, 3), BytePicture::packed(grey.data(), w, h, 1));
    EXPECT_EQ(grey[0], LumaOf(200, 100, 0));  // 118
    EmbossRgB24(AsGrey(grey, w, h), AsRgb(colour, w, h), AsRgb(out, w, h), 0.3f, float(M_PI / 6), 20);
    EXPECT_EQ(out[0], 128 + 20);  // 128 + (200 - 118) / 4, truncated
    // Truncation is toward zero: (100 - 118) / 4 = -4.5 gives -4, and (0 - 118) / 4 = -29.5 gives
    // -29.
    EXPECT_EQ(out[1], 128 - 4);
    EXPECT_EQ(out[2], 128 - 29);
    // A step from dark (left) to light (right) is a slope facing left: light from the left
    // brightens it, from the right darkens it; light from above leaves it a little darker.
    Bytes step(size_t(w) * h, 40), rgb(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = w / 2; x < w; ++x) step[size_t(y) * w + x] = 220;
    for (size_t i = 0; i < step.size(); ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = step[i];
    // onSlope is the byte of pixel (8, 4), the first light column; onFlat is pixel (1, 4), deep in
    // the dark half.
    const size_t onSlope = size_t(4 * w + w / 2) * 3, onFlat = size_t(4 * w + 1) * 3;
    struct Case {
        float azimuth, elevation;
        int direction;  // +1 lighter than flat ground, -1 darker
    };
    // An elevation of 3pi/4 leans past the zenith, so light at azimuth 0 is expected to brighten
    // the slope, as azimuth pi does.
    for (const Case c : {Case{float(M_PI), float(M_PI / 4), 1}, Case{0.f, float(M_PI / 4), -1},
                         Case{0.f, float(M_PI * 3 / 4), 1}, Case{1.f, float(M_PI / 2), -1}}) {
        EmbossRgB24(AsGrey(step, w, h), AsRgb(rgb, w, h), AsRgb(out, w, h), c.azimuth, c.elevation, 20);
        // The input is grey, so it adds no colour term, and the flat ground has no slope; it must
        // come out at exactly 128 whatever the light.
        EXPECT_EQ(out[onFlat], 128) << c.azimuth << " " << c.elevation;
        // The slope must move more than 20 away from 128, to the side given by direction, and not
        // cross the opposite bound.
        EXPECT_EQ(out[onSlope] > 128 + 20, c.direction > 0) << c.azimuth << " " << c.elevation;
        EXPECT_EQ(out[onSlope] < 128 - 20, c.direction < 0) << c.azimuth << " " << c.elevation;
    }
    // Depth 0: no slopes, one level everywhere (colour aside).
    EmbossRgB24(AsGrey(step, w, h), AsRgb(rgb, w, h), AsRgb(out, w, h), 0.f, float(M_PI / 4), 0);
    // At depth 0 the grey step input leaves every byte of every pixel at 128.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], 128);
}

TEST(CannyEdgesTest, OutlinesASquareAboveTheThreshold) {
    const int32_t w = 40, h = 40;
    for (const uint8_t level : {uint8_t(200), uint8_t(30)}) {
        Bytes grey(size_t(w) * h, 0), edges(grey.size());
        for (int32_t y = 10; y < 30; ++y)
            for (int32_t x = 10; x < 30; ++x) grey[size_t(y) * w + x] = level;
        // High threshold 0.3 of a black-to-mid-grey step: the bright square passes, the faint not.
        CannyEdges(AsGrey(grey, w, h), AsGrey(edges, w, h), 1.0f, 0.3f, 0.1f);
        size_t onBorder = 0, elsewhere = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // Counts a pixel as border if it lies within one pixel of column or row 10 or 29
                // and inside the box 8..31, so a mark on either side of the true edge counts.
                const bool near =
                    std::min({std::abs(x - 10), std::abs(x - 29), std::abs(y - 10), std::abs(y - 29)}) <= 1 && x >= 8 &&
                    x <= 31 && y >= 8 && y <= 31;
                const uint8_t e = edges[size_t(y) * w + x];
                ASSERT_TRUE(e == 0 || e == 255);
                (near ? onBorder : elsewhere) += e == 255;
            }
        // No mark may fall away from the square's border; the bright square needs at least 60
        // border marks and the faint one none.
        EXPECT_EQ(elsewhere, 0u) << int(level);
        if (level == 200)
            EXPECT_GE(onBorder, 60u);
        else
            EXPECT_EQ(onBorder, 0u);
    }
}

TEST(FingerprintTest, RidgesFillThePictureInBlackAndWhiteOrGreys) {
    const int32_t w = 160, h = 120;
    const Bytes rgb = SampleRgb(w, h);
    Bytes grey(size_t(w) * h), ridges(grey.size());
    ToGreyPlane(ConstBytePicture::packed(rgb.data(), w, h, 3), BytePicture::packed(grey.data(), w, h, 1));
    Fingerprint(AsGrey(grey, w, h), AsGrey(ridges, w, h), 20, 6, false);
    // Ridges everywhere, even over the flat sky: each quarter holds both dark and light.
    for (int32_t qy = 0; qy < 2; ++qy)
        for (int32_t qx = 0; qx < 2; ++qx) {
            size_t dark = 0, n = 0;
            // Each of the four 80 x 60 quarters holds 4800 pixels, and each must be between a
            // fifth (960) and four fifths (3840) black.
            for (int32_t y = qy * h / 2; y < (qy + 1) * h / 2; ++y)
                for (int32_t x = qx * w / 2; x < (qx + 1) * w / 2; ++x, ++n) {
                    const uint8_t v = ridges[size_t(y) * w + x];
                    ASSERT_TRUE(v == 0 || v == 255);
                    dark += v == 0;
                }
            EXPECT_GT(dark, n / 5) << qx << qy;
            EXPECT_LT(dark, n * 4 / 5) << qx << qy;
        }
    Fingerprint(AsGrey(grey, w, h), AsGrey(ridges, w, h), 20, 6, true);
    // With the last argument true, more than 100 pixels must lie strictly between 30 and 225.
    EXPECT_GT(std::count_if(ridges.begin(), ridges.end(), [](uint8_t v) { return v > 30 && v < 225; }), 100);
}

TEST(GauzyTest, StrengthZeroKeepsThePictureAndGlowsNeverDarken) {
    const int32_t w = 64, h = 48;
    const Bytes in = SampleRgb(w, h);
    Bytes out(in.size());
    // A second float of 0 must return the input unchanged.
    GauzyRgB24(AsRgb(in, w, h), AsRgb(out, w, h), 0.7f, 0.f, 0.5f, 0);
    EXPECT_EQ(out, in);
    for (int32_t style : {0, 2, 99}) {  // screen, lighten, and an unknown style (screen)
        GauzyRgB24(AsRgb(in, w, h), AsRgb(out, w, h), 0.7f, 1.f, 0.2f, style);
        // Every output byte must be at least its input byte, for every style.
        for (size_t i = 0; i < in.size(); ++i) ASSERT_GE(out[i], in[i]) << style;
        EXPECT_NE(out, in) << style;
    }
    // A plain mix at full strength and full haze is white; a flat picture blurs to itself.
    GauzyRgB24(AsRgb(in, w, h), AsRgb(out, w, h), 0.7f, 1.f, 1.f, 1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v >= 254; }));
    const Bytes grey = Flat(w, h, 90, 120, 150);
    GauzyRgB24(AsRgb(grey, w, h), AsRgb(out, w, h), 1.f, 1.f, 0.f, 1);
    EXPECT_EQ(out, grey);
}

TEST(ScribbleTest, StrokesInThePicturesColoursOnPaperAndTheSameForASeed) {
    const int32_t w = 96, h = 64;
    // Four flat quarters: every stroke keeps to the colour it started in.
    Bytes in(size_t(w) * h * 3);
    const RGB24 quarter[4] = {{200, 30, 30}, {30, 160, 40}, {20, 40, 200}, {240, 220, 60}};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Index 0 is top-left, 1 top-right, 2 bottom-left and 3 bottom-right; (70, 10) gives 0
            // * 2 + 1 = 1, the green quarter.
            const RGB24 c = quarter[(y >= h / 2) * 2 + (x >= w / 2)];
            uint8_t* p = &in[(size_t(y) * w + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    {
        Bytes out(in.size());
        ScribbleRgB24(AsRgb(in, w, h), AsRgb(out, w, h), 0, false, 50, 3);
        size_t inked = 0;
        for (size_t i = 0; i < out.size(); i += 3) {
            // Pure white pixels count as paper; every other pixel must match the input exactly,
            // and more than 3072 of the 6144 must be inked.
            if (out[i] == 255 && out[i + 1] == 255 && out[i + 2] == 255) continue;
            ++inked;
            ASSERT_EQ(0, std::memcmp(&out[i], &in[i], 3)) << "ink strayed out of its colour at " << i / 3;
        }
        EXPECT_GT(inked, out.size() / 3 / 2);
    }
    // Over the picture itself, a flat picture stays as it was.
    const Bytes grey = Flat(w, h, 77, 77, 77);
    Bytes out(grey.size()), again(grey.size()), other(grey.size());
    // Whatever strokes style 2 draws from a single-colour picture, the output must equal the flat
    // grey.
    ScribbleRgB24(AsRgb(grey, w, h), AsRgb(out, w, h), 2, false, 100, 1);
    EXPECT_EQ(out, grey);
    const Bytes picture = SampleRgb(w, h);
    // Seeds 11, 11 and 12: the repeated seed must reproduce the bytes, and the changed one must
    // not.
    ScribbleRgB24(AsRgb(picture, w, h), AsRgb(out, w, h), 1, false, 40, 11);
    ScribbleRgB24(AsRgb(picture, w, h), AsRgb(again, w, h), 1, false, 40, 11);
    ScribbleRgB24(AsRgb(picture, w, h), AsRgb(other, w, h), 1, false, 40, 12);
    EXPECT_EQ(out, again);
    EXPECT_NE(out, other);
}

// The oil filter written the slow way: every window counted afresh.
Bytes OilByHand(const Bytes& in, int32_t w, int32_t h, int32_t radius, int32_t levels, bool byLargest) {
    Bytes out(in.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            std::vector<int32_t> count(size_t(levels), 0), sum(size_t(levels) * 3, 0);
            // The window is clipped at the picture's edges; at (0, 0) with radius 2 it covers only
            // 3 x 3 pixels.
            for (int32_t v = std::max(0, y - radius); v <= std::min(h - 1, y + radius); ++v)
                for (int32_t u = std::max(0, x - radius); u <= std::min(w - 1, x + radius); ++u) {
                    const uint8_t* p = At(in, w, u, v);
                    const int32_t i = byLargest ? std::max({p[0], p[1], p[2]}) : GreyOf(p[0], p[1], p[2]);
                    // Maps intensity 0..255 to levels 0..levels-1; i = 255 with 8 levels gives
                    // 2040 / 256 = 7.
                    const size_t l = size_t(i * levels / 256);
                    ++count[l];
                    for (int c = 0; c < 3; ++c) sum[l * 3 + c] += p[c];
                }
            // max_element returns the first of several equal counts, so ties go to the lowest
            // level, and the kernel must break ties the same way to match.
            const size_t best = size_t(std::max_element(count.begin(), count.end()) - count.begin());
            // The result is the truncated mean colour of the winning level; count[best] is at
            // least 1 because the window always holds its centre pixel.
            for (int c = 0; c < 3; ++c) out[(size_t(y) * w + x) * 3 + c] = uint8_t(sum[best * 3 + c] / count[best]);
        }
    return out;
}

TEST(OilPaintTest, SlidingHistogramsMatchCountingEveryWindow) {
    struct Case {
        int32_t w, h, radius, levels, mode;
    };
    for (const Case c : {Case{23, 17, 2, 8, 0}, Case{31, 9, 4, 30, 1}, Case{12, 40, 12, 20, 0}, Case{5, 3, 6, 2, 0},
                         Case{19, 21, 1, 32, 1}, Case{1, 1, 3, 16, 0}}) {
        // Five base levels force tied and winning histogram bins; the seed varies with width and
        // radius.
        const Bytes in = Noisy(c.w, c.h, uint32_t(c.w * 7 + c.radius), 5);
        Bytes out(in.size());
        OilPaintRgB24(AsRgb(in, c.w, c.h), AsRgb(out, c.w, c.h), c.radius, c.levels, c.mode);
        // The expected radius is held to the larger side: 5 x 3 at radius 6 is compared against
        // radius 5, and 1 x 1 at radius 3 against radius 1. Bit 1 of mode selects the largest
        // channel as intensity.
        EXPECT_EQ(out, OilByHand(in, c.w, c.h, std::min(c.radius, std::max(c.w, c.h)), c.levels, c.mode & 1))
            << c.w << "x" << c.h << " r" << c.radius << " levels " << c.levels;
    }
    // Levels are held to 2..32, radii to 1 and up.
    const Bytes in = Noisy(20, 14, 4, 9);
    Bytes out(in.size());
    OilPaintRgB24(AsRgb(in, 20, 14), AsRgb(out, 20, 14), 0, 255, 0);
    EXPECT_EQ(out, OilByHand(in, 20, 14, 1, 32, false));
    OilPaintRgB24(AsRgb(in, 20, 14), AsRgb(out, 20, 14), 3, -5, 0);
    EXPECT_EQ(out, OilByHand(in, 20, 14, 3, 2, false));
}

TEST(OilPaintTest, ReliefBrightensEdgesFacingTheTopLeft) {
    // A light square on dark: its top-left rim lights up, its bottom-right rim darkens.
    const int32_t w = 30, h = 30;
    Bytes in = Flat(w, h, 50, 50, 50);
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 10; x < 20; ++x) std::fill_n(&in[(size_t(y) * w + x) * 3], 3, uint8_t(200));
    Bytes plain(in.size()), relief(in.size());
    OilPaintRgB24(AsRgb(in, w, h), AsRgb(plain, w, h), 2, 10, 0);
    OilPaintRgB24(AsRgb(in, w, h), AsRgb(relief, w, h), 2, 10, 2);
    // A radius-2 window at (10, 15) holds 15 light and 10 dark pixels, so light wins; at (9, 15)
    // it holds 10 light and 15 dark.
    EXPECT_EQ(At(plain, w, 10, 15)[0], 200);  // straight edges survive the majority
    EXPECT_EQ(At(plain, w, 9, 15)[0], 50);
    EXPECT_GT(At(relief, w, 10, 15)[0], At(plain, w, 10, 15)[0]);
    EXPECT_LT(At(relief, w, 19, 15)[0], At(plain, w, 19, 15)[0]);
    // The square's centre has no edge, so relief leaves it as in the plain output.
    EXPECT_EQ(At(relief, w, 15, 15)[0], At(plain, w, 15, 15)[0]);
}

TEST(StippleTest, InkFollowsDarknessInEveryStyle) {
    const int32_t w = 120, h = 40;
    // Left half black, right half white; dots near the middle may spill either way.
    Bytes in = Flat(w, h, 255, 255, 255);
    for (int32_t y = 0; y < h; ++y) std::fill_n(&in[size_t(y) * w * 3], w / 2 * 3, uint8_t(0));
    struct Case {
        int32_t style, shape, size;
        uint8_t paper;
    };
    // Style 2 puts white dots on black paper; style -1 with shape 9 is expected to ink the dark
    // side on white paper.
    for (const Case c :
         {Case{0, 0, 0, 255}, Case{0, 1, 40, 255}, Case{1, 2, 80, 255}, Case{2, 0, 20, 0}, Case{-1, 9, 100, 255}}) {
        Bytes out(in.size());
        StippleRgB24(AsRgb(in, w, h), AsRgb(out, w, h), c.size, c.style, c.shape, 21);
        size_t inkLeft = 0, inkRight = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = At(out, w, x, y);
                ASSERT_TRUE((p[0] == 0 || p[0] == 255) && p[0] == p[1] && p[1] == p[2]);
                // Only the outer columns, below 40 and from 80 on, are counted; the middle 40
                // columns, where dots may spill, are ignored.
                if (x < 40) inkLeft += p[0] != c.paper;
                if (x >= 80) inkRight += p[0] != c.paper;
            }
        const size_t half = size_t(40) * h;
        // Dark where the picture is dark (light for white dots), none where it is not.
        const size_t inked = c.style == 2 ? inkRight : inkLeft, bare = c.style == 2 ? inkLeft : inkRight;
        // half is 40 x 40 = 1600 pixels, so the inked side needs more than 800.
        EXPECT_GT(inked, half / 2) << c.style << " " << c.shape;
        EXPECT_EQ(bare, 0u) << c.style << " " << c.shape;
    }
    Bytes a(in.size()), b(in.size());
    const Bytes picture = SampleRgb(w, h);
    StippleRgB24(AsRgb(picture, w, h), AsRgb(a, w, h), 10, 1, 0, 5);
    StippleRgB24(AsRgb(picture, w, h), AsRgb(b, w, h), 10, 1, 0, 6);
    EXPECT_NE(a, b);
    // b is reused: first with seed 6 to differ from a, then rewritten with seed 5 to match it.
    StippleRgB24(AsRgb(picture, w, h), AsRgb(b, w, h), 10, 1, 0, 5);
    EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace calv
