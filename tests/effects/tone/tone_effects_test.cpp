/*
 * Tone adjustments are run through the effect fixture and judged by the layer they leave behind.
 * Each case builds a canvas, takes a copy of the layer, runs a named effect with an EffectArgs
 * made by With, and compares the layer afterwards. Loops call reset() after each case so no state
 * carries into the next one. The cases cover neutral settings, per-pixel and whole-picture
 * properties, exact colours produced by particular slider values, the Levels tables, the rows
 * rebuilt by Deinterlace, and the HSL and HSV buffer exports, both called directly and reached
 * through their effect rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/sample_picture.h"
#include "imaging/tone_ops.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

using Picture = std::vector<uint8_t>;  // RGBA32, rows packed

// Adds the canvas size most cases use and a grey ramp to the shared effect fixture.
class ToneEffectsTest : public EffectTest {
protected:
    // Also sizes the host buffer in the Grayscale test and the buffers passed to the HSL and HSV
    // exports, so all of them stay the same size as the sample canvas.
    static constexpr int32_t kW = 64, kH = 48;
    // A row of the 256 greys, opaque.
    static void makeGreyRampCanvas() {
        // A 256 x 1 canvas, so pixel index equals grey level and the Levels test can read level g
        // at byte g * 4.
        Picture p;
        for (int32_t v = 0; v < 256; ++v) p.insert(p.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
        makePictureCanvas(256, 1, p);
    }
    // The index i counts pixels, not bytes.
    static RGB8 rgbAt(const Picture& p, size_t i) { return {p[i * 4], p[i * 4 + 1], p[i * 4 + 2]}; }
};

// A parameter block of sliders and flags, the rest 0.
EffectArgs With(std::vector<int32_t> sliders, std::vector<int32_t> flags = {}) {
    // Any slider or flag left out reads as 0.
    EffectArgs a;
    a.sliders = std::move(sliders);
    a.flags = std::move(flags);
    return a;
}

// Gives the standard deviation of luma over every pixel, transparent ones included, as the square
// root of the mean of the squares minus the square of the mean. For two pixels of luma 0 and 255:
// the mean is 127.5, the mean of the squares is 32512.5, and sqrt(32512.5 - 16256.25) = 127.5.
double LumaSpread(const Picture& p) {
    double sum = 0, squares = 0;
    const size_t n = p.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const double y = LumaOf(p[i * 4], p[i * 4 + 1], p[i * 4 + 2]);
        sum += y, squares += y * y;
    }
    return std::sqrt(squares / double(n) - (sum / double(n)) * (sum / double(n)));
}

// Settings at which an adjustment is neutral leave the layer as it was.
TEST_F(ToneEffectsTest, NeutralSettingsLeaveTheLayerAlone) {
    struct Case {
        const char* name;
        EffectArgs args;
    };
    const Case cases[] = {
        {"Brightness and Contrast", With({500, 500})},  // passes 0 and 0
        {"Gamma", With({500})},                         // passes 1.0
        {"Hyper Saturation", With({500})},              // factor 1
        {"Tint", With({500})},                          // 0 degrees
        {"Adjust Color Balance", With({500, 500, 500, 500}, {1, 1, 1})},
        {"Adjust Color Balance", With({900, 100, 800, 500})},  // no range picked
        {"Histogram Equalize", With({300, 300})},              // a band of one level
        {"Histogram Equalize PHASED OUT", With({700, 700})},
        {"Watercolor Tint", With({0})},
        {"Levels", With({0, 1000, 0, 1000})},  // no channel picked
    };
    // Each case starts from a fresh sample canvas and must reproduce it byte for byte.
    for (const Case& c : cases) {
        makeSampleCanvas(kW, kH);
        const Picture before = layer();
        run(c.name, c.args);
        EXPECT_EQ(layer(), before) << c.name;
        reset();
    }
}

// What each adjustment does to the sample picture, and that alpha stays.
TEST_F(ToneEffectsTest, EachAdjustmentDoesWhatItsNameSays) {
    struct Case {
        const char* name;
        EffectArgs args;
        const char* what;
        // pixelHolds is checked on every pixel and pictureHolds once on the whole picture; either
        // may be null, and each case sets only one of them.
        std::function<bool(RGB8 before, RGB8 after)> pixelHolds;  // for every pixel
        std::function<bool(const Picture& before, const Picture& after)> pictureHolds;
    };
    const auto grey = [](RGB8, RGB8 a) { return a.r == a.g && a.g == a.b; };
    // The spread must grow by more than 3 luma levels, so a change of only a few levels does not
    // pass as more contrast.
    const auto contrastGrows = [](const Picture& b, const Picture& a) { return LumaSpread(a) > LumaSpread(b) + 3; };
    // Four levels spaced 85 apart, which is 255 / 3.
    const std::set<uint8_t> posterLevels = {0, 85, 170, 255};
    const Case cases[] = {
        {"Grayscale", {}, "grey", grey, nullptr},
        {"Adjust HSL", With({500, 0, 500}), "saturation -100 is grey", grey, nullptr},
        {"Adjust HSV", With({900, 0, 500}), "saturation -100 is grey", grey, nullptr},
        {"Threshold", With({500, 1000}), "black or white by luma",
         [](RGB8 b, RGB8 a) { return a.r == a.g && a.g == a.b && a.r == (LumaOf(b.r, b.g, b.b) >= 127 ? 255 : 0); },
         nullptr},
        {"Posterize", With({}), "four levels a channel",
         [&](RGB8, RGB8 a) { return posterLevels.count(a.r) && posterLevels.count(a.g) && posterLevels.count(a.b); },
         nullptr},
        {"Duotone", With({1000, 400, 100}), "on a ramp through (100, 40, 10)",
         [](RGB8, RGB8 a) { return a.r >= a.g && a.g >= a.b; }, nullptr},
        {"Hyper Saturation", With({1000}), "more vivid",
         [](RGB8 b, RGB8 a) {
             return std::max({a.r, a.g, a.b}) - std::min({a.r, a.g, a.b}) >=
                    std::max({b.r, b.g, b.b}) - std::min({b.r, b.g, b.b});
         },
         nullptr},
        {"Brightness and Contrast", With({1000, 500}), "full brightness is white",
         [](RGB8, RGB8 a) { return a.r == 255 && a.g == 255 && a.b == 255; }, nullptr},
        {"Gamma", With({1000}), "gamma 2 lightens",
         [](RGB8 b, RGB8 a) { return a.r >= b.r && a.g >= b.g && a.b >= b.b; }, nullptr},
        {"Watercolor Tint", With({1000}), "a paler wash",
         [](RGB8 b, RGB8 a) { return a.r >= b.r && a.g >= b.g && a.b >= b.b; }, nullptr},
        {"Histogram Stretch", With({100, 100}), "more contrast", nullptr, contrastGrows},
        {"Histogram Stretch PHASED OUT", With({100, 100}), "more contrast", nullptr, contrastGrows},
        {"Brightness Histogram Stretch HSL", With({100, 100}), "more contrast", nullptr, contrastGrows},
        {"Histogram Equalize", With({0, 1000}), "more contrast", nullptr, contrastGrows},
        {"Histogram Equalize PHASED OUT", With({0, 1000}), "more contrast", nullptr, contrastGrows},
        {"Levels", With({200, 800, 0, 1000}, {1, 1, 1}), "more contrast", nullptr, contrastGrows},
    };
    for (const Case& c : cases) {
        makeSampleCanvas(kW, kH);
        const Picture before = layer();
        run(c.name, c.args);
        const Picture after = layer();
        // Every case must change the picture, because checks such as Gamma's "no channel darker"
        // would also pass on an untouched layer.
        EXPECT_NE(after, before) << c.name;
        for (size_t i = 0; i < before.size() / 4; ++i) {
            // Alpha is compared for every effect, whether or not it has a pixel check.
            ASSERT_EQ(after[i * 4 + 3], before[i * 4 + 3]) << c.name << ": alpha at " << i;
            if (c.pixelHolds) {
                ASSERT_TRUE(c.pixelHolds(rgbAt(before, i), rgbAt(after, i))) << c.name << ": " << c.what << " at " << i;
            }
        }
        if (c.pictureHolds) {
            EXPECT_TRUE(c.pictureHolds(before, after)) << c.name << ": " << c.what;
        }
        reset();
    }
}

TEST_F(ToneEffectsTest, SlidersReachTheirAdjustments) {
    struct Case {
        const char* name;
        EffectArgs args;
        RGBA32 colour, expected;
    };
    // The red channel sits 1 above a luma of 128, so a factor of -10 gives 128 - 10 = 118 and a
    // factor of 10 gives 138; green and blue equal the luma and stay at 128.
    const Case cases[] = {
        // Luma of (129, 128, 128) is 128: saturation x -10 at 0 and x 10 at 100.
        {"Hyper Saturation", With({0}), {129, 128, 128, 255}, {118, 128, 128, 255}},
        {"Hyper Saturation", With({1000}), {129, 128, 128, 255}, {138, 128, 128, 255}},
        // Midtones of a grey pushed to red, its luma kept.
        {"Adjust Color Balance", With({1000, 500, 500, 500}, {0, 1, 0}), {128, 128, 128, 255}, {173, 109, 109, 255}},
        // Lightness slider at 0: half way to black.
        {"Adjust Color Balance", With({500, 500, 500, 0}), {200, 200, 200, 255}, {100, 100, 100, 255}},
        {"Deinterlace", {}, {10, 20, 30, 255}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        // Only the first pixel is read; the canvas is flat, so it stands for all of them.
        makeFlatCanvas(4, 2, c.colour);
        run(c.name, c.args);
        const Picture after = layer();
        EXPECT_EQ((RGBA32{after[0], after[1], after[2], after[3]}), c.expected) << c.name;
        reset();
    }
    // A third of a turn: a muted red turns green.
    makeFlatCanvas(4, 2, {160, 100, 100, 255});
    // Only the order of the channels is checked: green must end up above both red and blue.
    run("Tint", With({833}));
    const Picture tinted = layer();
    EXPECT_GT(tinted[1], tinted[0]);
    EXPECT_GT(tinted[1], tinted[2]);
}

// Flag 0 sends red through the tables; with no flag for green, green must stay equal to its grey
// level.
TEST_F(ToneEffectsTest, LevelsTablesThroughTheFlaggedChannels) {
    struct Case {
        const char* what;
        EffectArgs args;
        std::vector<std::pair<int32_t, int32_t>> red;  // grey level, red after; red rises between
    };
    // Each pair is a grey level and the red it must map to. The last case's output low of 800
    // starts the table at 800 / 1000 x 255 = 204.
    const Case cases[] = {
        {"full range", With({0, 1000, 0, 1000}, {1}), {{0, 0}, {1, 1}, {127, 127}, {128, 127}, {254, 253}, {255, 255}}},
        {"lo = hi: a hard threshold", With({500, 500, 0, 1000}, {1}), {{0, 0}, {126, 0}, {127, 255}, {255, 255}}},
        {"output low above high wraps", With({0, 1000, 800, 200}, {1}), {{0, 204}, {3, 205}, {255, 255}}},
    };
    for (const Case& c : cases) {
        makeGreyRampCanvas();
        run("Levels", c.args);
        const Picture after = layer();
        for (const auto& [grey, red] : c.red) EXPECT_EQ(after[size_t(grey) * 4], red) << c.what << " @" << grey;
        // Checks all 256 levels: green stays the identity and red never falls from one level to
        // the next.
        for (int32_t i = 0; i < 256; ++i) {
            ASSERT_EQ(after[size_t(i) * 4 + 1], i) << c.what << ": green is not flagged";
            if (i > 0) {
                ASSERT_GE(after[size_t(i) * 4], after[size_t(i - 1) * 4]) << c.what << ": rising @" << i;
            }
        }
        reset();
    }
    // Flag 4 takes alpha through the tables too: output white at 50 % makes it half.
    makeGreyRampCanvas();
    // Only flag 3 is set, so alpha alone goes through the table. Output high 500 maps 255 to about
    // 255 x 0.5 = 127.5, while red, which is unflagged, stays at 255.
    run("Levels", With({0, 1000, 0, 500}, {0, 0, 0, 1}));
    const Picture after = layer();
    EXPECT_NEAR(after[255 * 4 + 3], 127, 1);
    EXPECT_EQ(after[255 * 4], 255);
}

// The source as held: pixels the host set are what is made grey, not the layer's.
TEST_F(ToneEffectsTest, GrayscaleConvertsTheSourceAsTheHostSetIt) {
    // The layer keeps the sample picture, but the host buffer holds a flat colour; if the result
    // is grey of that colour, the source was read from the host buffer.
    makeSampleCanvas(kW, kH);
    const Picture before = layer();
    // The host buffer has the canvas's size and stays alive through the run.
    Picture host(size_t(kW) * kH * 4);
    for (size_t i = 0; i < host.size(); i += 4) host[i] = 200, host[i + 1] = 100, host[i + 2] = 50, host[i + 3] = 255;
    CVX_IPLSetSrcBuffer32(host.data());
    run("Grayscale");
    const Picture after = layer();
    const uint8_t y = LumaOf(200, 100, 50);
    for (size_t i = 0; i < after.size(); i += 4) {
        // Pixels that were transparent before are not compared.
        if (before[i + 3] == 0) continue;  // nothing shows there
        ASSERT_EQ((RGB8{after[i], after[i + 1], after[i + 2]}), (RGB8{y, y, y})) << i / 4;
        ASSERT_EQ(after[i + 3], before[i + 3]) << i / 4;
    }
}

TEST_F(ToneEffectsTest, DeinterlaceRebuildsTheFieldTheFlagNames) {
    // Red is 40y + x, so every row and column carries a distinct value; green falls by 30 with
    // each row.
    Picture p;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 3; ++x) p.insert(p.end(), {uint8_t(40 * y + x), uint8_t(200 - 30 * y), 7, 255});
    // Reads only the red byte of pixel (x, y) in the 3-wide picture.
    const auto at = [](const Picture& q, int32_t x, int32_t y) { return q[size_t(y * 3 + x) * 4]; };
    makePictureCanvas(3, 5, p);
    run("Deinterlace", With({}, {1}));  // even rows stay
    Picture even = layer();
    EXPECT_EQ(at(even, 1, 0), at(p, 1, 0));
    // Rebuilt rows take the average of the rows above and below, rounded up. In column 1, rows 0
    // and 2 hold 1 and 81, so row 1 becomes (1 + 81 + 1) / 2 = 41.
    EXPECT_EQ(at(even, 1, 1), (at(p, 1, 0) + at(p, 1, 2) + 1) / 2);
    EXPECT_EQ(at(even, 1, 3), (at(p, 1, 2) + at(p, 1, 4) + 1) / 2);
    EXPECT_EQ(at(even, 1, 4), at(p, 1, 4));
    reset();
    makePictureCanvas(3, 5, p);
    run("Deinterlace", With({}, {0}));  // odd rows stay
    Picture odd = layer();
    // With odd rows kept, row 0 has no row above it and copies row 1; row 4 likewise copies row 3.
    EXPECT_EQ(at(odd, 2, 0), at(p, 2, 1));
    EXPECT_EQ(at(odd, 2, 1), at(p, 2, 1));
    EXPECT_EQ(at(odd, 2, 2), (at(p, 2, 1) + at(p, 2, 3) + 1) / 2);
    EXPECT_EQ(at(odd, 2, 4), at(p, 2, 3));
}

// The effect rows pass their sliders' shifts on to the buffer adjustments.
TEST_F(ToneEffectsTest, AdjustHslAndHsvMatchTheBufferExports) {
    // Each case pairs an effect name with its buffer export and the shifts its sliders should map
    // to.
    struct Case {
        const char* name;
        EffectArgs args;
        void (*exported)(uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t);
        int32_t hue, saturation, lightness;
    };
    const Case cases[] = {
        {"Adjust HSL", With({1000, 750, 250}), CVX_ProcessBuffer_HSLAdjust, 180, 50, -50},
        {"Adjust HSV", With({0, 1000, 600}), CVX_ProcessBuffer_HSVAdjust, -180, 100, 20},
    };
    for (const Case& c : cases) {
        makeSampleCanvas(kW, kH);
        Picture expected = layer();
        // The expected picture comes from running the export on a copy of the layer taken before
        // the effect.
        c.exported(expected.data(), kW, kH, c.hue, c.saturation, c.lightness);
        run(c.name, c.args);
        const Picture after = layer();
        for (size_t i = 0; i < after.size(); i += 4) {
            // Only colour is compared; transparent pixels are skipped.
            if (after[i + 3] == 0) continue;  // colour of clear pixels is not kept
            ASSERT_EQ(rgbAt(after, i / 4), rgbAt(expected, i / 4)) << c.name << " @" << i / 4;
        }
        reset();
    }
}

TEST(BufferAdjustTest, RefusesMissingAndMisdescribedBuffers) {
    // The picture holds 8 x 4 pixels, so sizes such as 10001 x 1 describe more than the buffer
    // holds. Every case must leave it untouched.
    Picture p = sample::SamplePicture(8, 4);
    const Picture before = p;
    struct Case {
        uint8_t* buffer;
        int32_t width, height;
    };
    for (const Case& c : {Case{nullptr, 8, 4}, Case{p.data(), 0, 4}, Case{p.data(), 8, -1}, Case{p.data(), -8, 4},
                          Case{p.data(), 10001, 1}, Case{p.data(), 1, 10001}}) {
        CVX_ProcessBuffer_HSLAdjust(c.buffer, c.width, c.height, 90, 50, 50);
        CVX_ProcessBuffer_HSVAdjust(c.buffer, c.width, c.height, 90, 50, 50);
        EXPECT_EQ(p, before) << c.width << " x " << c.height;
    }
    // A canvas is not needed, and the picture is changed in place, alpha kept.
    CVX_ProcessBuffer_HSVAdjust(p.data(), 8, 4, 0, -100, 0);
    for (size_t i = 0; i < p.size(); i += 4) {
        EXPECT_TRUE(p[i] == p[i + 1] && p[i] == p[i + 2]) << i / 4;
        EXPECT_EQ(p[i + 3], before[i + 3]);
    }
}

}  // namespace
}  // namespace calv::test
