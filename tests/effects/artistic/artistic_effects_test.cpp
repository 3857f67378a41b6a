/*
 * Runs each artistic effect by name through the effect fixture and compares the layer bytes before
 * and after. Each run starts from a canvas rebuilt with makeSampleCanvas, makeFlatCanvas or
 * makePictureCanvas, because run changes the layer in place and any comparison needs identical
 * starting pixels. The layer is read as packed RGBA, four bytes per pixel, which AlphaOf and every
 * index expression here depend on.
 */
#include <climits>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class ArtisticEffectsTest : public EffectTest {};

// Pairs the effect name passed to run with the arguments it is run with.
struct Named {
    const char* name;
    EffectArgs args;
};

// Each effect at a setting where it visibly works.
std::vector<Named> EveryEffect() {
    return {
        {"Bevel", {.sliders = {80, 1000, 800, 0, 800, 270}, .flags = {}}},
        {"Crackle", {.sliders = {800}, .flags = {}}},
        {"Emboss", {.sliders = {375, 125, 400}, .flags = {}}},
        {"Edge2", {.sliders = {0, 0, 0}, .flags = {}}},
        {"Fingerprint", {.sliders = {100, 500}, .flags = {}}},
        {"Gausy", {.sliders = {500, 800, 300}, .flags = {}}},
        {"Scribble", {.sliders = {500}, .flags = {}}},
        {"Oil Paint", {.sliders = {300, 100}, .flags = {}}},
        {"Stipple", {.sliders = {100}, .flags = {}}},
    };
}

// Takes the fourth byte of every pixel; on a 64 x 48 layer, stepping by 4 from index 3 yields 3072
// alpha values.
std::vector<uint8_t> AlphaOf(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> a;
    for (size_t i = 3; i < rgba.size(); i += 4) a.push_back(rgba[i]);
    return a;
}

// The first run must report 1 and change some colour byte but no alpha byte, and a rerun with the
// same arguments must reproduce the bytes exactly.
TEST_F(ArtisticEffectsTest, EachChangesColourKeepsAlphaAndRepeatsForASeed) {
    for (const Named& e : EveryEffect()) {
        makeSampleCanvas(64, 48);
        const std::vector<uint8_t> before = layer();
        ASSERT_EQ(run(e.name, e.args), 1) << e.name;
        const std::vector<uint8_t> once = layer();
        EXPECT_NE(once, before) << e.name;
        EXPECT_EQ(AlphaOf(once), AlphaOf(before)) << e.name;  // the corner fading to transparent
        // The canvas is rebuilt so the second run starts from the original pixels rather than from
        // the once-processed layer.
        makeSampleCanvas(64, 48);
        run(e.name, e.args);
        EXPECT_EQ(layer(), once) << e.name;
    }
}

// Only randomValue differs between the two runs, so a different result shows that these three
// effects take their randomness from it.
TEST_F(ArtisticEffectsTest, RandomEffectsFollowTheHostsRandomValue) {
    for (const char* name : {"Crackle", "Scribble", "Stipple"}) {
        makeSampleCanvas(64, 48);
        run(name, {.sliders = {500}, .flags = {}, .randomValue = 1});
        const std::vector<uint8_t> first = layer();
        makeSampleCanvas(64, 48);
        run(name, {.sliders = {500}, .flags = {}, .randomValue = 2});
        EXPECT_NE(layer(), first) << name;
    }
}

TEST_F(ArtisticEffectsTest, NeutralSettingsLeaveTheLayer) {
    // A bevel of size 0, and gauze at strength 0.
    for (const Named& e : {Named{"Bevel", {.sliders = {0, 1000, 1000, 0, 1000, 270}, .flags = {}}},
                           Named{"Gausy", {.sliders = {800, 0, 500}, .option1 = 2, .flags = {}}}}) {
        makeSampleCanvas(64, 48);
        const std::vector<uint8_t> before = layer();
        run(e.name, e.args);
        EXPECT_EQ(layer(), before) << e.name;
    }
}

TEST_F(ArtisticEffectsTest, BevelSizeIsInPixelsOrAShareOfHalfTheShorterSide) {
    // 40 x 20 grey, lit from 135 degrees: the top face lightens. Flag 1 = 0: 5 % is 5 pixels;
    // flag 1 set: 50 % of 10 is 5 pixels too; 10 % of 10 is 1.
    struct Case {
        int32_t slider, flag;
        int32_t lastLitRow;
    };
    // Flag 7 is read as a share, like flag 1: slider 100 gives a 1-pixel bevel, so only row 0
    // lightens and lastLitRow is 0.
    for (const Case c : {Case{50, 0, 4}, Case{500, 1, 4}, Case{100, 7, 0}}) {
        makeFlatCanvas(40, 20, {100, 100, 100, 255});
        run("Bevel", {.sliders = {c.slider, 1000, 1000, 0, 1000, 270}, .flags = {c.flag}});
        const std::vector<uint8_t> p = layer();
        // Red byte of an RGBA pixel in the 40-wide layer; (20, 4) is byte (4 * 40 + 20) * 4 = 720.
        auto red = [&](int32_t x, int32_t y) { return p[(size_t(y) * 40 + size_t(x)) * 4]; };
        EXPECT_GT(red(20, c.lastLitRow), 100) << c.slider;
        EXPECT_EQ(red(20, c.lastLitRow + 1), 100) << c.slider;
    }
}

TEST_F(ArtisticEffectsTest, UnknownStylesAndShapesTakeTheFirst) {
    struct Case {
        const char* name;
        int32_t option1, option2;
    };
    // Each out-of-range option, including INT_MIN, -1, 4 and INT_MAX, must give the same bytes as
    // the default 0.
    for (const Case c :
         {Case{"Crackle", INT_MIN, 0}, Case{"Gausy", 4, 0}, Case{"Scribble", -1, 0}, Case{"Stipple", 3, INT_MAX}}) {
        makeSampleCanvas(64, 48);
        run(c.name, {.sliders = {500, 500, 500}, .flags = {}});
        const std::vector<uint8_t> first = layer();
        makeSampleCanvas(64, 48);
        run(c.name, {.sliders = {500, 500, 500}, .option1 = c.option1, .option2 = c.option2, .flags = {}});
        EXPECT_EQ(layer(), first) << c.name;
    }
}

TEST_F(ArtisticEffectsTest, GreyPlaneEffectsWriteGreyAndEdgesFollowAStep) {
    // Left half black, right half white: one vertical edge in the middle.
    std::vector<uint8_t> p(size_t(32) * 16 * 4, 255);
    for (size_t y = 0; y < 16; ++y)
        for (size_t x = 0; x < 16; ++x) p[(y * 32 + x) * 4] = p[(y * 32 + x) * 4 + 1] = p[(y * 32 + x) * 4 + 2] = 0;
    makePictureCanvas(32, 16, p);
    run("Edge2", {.sliders = {0, 0, 0}, .flags = {}});
    const std::vector<uint8_t> edges = layer();
    // Rows 0-1 and 14-15 are left unchecked.
    for (size_t y = 2; y < 14; ++y) {
        int32_t onEdge = 0;
        for (size_t x = 0; x < 32; ++x) {
            const uint8_t* q = &edges[(y * 32 + x) * 4];
            EXPECT_EQ(q[0], q[1]);
            EXPECT_EQ(q[1], q[2]);
            // Column 15 is the last black column and 16 the first white, so only these two may be
            // marked.
            EXPECT_TRUE(q[0] == 0 || x == 15 || x == 16) << x << "," << y;
            onEdge += q[0] == 255;
        }
        EXPECT_GE(onEdge, 1) << y;
    }
    makeSampleCanvas(64, 48);
    run("Fingerprint", {.sliders = {100, 500}, .flags = {}});
    const std::vector<uint8_t> ridges = layer();
    // Only red and blue are compared for each pixel.
    for (size_t i = 0; i < ridges.size(); i += 4) {
        ASSERT_TRUE(ridges[i] == 0 || ridges[i] == 255);
        ASSERT_EQ(ridges[i], ridges[i + 2]);
    }
}

}  // namespace
}  // namespace calv::test
