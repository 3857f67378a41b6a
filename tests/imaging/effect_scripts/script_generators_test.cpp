/*
 * Checks the numbered generator effects, run through ScriptRun on packed four-byte pictures. A
 * table records, for each generator, the slots for its style, ink colour and count, whether it
 * takes a seed, and a setting that draws a moderate amount. RunNumbered applies a setting, then
 * the style, ink and seed, and returns the drawn copy. The tests check that styles change colour
 * but not coverage, that drawing over half-transparent pixels only adds, that seeds decide the
 * output, that a zero count draws nothing, the style arithmetic, pattern kinds and turns, where
 * trees and rays land, and that any slot value finishes quickly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/sample_picture.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {
namespace {

constexpr int32_t kW = 96, kH = 64;
// Slot 3 carries the seed. 12 and 15 are style values, not slots: the style table test shows 12
// lays the colour as it is and 15 inverts the picture.
constexpr int32_t kSeedSlot = 3, kNormal = 12, kInvert = 15;
constexpr uint8_t kInk[3] = {200, 80, 40};

// Each generator with the slots that say where its style and colour go, and a setting that
// draws a fair amount on a 96 x 64 picture.
struct Generator {
    int32_t number;
    const char* name;
    int32_t styleSlot, inkSlot;  // inkSlot -1: draws in white
    int32_t countSlot;           // -1: fills the whole picture
    bool seeded;
    void (*setting)(ScriptRun&);
};

// Order matters: kGenerators[13] is taken to be trees further down.
const Generator kGenerators[] = {
    {1, "lines", 14, 8, 4, true,
     [](ScriptRun& r) { r.set(4, 40), r.set(5, 30), r.set(6, 45), r.set(7, 3), r.set(17, 50), r.set(18, 50); }},
    {2, "circles", 14, 8, 4, true, [](ScriptRun& r) { r.set(4, 20), r.set(5, 20), r.set(7, 2); }},
    {3, "rectangles", 14, 8, 4, true, [](ScriptRun& r) { r.set(4, 20), r.set(5, 20), r.set(6, 12), r.set(7, 2); }},
    {4, "splines", 15, 9, 4, true, [](ScriptRun& r) { r.set(4, 10), r.set(5, 30), r.set(7, 40), r.set(8, 3); }},
    {5, "plasma", 11, 5, -1, true, [](ScriptRun& r) { r.set(4, 250); }},
    {11, "perlin noise", 12, 6, -1, true, [](ScriptRun& r) { r.set(4, 51), r.set(5, 51); }},
    {20, "blobs", 13, 7, 4, true, [](ScriptRun& r) { r.set(4, 10), r.set(5, 24); }},
    {21, "noise", 13, 7, -1, true, [](ScriptRun& r) { r.set(4, 4), r.set(5, 4), r.set(6, 50); }},
    {24, "sine plasma", 13, 7, -1, false, [](ScriptRun& r) { r.set(3, 3), r.set(4, 2), r.set(5, 30), r.set(6, 60); }},
    {37, "worms", 14, 8, 4, true, [](ScriptRun& r) { r.set(4, 8), r.set(5, 60), r.set(6, 300), r.set(7, 4); }},
    {42, "pattern", 10, -1, -1, false, [](ScriptRun& r) { r.set(3, 6), r.set(4, 6), r.set(5, 2), r.set(6, 2); }},
    {43, "points", 12, 6, 4, true, [](ScriptRun& r) { r.set(4, 200), r.set(5, 3); }},
    {55, "fractal plasma", 10, 4, -1, true, [](ScriptRun&) {}},
    {58, "trees", 15, 9, 4, true,
     [](ScriptRun& r) { r.set(4, 5), r.set(5, 15), r.set(6, 5), r.set(8, 3), r.set(19, 40); }},
    {59, "fibers", 16, 8, 4, true,
     [](ScriptRun& r) { r.set(4, 50), r.set(5, 40), r.set(6, 4), r.set(7, 2), r.set(12, 50), r.set(11, 20); }},
};

// These are the generators that lay a field over the whole picture. Pattern, 42, also has no count
// slot but is checked as a shape generator.
bool Fills(const Generator& g) {
    return g.number == 5 || g.number == 11 || g.number == 21 || g.number == 24 || g.number == 55;
}

// The picture is passed by value and the drawn copy is returned. Style, ink and seed are set after
// the table's setting, so they win over it. The ink fills three slots in a row from inkSlot, red
// then green then blue. Failures are non-fatal EXPECTs, so a picture is still returned.
std::vector<uint8_t> RunNumbered(const Generator& g, std::vector<uint8_t> picture, int32_t style, int32_t seed = 77,
                         int32_t width = kW, int32_t height = kH) {
    ScriptRun r;
    EXPECT_TRUE(r.add(g.number));
    g.setting(r);
    r.set(g.styleSlot, style);
    if (g.inkSlot >= 0)
        for (int k = 0; k < 3; ++k) r.set(g.inkSlot + k, kInk[k]);
    if (g.seeded) r.set(kSeedSlot, seed);
    EXPECT_TRUE(r.execute(BytePicture::packed(picture.data(), width, height, 4))) << g.name;
    return picture;
}

// The sample picture's colours with every alpha 0: a pixel's alpha after a run is then the
// coverage drawn on it, and a covered pixel shows the drawn colour as its style made it.
std::vector<uint8_t> TransparentSample() {
    std::vector<uint8_t> p = sample::SamplePicture(kW, kH);
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 0;
    return p;
}

// Each generator runs twice, under the normal and the inverting style. Coverage must match. An
// uncovered pixel keeps its colour. A covered, inverted pixel is 255 minus the original. A shape
// lays the ink exactly, and a field lays the ink scaled.
TEST(ScriptGeneratorsTest, EachDrawsItsColourUnderItsStyleAndLeavesTheRestAlone) {
    const std::vector<uint8_t> before = TransparentSample();
    for (const Generator& g : kGenerators) {
        SCOPED_TRACE(g.name);
        // A generator without an ink slot draws in white.
        const uint8_t ink[3] = {g.inkSlot < 0 ? uint8_t(255) : kInk[0], g.inkSlot < 0 ? uint8_t(255) : kInk[1],
                                g.inkSlot < 0 ? uint8_t(255) : kInk[2]};
        const std::vector<uint8_t> normal = RunNumbered(g, before, kNormal), inverted = RunNumbered(g, before, kInvert);
        int drawn = 0, lowest = 255, highest = 0;
        for (size_t i = 0; i < before.size(); i += 4) {
            const uint8_t* p = &before[i];
            const uint8_t* n = &normal[i];
            const uint8_t* v = &inverted[i];
            ASSERT_EQ(n[3], v[3]) << "the style changes colour, not coverage, at " << i / 4;
            if (n[3] == 0) {
                ASSERT_TRUE(std::equal(n, n + 3, p)) << "a pixel not drawn changed at " << i / 4;
                continue;
            }
            ++drawn;
            for (int k = 0; k < 3; ++k) ASSERT_EQ(v[k], 255 - p[k]) << "inverted at " << i / 4;
            if (!Fills(g)) {
                for (int k = 0; k < 3; ++k) ASSERT_EQ(n[k], ink[k]) << "the colour at " << i / 4;
                continue;
            }
            // A fill lays the colour scaled by its field: the channels keep the colour's ratios.
            ASSERT_EQ(n[3], 255);
            // With ink 200/80/40, green must be 0.4 of red and blue 0.2 of red, within 1.5.
            ASSERT_NEAR(n[1], n[0] * ink[1] / double(ink[0]), 1.5) << i / 4;
            ASSERT_NEAR(n[2], n[0] * ink[2] / double(ink[0]), 1.5) << i / 4;
            lowest = std::min<int>(lowest, n[0]), highest = std::max<int>(highest, n[0]);
        }
        if (Fills(g)) {
            EXPECT_EQ(drawn, kW * kH) << "a fill covers the whole picture";
            EXPECT_GT(highest - lowest, 100) << "the field should be visible";
        } else {
            // At least 2 percent of pixels, 122 of 6144, must be drawn, but not all of them.
            EXPECT_GT(drawn, kW * kH / 50) << "too little drawn to see";
            EXPECT_LT(drawn, kW * kH) << "a shape generator covered everything at a modest setting";
        }
    }
}

// Over a half-transparent picture a drawn pixel gains alpha and moves towards the colour.
TEST(ScriptGeneratorsTest, DrawingLaysTheColourOverThePicture) {
    // Every alpha starts at 100. A pixel still at 100 afterwards was not drawn and must keep its
    // colour. A drawn pixel must lie between its old colour and the ink, within 1.
    std::vector<uint8_t> before = sample::SamplePicture(kW, kH);
    for (size_t i = 3; i < before.size(); i += 4) before[i] = 100;
    for (const Generator& g : kGenerators) {
        if (Fills(g)) continue;
        SCOPED_TRACE(g.name);
        const uint8_t ink[3] = {g.inkSlot < 0 ? uint8_t(255) : kInk[0], g.inkSlot < 0 ? uint8_t(255) : kInk[1],
                                g.inkSlot < 0 ? uint8_t(255) : kInk[2]};
        const std::vector<uint8_t> after = RunNumbered(g, before, kNormal);
        int opaque = 0;
        for (size_t i = 0; i < before.size(); i += 4) {
            ASSERT_GE(after[i + 3], 100) << i / 4;
            if (after[i + 3] == 100) {
                ASSERT_TRUE(std::equal(&after[i], &after[i] + 3, &before[i])) << i / 4;
                continue;
            }
            opaque += after[i + 3] == 255;
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(after[i + k] + 1, std::min(before[i + k], ink[k])) << i / 4;
                ASSERT_LE(after[i + k], std::max(before[i + k], ink[k]) + 1) << i / 4;
            }
        }
        EXPECT_GT(opaque, 0) << "fully covered pixels become opaque";
    }
}

// Only seeded generators are checked. The same seed must repeat the picture and seed 6 must change
// it.
TEST(ScriptGeneratorsTest, TheSeedDecidesThePicture) {
    const std::vector<uint8_t> before = sample::SamplePicture(kW, kH);
    for (const Generator& g : kGenerators) {
        if (!g.seeded) continue;
        SCOPED_TRACE(g.name);
        EXPECT_EQ(RunNumbered(g, before, kNormal, 5), RunNumbered(g, before, kNormal, 5));
        EXPECT_NE(RunNumbered(g, before, kNormal, 5), RunNumbered(g, before, kNormal, 6));
    }
}

TEST(ScriptGeneratorsTest, ACountOfNoneDrawsNothing) {
    const std::vector<uint8_t> before = sample::SamplePicture(kW, kH);
    for (const Generator& g : kGenerators) {
        if (g.countSlot < 0) continue;
        SCOPED_TRACE(g.name);
        ScriptRun r;
        ASSERT_TRUE(r.add(g.number));
        g.setting(r);
        // The count is set after the setting so that zero overrides it. The opaque sample must
        // then come back unchanged.
        r.set(g.countSlot, 0);
        std::vector<uint8_t> picture = before;
        EXPECT_TRUE(r.execute(BytePicture::packed(picture.data(), kW, kH, 4)));
        EXPECT_EQ(picture, before);
    }
}

// The style table on a grey ramp (picture value p = x), drawn colour c = 100 everywhere:
// sine plasma without waves or phase lays a field of one half, and ink 200 at one half is 100.
TEST(ScriptGeneratorsTest, StylesCombineTheColourWithThePicture) {
    struct Case {
        int32_t style;
        int (*expected)(int p, int c);
    } const cases[] = {
        {0, [](int p, int c) { return std::min(255, p + c); }},               // add
        {1, [](int p, int c) { return std::max(0, p - c); }},                 // subtract
        {2, [](int p, int c) { return p * c / 255; }},                        // multiply
        {3, [](int p, int c) { return 255 - (255 - p) * (255 - c) / 255; }},  // screen
        {4, [](int p, int c) { return std::abs(p - c); }},                    // difference
        {5, [](int p, int c) { return std::max(p, c); }},                     // lighten
        {6, [](int p, int c) { return std::min(p, c); }},                     // darken
        {12, [](int, int c) { return c; }},                                   // normal
        {13, [](int p, int c) { return (p + c) / 2; }},                       // average
        {15, [](int p, int) { return 255 - p; }},                             // invert
        {-1, [](int, int c) { return c; }},                                   // outside the table: normal
        {18, [](int, int c) { return c; }},
        {INT_MIN, [](int, int c) { return c; }},
    };
    // Each row is a ramp with grey value x at column x, fully opaque, and two rows are drawn. Only
    // the red channel is compared, within 1, at every column.
    constexpr int32_t w = 256, h = 2;
    std::vector<uint8_t> ramp(size_t(w) * h * 4);
    for (int32_t i = 0; i < w * h; ++i)
        for (int k = 0; k < 4; ++k) ramp[size_t(i) * 4 + size_t(k)] = uint8_t(k == 3 ? 255 : i % w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ScriptRun r;
        ASSERT_TRUE(r.add(24));
        // Slot 13 is the sine plasma's style slot. Ink 200 at every channel, at the field's one
        // half, gives the colour 100 of the table.
        r.set(7, 200), r.set(8, 200), r.set(9, 200), r.set(13, c.style);
        std::vector<uint8_t> picture = ramp;
        ASSERT_TRUE(r.execute(BytePicture::packed(picture.data(), w, h, 4)));
        for (int32_t x = 0; x < w; ++x) ASSERT_NEAR(picture[size_t(x) * 4], c.expected(x, 100), 1) << "p " << x;
    }
}

TEST(ScriptGeneratorsTest, PatternKindsAndTurns) {
    // Slots 3 to 5 stay fixed while slot 6 picks the kind and slot 12 the turn. The picture starts
    // all zero and only alpha is compared. The results of add and execute are not checked here.
    auto pattern = [](int32_t kind, int32_t rotation) {
        ScriptRun r;
        r.add(42);
        r.set(3, 5), r.set(4, 7), r.set(5, 2), r.set(6, kind), r.set(12, rotation);
        std::vector<uint8_t> picture(size_t(kW) * kH * 4, 0);
        r.execute(BytePicture::packed(picture.data(), kW, kH, 4));
        return picture;
    };
    // Stripes run along rows unturned and along columns turned a quarter (50 = 90 degrees).
    const std::vector<uint8_t> rows = pattern(0, 0), columns = pattern(0, 50);
    bool rowsVary = false, columnsVary = false;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            const size_t i = (size_t(y) * kW + size_t(x)) * 4;
            // Unturned, every pixel must match the first pixel of its row; turned, every pixel
            // must match the top pixel of its column. Both must still vary somewhere, so they are
            // not flat.
            ASSERT_EQ(rows[i + 3], rows[size_t(y) * kW * 4 + 3]) << x << "," << y;
            ASSERT_EQ(columns[i + 3], columns[size_t(x) * 4 + 3]) << x << "," << y;
            rowsVary |= rows[i + 3] != rows[3];
            columnsVary |= columns[i + 3] != columns[3];
        }
    EXPECT_TRUE(rowsVary && columnsVary);
    // Kinds outside the list are the nearest kind; the kinds differ from one another.
    EXPECT_EQ(pattern(-7, 10), pattern(0, 10));
    EXPECT_EQ(pattern(1000, 10), pattern(8, 10));
    for (int32_t kind = 1; kind <= 8; ++kind) EXPECT_NE(pattern(kind, 10), pattern(kind - 1, 10)) << kind;
}

TEST(ScriptGeneratorsTest, TreesGrowFromTheBottomAndRaysLeaveTheCentre) {
    const std::vector<uint8_t> before = TransparentSample();
    const Generator& trees = kGenerators[13];
    ASSERT_EQ(trees.number, 58);
    const std::vector<uint8_t> forest = RunNumbered(trees, before, kNormal);
    int bottom = 0, top = 0;
    for (int32_t x = 0; x < kW; ++x) {
        // Counts covered pixels in the bottom row and in the top row. Trees must reach the bottom
        // but not the top.
        bottom += forest[(size_t(kH - 1) * kW + size_t(x)) * 4 + 3] != 0;
        top += forest[size_t(x) * 4 + 3] != 0;
    }
    EXPECT_GT(bottom, 0);
    EXPECT_EQ(top, 0) << "trees of trunk 15 stand about 50 pixels tall";

    ScriptRun rays;
    rays.add(1);
    rays.set(3, 9), rays.set(4, 5), rays.set(5, 20), rays.set(7, 1), rays.set(16, 1);
    std::vector<uint8_t> picture = before;
    ASSERT_TRUE(rays.execute(BytePicture::packed(picture.data(), kW, kH, 4)));
    // The centre pixel must be well covered, alpha above 100, while the corner's alpha stays 0.
    EXPECT_GT(picture[(size_t(kH / 2) * kW + size_t(kW / 2)) * 4 + 3], 100);
    EXPECT_EQ(picture[3], 0) << "rays of 20 pixels do not reach the corner";
}

// Any slot value runs in bounded time without touching memory outside the picture (the
// sanitizer build checks the latter), on ordinary and degenerate pictures.
TEST(ScriptGeneratorsTest, WildSlotsNeitherCrashNorHang) {
    // Every generator runs on every size, including a single pixel and one-pixel-thin strips. Pass
    // 0 sets every slot to the wild value. Pass 1 gives it to odd slots and 0 to even ones. Every
    // run must report success, and the whole loop must finish within 60 seconds.
    const int32_t wild[] = {INT_MIN, -1, 0, 1, 255, INT_MAX};
    const struct { int32_t w, h; } sizes[] = {{64, 48}, {1, 1}, {1, 37}, {53, 1}};
    const auto start = std::chrono::steady_clock::now();
    for (const Generator& g : kGenerators)
        for (const auto& size : sizes)
            for (const int32_t value : wild)
                for (int pass = 0; pass < 2; ++pass) {
                    ScriptRun r;
                    ASSERT_TRUE(r.add(g.number));
                    // Every slot at the value, or alternating it with 0 so switches and counts mix.
                    for (int32_t slot = kFirstScriptSlot; slot < kScriptSlotCount; ++slot)
                        r.set(slot, pass == 0 || slot % 2 ? value : 0);
                    std::vector<uint8_t> picture(size_t(size.w) * size_t(size.h) * 4, 128);
                    EXPECT_TRUE(r.execute(BytePicture::packed(picture.data(), size.w, size.h, 4)))
                        << g.name << " " << value;
                }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace calv
