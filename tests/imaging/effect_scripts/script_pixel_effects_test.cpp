#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "host/sample_picture.h"
#include "imaging/colour_space.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {
namespace {

struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba;
    int channel(int32_t x, int32_t y, int c) const {
        return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
    }
};

// An RGB picture from a function of (x, y); alpha varies so that keeping it is checked.
Picture Drawn(int32_t w, int32_t h, const std::function<RGB8(int32_t, int32_t)>& colour) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const RGB8 c = colour(x, y);
            q[0] = c.r, q[1] = c.g, q[2] = c.b, q[3] = uint8_t(100 + (x + y) % 100);
        }
    return p;
}

RGB8 Grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v)}; }

bool RunNumbered(int32_t number, std::initializer_list<std::pair<int32_t, int32_t>> slots, Picture& p) {
    ScriptRun script;
    if (!script.add(number)) return false;
    for (auto [slot, value] : slots) script.set(slot, value);
    return script.execute(BytePicture::packed(p.rgba.data(), p.width, p.height, 4));
}

bool AlphaKept(const Picture& a, const Picture& b) {
    for (size_t i = 3; i < a.rgba.size(); i += 4)
        if (a.rgba[i] != b.rgba[i]) return false;
    return true;
}

TEST(ScriptFiltersTest, EdgeDrawsLinesWhereTheGreyChanges) {
    // A step from dark to light at x = 20: a dark line along it on white, nothing on the
    // flat parts; the switch gives white on black; a threshold above the step hides it.
    const Picture step = Drawn(40, 20, [](int32_t x, int32_t) { return Grey(x < 20 ? 40 : 110); });
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int32_t, int32_t>> slots;
        int onStep, onFlat;
    };
    const Case cases[] = {
        {"dark on light", {{3, 10}, {4, 100}, {5, 0}}, 0, 255},
        {"white on black", {{3, 10}, {4, 100}, {5, 0}, {6, 1}}, 255, 0},
        {"threshold above the step", {{3, 255}, {4, 100}, {5, 0}}, 255, 255},
    };
    for (const Case& c : cases) {
        Picture p = step;
        ASSERT_TRUE(RunNumbered(19, c.slots, p)) << c.what;
        EXPECT_EQ(p.channel(20, 10, 1), c.onStep) << c.what;
        EXPECT_EQ(p.channel(5, 10, 1), c.onFlat) << c.what;
        EXPECT_EQ(p.channel(35, 10, 1), c.onFlat) << c.what;
        EXPECT_TRUE(AlphaKept(p, step)) << c.what;
    }
    // Width spreads the line: three pixels off the step it is dark only when wide.
    Picture thin = step, wide = step;
    ASSERT_TRUE(RunNumbered(19, {{3, 10}, {4, 50}, {5, 0}}, thin));
    ASSERT_TRUE(RunNumbered(19, {{3, 10}, {4, 50}, {5, 100}}, wide));
    EXPECT_EQ(thin.channel(23, 10, 0), 255);
    EXPECT_LT(wide.channel(23, 10, 0), 128);
}

TEST(ScriptFiltersTest, EmbossLightsSlopesFromTheAzimuth) {
    // A ridge (rising to x = 20, falling after): flat ground mid grey; light from the left
    // (azimuth 180) brightens the rising side and darkens the falling side, and the
    // opposite from the right (azimuth 0).
    const Picture ridge =
        Drawn(41, 10, [](int32_t x, int32_t) { return Grey(std::max(0, 150 - 10 * std::abs(x - 20))); });
    for (int azimuth : {0, 180}) {
        Picture p = ridge;
        ASSERT_TRUE(RunNumbered(23, {{3, 128}, {4, azimuth}, {5, 45}, {7, 0}}, p));
        const int rising = p.channel(15, 5, 0), falling = p.channel(25, 5, 0);
        EXPECT_EQ(p.channel(0, 5, 0), 128) << azimuth;
        EXPECT_EQ(p.channel(0, 5, 0), p.channel(0, 5, 2)) << "grey";
        const int lit = azimuth == 180 ? rising : falling, shaded = azimuth == 180 ? falling : rising;
        EXPECT_GT(lit, 150) << azimuth;
        EXPECT_LT(shaded, 100) << azimuth;
        EXPECT_TRUE(AlphaKept(p, ridge));
    }
    // Mixing in the colour: flat red ground stays red.
    Picture red = Drawn(10, 10, [](int32_t, int32_t) { return RGB8{200, 0, 0}; });
    ASSERT_TRUE(RunNumbered(23, {{3, 128}, {4, 0}, {5, 45}, {7, 100}}, red));
    EXPECT_EQ(red.channel(5, 5, 0), 200);
    EXPECT_EQ(red.channel(5, 5, 1), 0);
}

TEST(ScriptFiltersTest, MaximumAndMinimumSpreadOverTheRadius) {
    // One bright (or dark) pixel in the middle grows into a disc of the radius.
    for (bool maximum : {true, false}) {
        const int dot = maximum ? 255 : 0, ground = maximum ? 0 : 255;
        Picture p = Drawn(31, 31, [&](int32_t x, int32_t y) { return Grey(x == 15 && y == 15 ? dot : ground); });
        ASSERT_TRUE(RunNumbered(maximum ? 25 : 26, {{3, 4}}, p));
        EXPECT_EQ(p.channel(19, 15, 1), dot) << maximum;
        EXPECT_EQ(p.channel(15, 11, 1), dot) << maximum;
        EXPECT_EQ(p.channel(20, 15, 1), ground) << maximum;
        EXPECT_EQ(p.channel(19, 19, 1), ground) << "a disc, not a square";
    }
}

TEST(ScriptFiltersTest, BumpShadesSlopesAndKeepsFlatColour) {
    const Picture ridge = Drawn(41, 10, [](int32_t x, int32_t) {
        const int v = std::max(60, 200 - 10 * std::abs(x - 20));
        return RGB8{uint8_t(v), uint8_t(v / 2), 30};
    });
    Picture p = ridge;
    // Light from the top left: the left (rising) side lit, the right side shaded.
    ASSERT_TRUE(RunNumbered(27, {{3, 128}, {4, 26}, {5, 25}}, p));
    EXPECT_EQ(p.channel(2, 5, 0), ridge.channel(2, 5, 0));
    EXPECT_EQ(p.channel(2, 5, 1), ridge.channel(2, 5, 1));
    EXPECT_GT(p.channel(16, 5, 0), ridge.channel(16, 5, 0) + 20);
    EXPECT_LT(p.channel(24, 5, 0), ridge.channel(24, 5, 0) - 20);
    EXPECT_TRUE(AlphaKept(p, ridge));
}

TEST(ScriptFiltersTest, ColourizeSetsHueAndSaturationAndKeepsLightness) {
    const Picture original{64, 48, calv::sample::SamplePicture(64, 48)};
    Picture p = original;
    ASSERT_TRUE(RunNumbered(28, {{3, 170}, {4, 200}, {5, 128}}, p));  // a blue of hue 239 degrees
    for (size_t i = 0; i < p.rgba.size(); i += 4) {
        const HSL before = RGBToHSL(original.rgba[i], original.rgba[i + 1], original.rgba[i + 2]);
        const HSL after = RGBToHSL(p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]);
        ASSERT_NEAR(after.l, before.l, 1.5 / 255) << i;
        if (after.l > 0.2 && after.l < 0.8) {
            ASSERT_NEAR(after.h, 170 * 360.0 / 256, 3) << i;
            ASSERT_NEAR(after.s, 200 / 255.0, 0.03) << i;
        }
        ASSERT_EQ(p.rgba[i + 3], original.rgba[i + 3]);
    }
    Picture dark = original, light = original;
    ASSERT_TRUE(RunNumbered(28, {{3, 0}, {4, 0}, {5, 0}}, dark));
    ASSERT_TRUE(RunNumbered(28, {{3, 0}, {4, 0}, {5, 255}}, light));
    EXPECT_EQ(dark.channel(30, 30, 0), 0);
    EXPECT_EQ(light.channel(30, 30, 0), 255);
}

TEST(ScriptFiltersTest, ARefusedGreyPlaneLeavesThePictureAsItWas) {
    for (int32_t number : {19, 23, 27}) {
        const Picture original{30, 20, calv::sample::SamplePicture(30, 20)};
        Picture p = original;
        FailBlocksForTesting(0, 1);
        EXPECT_FALSE(RunNumbered(number, {{3, 100}, {4, 50}, {5, 50}}, p)) << number;
        FailBlocksForTesting(0, 0);
        EXPECT_EQ(p.rgba, original.rgba) << number;
    }
}

TEST(ScriptFiltersTest, WildSlotsNeitherCrashNorHang) {
    for (int32_t number : {19, 23, 25, 26, 27, 28})
        for (int32_t value : {INT_MIN, INT_MAX, -1, 0})
            for (auto [w, h] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{17, 5}}) {
                Picture p{w, h, calv::sample::SamplePicture(w, h)};
                ScriptRun script;
                ASSERT_TRUE(script.add(number));
                for (int32_t slot = 3; slot < kScriptSlotCount; ++slot) script.set(slot, value);
                EXPECT_TRUE(script.execute(BytePicture::packed(p.rgba.data(), w, h, 4))) << number;
            }
}

}  // namespace
}  // namespace calv
