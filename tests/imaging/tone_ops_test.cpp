/*
 * Tests the tone and colour operations one at a time on small packed pictures whose expected bytes
 * can be worked out by hand. The helpers build the inputs: a cube of R, G, B steps, seeded random
 * pixels and a ramp of the 256 greys, all RGBA32, and most tests view them as a single row so
 * pixel i sits at bytes 4i to 4i + 3. The table builders are checked entry by entry, and the
 * in-place operations are checked for identity at neutral settings, for the direction they move
 * levels, and for keeping alpha. The last tests cover RGB24 and one-byte-a-pixel operations, a
 * two-picture filter and rebuilding one field of interlaced rows.
 */
#include "imaging/tone_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/picture_view.h"

#include "core/random.h"

namespace calv {
namespace {

using Picture = std::vector<uint8_t>;  // RGBA32, rows packed

// Packed pictures as views: RGBA32, RGB24 and one byte a pixel.
template <class Ch>
ChannelView<Ch> RgbaView(Ch* p, int32_t w, int32_t h) { return ChannelView<Ch>::packed(p, w, h, 4); }
// Three bytes a pixel, for the RGB24 operations and the watercolour filter.
template <class Ch>
ChannelView<Ch> RgbView(Ch* p, int32_t w, int32_t h) { return ChannelView<Ch>::packed(p, w, h, 3); }
// One byte a pixel, used as the destination of ToGreyPlane.
template <class Ch>
ChannelView<Ch> GreyView(Ch* p, int32_t w, int32_t h) { return ChannelView<Ch>::packed(p, w, h, 1); }

// Every R, G, B combination of the steps given, alpha counting down from 255.
Picture ColourCube(std::initializer_list<uint8_t> steps) {
    // The alpha byte is uint8_t, so counting down past 0 wraps to 255; the eight steps used below
    // give 512 pixels, so each alpha value appears twice.
    Picture p;
    uint8_t alpha = 255;
    for (uint8_t r : steps)
        for (uint8_t g : steps)
            for (uint8_t b : steps) p.insert(p.end(), {r, g, b, alpha--});
    return p;
}
// All four bytes of each of the n pixels are random, alpha included, so operations meant to keep
// alpha are tried on every value.
Picture RandomPicture(int32_t n, uint32_t seed) {
    RandomGenerator random(seed);
    Picture p(size_t(n) * 4);
    for (uint8_t& v : p) v = uint8_t(random.draw() & 255);
    return p;
}
// A row of the 256 greys, opaque.
Picture GreyRamp() {
    // Pixel v holds grey v, so an index into the ramp is also the level it started at.
    Picture p;
    for (int32_t v = 0; v < 256; ++v) p.insert(p.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    return p;
}
// The pixel count of a one-row picture, used as the view's width.
int32_t Width(const Picture& p) { return int32_t(p.size() / 4); }
uint8_t Luma(const Picture& p, size_t i) { return LumaOf(p[i * 4], p[i * 4 + 1], p[i * 4 + 2]); }
// Compares every fourth byte from byte 3, the alpha of each pixel.
bool AlphaKept(const Picture& before, const Picture& after) {
    for (size_t i = 3; i < before.size(); i += 4)
        if (before[i] != after[i]) return false;
    return true;
}

TEST(ToneOpsTest, LevelsInputTableRisesInTwoHalves) {
    // The full range: 1 a step to 127 at 127, then 127/128 a step, 255 at the end.
    const ToneTable full = LevelsInputTable(0, 255);
    for (int32_t i = 0; i <= 127; ++i) EXPECT_EQ(full[i], i);
    // The expectations pin the table's shape: identity up to 127, then 128 gives 127, 129 gives
    // 128, 254 gives 253 and only 255 reaches 255, so the upper half lands on the lower value
    // between steps.
    EXPECT_EQ(full[128], 127);
    EXPECT_EQ(full[129], 128);
    EXPECT_EQ(full[254], 253);
    EXPECT_EQ(full[255], 255);
    // Black and white points inside: 0 below lo, 255 from hi, mid at 127 or so.
    const ToneTable inner = LevelsInputTable(40, 200);
    EXPECT_EQ(inner[39], 0);
    EXPECT_EQ(inner[41], 1);
    // 120 is halfway between 40 and 200, which is where the table gives 127.
    EXPECT_EQ(inner[120], 127);
    EXPECT_EQ(inner[199], 252);
    EXPECT_EQ(inner[200], 255);
    // lo = hi, and lo above hi: a hard threshold at lo.
    for (const auto& [lo, hi] : {std::pair<uint8_t, uint8_t>{90, 90}, {200, 100}, {0, 0}, {255, 255}}) {
        // Each pair has lo at least hi; with (0, 0) every entry is 255, and with (255, 255) only
        // entry 255 is.
        const ToneTable t = LevelsInputTable(lo, hi);
        for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(t[i], i < lo ? 0 : 255) << int(lo) << ".." << int(hi) << " @" << i;
    }
}

TEST(ToneOpsTest, LevelsOutputTableMapsOntoItsRangeAndWraps) {
    const ToneTable identity = LevelsOutputTable(0, 255);
    for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(identity[i], i);
    const ToneTable narrow = LevelsOutputTable(50, 150);  // 100/255 a step
    EXPECT_EQ(narrow[0], 50);
    EXPECT_EQ(narrow[255], 150);
    // outLo above outHi: the range is (51 - 204) mod 256 = 103, rising from 204, not falling.
    const ToneTable wrapped = LevelsOutputTable(204, 51);
    EXPECT_EQ(wrapped[0], 204);
    // Traced: 204 + 3 × 103 / 255 = 205.2 gives 205 and 204 + 87 × 103 / 255 = 239.1 gives 239;
    // the top would pass 255, but entry 255 is 255 and the table stays sorted, so nothing wraps
    // back to low values.
    EXPECT_EQ(wrapped[3], 205);
    EXPECT_EQ(wrapped[87], 239);
    EXPECT_EQ(wrapped[255], 255);
    EXPECT_TRUE(std::is_sorted(wrapped.begin(), wrapped.end()));
}

TEST(ToneOpsTest, LookupTablesApplyPerChannelAndNullLeavesAChannel) {
    Picture p = RandomPicture(300, 7);
    const Picture before = p;
    // zero{} is value-initialised, so every entry is 0 and blue becomes 0 everywhere.
    ToneTable invert, zero{};
    for (int32_t i = 0; i < 256; ++i) invert[i] = uint8_t(255 - i);
    // One table per channel in R, G, B, A order: red and alpha inverted, green given null and so
    // left as it was, blue mapped through the zeros.
    const ToneTable* tables[4] = {&invert, nullptr, &zero, &invert};
    ApplyLuTs(RgbaView(p.data(), 30, 10), tables);
    for (size_t i = 0; i < p.size(); i += 4) {
        ASSERT_EQ(p[i], 255 - before[i]);
        ASSERT_EQ(p[i + 1], before[i + 1]);
        ASSERT_EQ(p[i + 2], 0);
        ASSERT_EQ(p[i + 3], 255 - before[i + 3]);
    }
    // An array of null tables, a null buffer and a zero width must each return without changing
    // anything; green is rechecked after all three.
    const ToneTable* none[4] = {};
    ApplyLuTs(RgbaView(p.data(), 30, 10), none);
    ApplyLuTs(RgbaView(static_cast<uint8_t*>(nullptr), 30, 10), tables);
    ApplyLuTs(RgbaView(p.data(), 0, 10), tables);
    EXPECT_EQ(p[1], before[1]);
}

// Neutral settings change nothing, on every level and with any alpha.
TEST(ToneOpsTest, NeutralSettingsAreIdentities) {
    // The steps include both ends and the 127/128 pair, where rounding at a neutral setting would
    // show first; among the cases, hue -360 is a whole turn back and must land where 0 does.
    const Picture original = ColourCube({0, 1, 37, 127, 128, 200, 254, 255});
    const std::vector<std::pair<std::string, std::function<void(uint8_t*, int32_t)>>> cases = {
        {"brightness 0 contrast 0", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 0, 0); }},
        {"gamma 1", [](uint8_t* p, int32_t w) { AdjustGamma(RgbaView(p, w, 1), 1.0); }},
        {"equalize one level", [](uint8_t* p, int32_t w) { EqualizeBrightness(RgbaView(p, w, 1), 0, 0); }},
        {"equalize channels one level", [](uint8_t* p, int32_t w) { EqualizeChannels(RgbaView(p, w, 1), 77, 77); }},
        {"stretch full range", [](uint8_t* p, int32_t w) { StretchChannels(RgbaView(p, w, 1), 0, 0); }},
        {"lightness full range", [](uint8_t* p, int32_t w) { StretchLightnessHsl(RgbaView(p, w, 1), 0, 0); }},
        {"balance zeros",
         [](uint8_t* p, int32_t w) {
             const int32_t z[3] = {0, 0, 0};
             ColourBalance(RgbaView(p, w, 1), z, z, z, 0);
         }},
        {"saturation x1", [](uint8_t* p, int32_t w) { ScaleSaturation(RgbaView(p, w, 1), 1.0); }},
        {"hue 0", [](uint8_t* p, int32_t w) { RotateHue(RgbaView(p, w, 1), 0); }},
        {"hue 360", [](uint8_t* p, int32_t w) { RotateHue(RgbaView(p, w, 1), -360); }},
    };
    for (const auto& [name, op] : cases) {
        // Each case starts from its own copy of the cube, as every op works in place.
        Picture p = original;
        op(p.data(), Width(p));
        EXPECT_EQ(p, original) << name;
    }
}

TEST(ToneOpsTest, BrightnessContrastAndGammaMoveTheRightWay) {
    struct Case {
        const char* name;
        std::function<void(uint8_t*, int32_t)> op;
        std::function<bool(int32_t before, int32_t after)> holds;
    };
    // Each case runs on the 256-grey ramp and states, for every level, what red must become;
    // brightness 0.3 is 0.3 × 255 = 76.5, expected as +77 and clamped at 255.
    const Case cases[] = {
        {"brighter", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 0.3, 0); },
         [](int32_t b, int32_t a) { return a == std::min(255, b + 77); }},
        {"full brightness is white", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 1, 0); },
         [](int32_t, int32_t a) { return a == 255; }},
        {"no contrast is grey", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 0, -1); },
         [](int32_t, int32_t a) { return a == 128; }},
        {"full contrast is a threshold", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 0, 1); },
         [](int32_t b, int32_t a) { return a == (b >= 128 ? 255 : 0); }},
        {"more contrast spreads from mid grey", [](uint8_t* p, int32_t w) { BrightnessContrast(RgbaView(p, w, 1), 0, 0.4); },
         [](int32_t b, int32_t a) { return b < 128 ? a <= b : a >= b; }},
        {"gamma 2 lightens", [](uint8_t* p, int32_t w) { AdjustGamma(RgbaView(p, w, 1), 2.0); },
         [](int32_t b, int32_t a) { return (b == 0 || b == 255) ? a == b : a >= b && (b > 200 || a > b); }},
        {"gamma 0 darkens", [](uint8_t* p, int32_t w) { AdjustGamma(RgbaView(p, w, 1), 0.0); },
         [](int32_t b, int32_t a) { return b == 255 ? a == 255 : a <= b && (b > 200 || a == 0); }},
    };
    // For gamma 2 the ends are fixed, levels above 200 may stay put after rounding and lower ones
    // must rise; for gamma 0 every level up to 200 must reach 0 and only 255 stays.
    for (const Case& c : cases) {
        Picture p = GreyRamp();
        c.op(p.data(), 256);
        for (int32_t v = 0; v < 256; ++v) {
            // Only red is checked since the ramp is grey, and alpha must stay 255.
            ASSERT_TRUE(c.holds(v, p[size_t(v) * 4])) << c.name << ": " << v << " -> " << int(p[size_t(v) * 4]);
            ASSERT_EQ(p[size_t(v) * 4 + 3], 255);
        }
    }
}

TEST(ToneOpsTest, EqualizeSpreadsTheBandAndKeepsLevelsOutsideIt) {
    // Half the pixels at 100, half at 110, one at 20 and one at 240 (outside the band).
    Picture p;
    // Red alone is set here; the loop below copies it into green and blue so the hundred pixels
    // are greys.
    for (int32_t i = 0; i < 100; ++i) p.insert(p.end(), {uint8_t(i < 50 ? 100 : 110), 0, 0, 255});
    // Two more pixels, 20 and 240, both outside the band 50 to 200.
    p.insert(p.end(), {20, 20, 20, 255, 240, 240, 240, 255});
    for (size_t i = 0; i < 100; ++i) p[i * 4 + 1] = p[i * 4 + 2] = p[i * 4];  // greys
    const Picture original = p;
    EqualizeBrightness(RgbaView(p.data(), Width(p), 1), 50, 200);
    EXPECT_EQ(p[0], 50);        // the first populated level goes to the band's bottom
    EXPECT_EQ(p[99 * 4], 200);  // the last to its top
    // Levels outside the band are kept as they were.
    EXPECT_EQ(p[100 * 4], 20);
    EXPECT_EQ(p[101 * 4], 240);
    // The same with the bounds given the other way round.
    Picture q = original;
    // Bounds given high first must give exactly the same picture.
    EqualizeBrightness(RgbaView(q.data(), Width(q), 1), 200, 50);
    EXPECT_EQ(q, p);
}

TEST(ToneOpsTest, StretchClipsPercentagesAndSpreadsTheRest) {
    // Greys 50..149, one pixel each.
    Picture p;
    // One pixel for each grey 50 to 149, with alpha 9 so that keeping alpha shows.
    for (int32_t v = 50; v < 150; ++v) p.insert(p.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 9});
    Picture full = p;
    // With no clipping, the darkest pixel, 50, goes to 0 and the lightest, 149, to 255.
    StretchBrightness(RgbaView(full.data(), Width(full), 1), 0, 0);
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(full[99 * 4], 255);
    EXPECT_EQ(full[3], 9);
    Picture clipped = p;
    StretchBrightness(RgbaView(clipped.data(), Width(clipped), 1), 10, 20);  // 10 darkest and 20 lightest pixels
    // Pixels 0 to 9 are clipped and pixel 10, the darkest left, maps to 0, so 11 pixels end at 0;
    // pixels 80 to 99 are clipped and 79 maps to 255, so 21 end at 255.
    for (size_t i = 0; i < 100; ++i) {
        if (i <= 10) {
            EXPECT_EQ(clipped[i * 4], 0) << i;
        }
        if (i >= 79) {
            EXPECT_EQ(clipped[i * 4], 255) << i;
        }
    }
    // The middle pixel must lie strictly between the two ends.
    EXPECT_GT(clipped[50 * 4], 0);
    EXPECT_LT(clipped[50 * 4], 255);
    // Per channel: a red ramp beside constant green is stretched alone.
    Picture channels = p;
    // Green is 7 everywhere, a channel of one level, which the per-channel stretch must leave at
    // 7.
    for (size_t i = 0; i < 100; ++i) channels[i * 4 + 1] = 7;
    StretchChannels(RgbaView(channels.data(), Width(channels), 1), 0, 0);
    EXPECT_EQ(channels[0], 0);
    EXPECT_EQ(channels[99 * 4], 255);
    EXPECT_EQ(channels[5 * 4 + 1], 7);
    // Lightness: hue and saturation stay, lightness spreads.
    Picture hsl;
    // Seven reds (v, v/2, v/2) for v = 60 to 180 in steps of 20, all of hue 0 but of different
    // lightness.
    for (int32_t v = 60; v <= 180; v += 20) hsl.insert(hsl.end(), {uint8_t(v), uint8_t(v / 2), uint8_t(v / 2), 255});
    StretchLightnessHsl(RgbaView(hsl.data(), Width(hsl), 1), 0, 0);
    EXPECT_EQ(LumaOf(hsl[0], hsl[1], hsl[2]), 0);
    EXPECT_GE(hsl[hsl.size() - 4], 254);  // white, but for the truncation
    // Bytes 12 to 14 are pixel 3, the one that started at v = 120.
    const HSL mid = RGBToHSL(hsl[12], hsl[13], hsl[14]);
    EXPECT_NEAR(mid.h, 0, 1.5);
}

// The buffer adjustments' own rules.
TEST(ToneOpsTest, HslAndHsvAdjustmentsFollowTheConversions) {
    // 4000 random pixels viewed as one row.
    const Picture original = RandomPicture(4000, 99);
    const int32_t w = Width(original);
    // All shifts 0: each pixel exactly as its conversion there and back gives it, alpha kept.
    Picture hsl = original, hsv = original;
    AdjustHsl(RgbaView(hsl.data(), w, 1), 0, 0, 0);
    AdjustHsv(RgbaView(hsv.data(), w, 1), 0, 0, 0);
    // With zero shifts each pixel must equal its own HSL or HSV round trip exactly, and stay
    // within 2 of the input in every channel.
    for (size_t i = 0; i < original.size(); i += 4) {
        const uint8_t r = original[i], g = original[i + 1], b = original[i + 2];
        const HSL l = RGBToHSL(r, g, b);
        ASSERT_EQ((RGB8{hsl[i], hsl[i + 1], hsl[i + 2]}), HSLToRGB(l.h, l.s, l.l)) << i;
        const HSV v = RGBToHSV(r, g, b);
        // The HSV expectation raises a negative hue to 0 before converting back.
        ASSERT_EQ((RGB8{hsv[i], hsv[i + 1], hsv[i + 2]}), HSVToRGB(std::max(v.h, 0.0), v.s, v.v)) << i;
        ASSERT_TRUE(std::abs(hsl[i] - r) <= 2 && std::abs(hsl[i + 1] - g) <= 2 && std::abs(hsl[i + 2] - b) <= 2) << i;
    }
    EXPECT_TRUE(AlphaKept(original, hsl));
    EXPECT_TRUE(AlphaKept(original, hsv));
    // A half turn twice comes back, but for the truncations.
    for (auto adjust : {AdjustHsl, AdjustHsv}) {
        Picture p = original;
        // Two shifts of 180 make a whole turn; each byte may drift by up to 4 through the repeated
        // conversions.
        adjust(RgbaView(p.data(), w, 1), 180, 0, 0);
        adjust(RgbaView(p.data(), w, 1), 180, 0, 0);
        for (size_t i = 0; i < p.size(); ++i) ASSERT_LE(std::abs(p[i] - original[i]), 4) << i;
    }
    // Saturation -100 greys every pixel, in both.
    for (auto adjust : {AdjustHsl, AdjustHsv}) {
        Picture p = original;
        // With saturation -100 the hue and lightness shifts do not matter: R, G and B must come
        // out equal.
        adjust(RgbaView(p.data(), w, 1), 45, -100, 10);
        for (size_t i = 0; i < p.size(); i += 4) ASSERT_TRUE(p[i] == p[i + 1] && p[i] == p[i + 2]) << i;
    }
    // Saturation +100 leaves the greys grey in HSV.
    Picture greys = GreyRamp();
    AdjustHsv(RgbaView(greys.data(), 256, 1), 90, 100, 0);
    for (size_t i = 0; i < greys.size(); i += 4) {
        ASSERT_TRUE(greys[i] == greys[i + 1] && greys[i] == greys[i + 2]) << i;
        // i / 4 is the grey level the pixel started at, and it may move by 1.
        ASSERT_LE(std::abs(greys[i] - int32_t(i / 4)), 1) << i;
    }
    // Lightness +100 is white, value -100 black; a hue shift of several turns stays bounded.
    Picture p = original;
    AdjustHsl(RgbaView(p.data(), w, 1), 0, 0, 100);
    // The AND of three bytes is no greater than any of them, so this asserts each channel is 254
    // or 255.
    for (size_t i = 0; i < p.size(); i += 4) ASSERT_GE(p[i] & p[i + 1] & p[i + 2], 254);  // 1 - s + s truncates
    p = original;
    AdjustHsv(RgbaView(p.data(), w, 1), 0, 0, -100);
    // An OR of zero means all three channels are 0.
    for (size_t i = 0; i < p.size(); i += 4) ASSERT_EQ(p[i] | p[i + 1] | p[i + 2], 0);
    Picture turns = original, once = original;
    // Three whole turns plus 30 must give exactly what 30 gives.
    AdjustHsl(RgbaView(turns.data(), w, 1), 3 * 360 + 30, 0, 0);
    AdjustHsl(RgbaView(once.data(), w, 1), 30, 0, 0);
    EXPECT_EQ(turns, once);
    // Extreme values for all three shifts only have to return; nothing is checked afterwards.
    AdjustHsv(RgbaView(turns.data(), w, 1), INT32_MIN, INT32_MAX, INT32_MIN);
}

TEST(ToneOpsTest, ColourBalanceTintsWithoutChangingBrightness) {
    Picture p = GreyRamp();
    const int32_t redShadows[3] = {50, 0, 0}, none[3] = {0, 0, 0}, blueHighlights[3] = {0, 0, 50};
    // Red is added in the shadows and blue in the highlights, with the midtones untouched.
    ColourBalance(RgbaView(p.data(), 256, 1), redShadows, none, blueHighlights, 0);
    for (size_t v = 20; v < 256; ++v) EXPECT_NEAR(Luma(p, v), int32_t(v), 1) << v;  // below, black clips
    EXPECT_GT(p[40 * 4], p[40 * 4 + 2]);                                            // dark greys lean red
    EXPECT_GT(p[220 * 4 + 2], p[220 * 4]);                                          // light ones blue
    Picture lighter = GreyRamp();
    // The last argument shifts brightness: +50 lifts black to 127 and keeps white at 255, and -50
    // takes 200 to 100.
    ColourBalance(RgbaView(lighter.data(), 256, 1), none, none, none, 50);
    EXPECT_EQ(lighter[0], 127);
    EXPECT_EQ(lighter[255 * 4], 255);
    Picture darker = GreyRamp();
    ColourBalance(RgbaView(darker.data(), 256, 1), none, none, none, -50);
    EXPECT_EQ(darker[200 * 4], 100);
}

TEST(ToneOpsTest, DuotoneRampsFromBlackThroughTheColourToWhite) {
    const RGB8 colour{100, 40, 10};
    // The grey level whose luma matches the colour, where the duotone ramp must pass through the
    // colour itself.
    const uint8_t at = LumaOf(100, 40, 10);
    Picture p = GreyRamp();
    Duotone(RgbaView(p.data(), 256, 1), colour);
    EXPECT_EQ((RGB8{p[0], p[1], p[2]}), (RGB8{0, 0, 0}));
    EXPECT_EQ((RGB8{p[at * 4], p[at * 4 + 1], p[at * 4 + 2]}), colour);
    // Bytes 1020 to 1022 are pixel 255, the white end.
    EXPECT_EQ((RGB8{p[1020], p[1021], p[1022]}), (RGB8{255, 255, 255}));
    // No channel may fall as the grey rises.
    for (size_t v = 1; v < 256; ++v)
        for (size_t k = 0; k < 3; ++k) ASSERT_GE(p[v * 4 + k], p[(v - 1) * 4 + k]) << v;
    // A black colour: straight from black to white.
    Picture q = GreyRamp();
    // Black has luma 0, so the ramp runs straight from black to white and comes back unchanged.
    Duotone(RgbaView(q.data(), 256, 1), RGB8{0, 0, 0});
    EXPECT_EQ(q, GreyRamp());
}

TEST(ToneOpsTest, SaturationScalesAboutLuma) {
    struct Case {
        double factor;
        RGB8 expected;
    };
    // (129, 128, 128) has luma 128: red is 1 above it.
    for (const Case& c :
         {Case{0, {128, 128, 128}}, Case{10, {138, 128, 128}}, Case{-10, {118, 128, 128}}, Case{-1, {127, 128, 128}}}) {
        Picture p = {129, 128, 128, 5};
        // Each factor scales red's distance of 1 from the luma: 128 + factor gives 128, 138 and
        // 118, and -1 reflects red to 127; green and blue sit on the luma and stay.
        ScaleSaturation(RgbaView(p.data(), 1, 1), c.factor);
        EXPECT_EQ((RGB8{p[0], p[1], p[2]}), c.expected) << c.factor;
        // Alpha 5 must be kept.
        EXPECT_EQ(p[3], 5);
    }
    Picture vivid = {200, 100, 50, 255};
    // Factor 10 pushes every channel far from the luma, and the results clamp to 255 and 0.
    ScaleSaturation(RgbaView(vivid.data(), 1, 1), 10);
    EXPECT_EQ((RGB8{vivid[0], vivid[1], vivid[2]}), (RGB8{255, 0, 0}));
}

TEST(ToneOpsTest, HueRotationTurnsColoursAndKeepsGreys) {
    // A reddish pixel, a greenish one, and a grey with alpha 7.
    Picture p = {160, 100, 100, 255, 100, 160, 100, 255, 90, 90, 90, 7};
    const Picture before = p;
    RotateHue(RgbaView(p.data(), 3, 1), 120);
    EXPECT_GT(p[1], p[2]);  // red turns towards green
    EXPECT_GT(p[6], p[4]);  // green towards blue
    EXPECT_GT(p[1], p[0]);
    EXPECT_GT(p[6], p[5]);
    // Hue rotation keeps each pixel's luma within 1.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(Luma(p, i), Luma(before, i), 1) << i;
    // The grey has no hue and stays within 1 of 90.
    EXPECT_NEAR(p[8], 90, 1);
    EXPECT_NEAR(p[9], 90, 1);
    EXPECT_EQ(p[11], 7);
    // 120 plus 240 is a full turn; every byte comes back within 2.
    RotateHue(RgbaView(p.data(), 3, 1), 240);  // a whole turn in all
    for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], before[i], 2) << i;
}

TEST(ToneOpsTest, ThresholdPosterizeAndGrey) {
    Picture p = GreyRamp();
    // The band is given high first; levels 100 to 200 inclusive become 255 and the rest 0.
    ThresholdBand(RgbaView(p.data(), 256, 1), 200, 100);
    for (size_t v = 0; v < 256; ++v) ASSERT_EQ(p[v * 4 + 1], v >= 100 && v <= 200 ? 255 : 0) << v;

    std::vector<uint8_t> rgb(256 * 3);
    // Byte i holds i / 3, so each pixel is a grey at its own level.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i / 3);
    PosterizeRgB24(RgbView(rgb.data(), 256, 1), 4);
    // Four levels spread over 0 to 255 in steps of 255 / 3 = 85, with their order kept.
    EXPECT_EQ(std::set<uint8_t>(rgb.begin(), rgb.end()), (std::set<uint8_t>{0, 85, 170, 255}));
    EXPECT_TRUE(std::is_sorted(rgb.begin(), rgb.end()));

    // The first pixel is white with alpha 0 and must still give grey 255, so alpha plays no part;
    // the RGB24 pixels are the same three colours without alpha.
    const uint8_t rgba[] = {255, 255, 255, 0, 255, 0, 0, 255, 0, 0, 255, 255};
    const uint8_t rgb3[] = {255, 255, 255, 255, 0, 0, 0, 0, 255};
    uint8_t grey4[3], grey3[3];
    ToGreyPlane(ChannelView<const uint8_t>::packed(rgba, 3, 1, 4), GreyView(grey4, 3, 1));
    ToGreyPlane(ChannelView<const uint8_t>::packed(rgb3, 3, 1, 3), GreyView(grey3, 3, 1));
    for (const uint8_t* g : {grey4, grey3}) {
        EXPECT_EQ(g[0], 255);
        EXPECT_EQ(g[1], 76);  // 0.299 x 255
        EXPECT_EQ(g[2], 29);  // 0.114 x 255
    }
}

TEST(ToneOpsTest, WatercolourThinsColoursAndPoolsAtEdges) {
    // Left half dark red, right half mid blue.
    const int32_t w = 32, h = 8;
    std::vector<uint8_t> src(size_t(w) * h * 3);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = &src[(size_t(y) * w + x) * 3];
            // Left half (120, 20, 20), right half (30, 20, 160).
            px[0] = x < w / 2 ? 120 : 30, px[1] = 20, px[2] = x < w / 2 ? 20 : 160;
        }
    std::vector<uint8_t> copy(src.size()), wash(src.size()), rims(src.size());
    // Strength 0 and no rims must copy the source unchanged.
    ASSERT_TRUE(WatercolourTintRgB24(RgbView(src.data(), w, h), RgbView(copy.data(), w, h), 0, 0));
    EXPECT_EQ(copy, src);
    // Strength 1 must raise every byte of every pixel.
    ASSERT_TRUE(WatercolourTintRgB24(RgbView(src.data(), w, h), RgbView(wash.data(), w, h), 1, 0));
    for (size_t i = 0; i < src.size(); ++i) ASSERT_GT(wash[i], src[i]) << i;  // lighter, paler
    ASSERT_TRUE(WatercolourTintRgB24(RgbView(src.data(), w, h), RgbView(rims.data(), w, h), 1, 2));
    // edge is row 4 at x = 16, the first column of the right half; inside is row 4 at x = 2, far
    // from the boundary.
    const size_t edge = (size_t(4) * w + w / 2) * 3, inside = (size_t(4) * w + 2) * 3;
    EXPECT_LT(rims[edge], wash[edge]);      // darker where the colours meet
    EXPECT_EQ(rims[inside], wash[inside]);  // flat areas untouched
    // A null source must be refused.
    EXPECT_FALSE(WatercolourTintRgB24(RgbView(static_cast<const uint8_t*>(nullptr), w, h), RgbView(rims.data(), w, h), 1, 3));
}

TEST(ToneOpsTest, DeinterlaceRebuildsOneField) {
    // Four rows of one pixel: 10, 77, 90, 200.
    const Picture rows = {10, 10, 10, 10, 77, 77, 77, 77, 90, 90, 90, 90, 200, 200, 200, 200};
    Picture even = rows, odd = rows;
    // true keeps rows 0 and 2: row 1 becomes (10 + 90) / 2 = 50, and row 3, with no row below,
    // copies 90.
    Deinterlace(RgbaView(even.data(), 1, 4), true);
    EXPECT_EQ(even, (Picture{10, 10, 10, 10, 50, 50, 50, 50, 90, 90, 90, 90, 90, 90, 90, 90}));
    // false keeps rows 1 and 3: row 0, with no row above, copies 77, and row 2 becomes (77 + 200)
    // / 2 = 138.5, expected as 139.
    Deinterlace(RgbaView(odd.data(), 1, 4), false);
    EXPECT_EQ(odd, (Picture{77, 77, 77, 77, 77, 77, 77, 77, 139, 139, 139, 139, 200, 200, 200, 200}));
}

}  // namespace
}  // namespace calv
