// Noise and generated texture through the effect entry.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class NoiseEffectsTest : public EffectTest {};

// True when red, green and blue match in every four-byte pixel; alpha is not looked at, and an
// empty picture counts as grey.
bool AllGrey(const std::vector<uint8_t>& p) {
    for (std::size_t i = 0; i < p.size(); i += 4)
        if (p[i] != p[i + 1] || p[i] != p[i + 2]) return false;
    return true;
}

// One row of the table below: the effect's name and the arguments it is run with.
struct Random {
    const char* name;
    EffectArgs args;
};

// Every random effect at a setting where it draws.
const Random kRandom[] = {
    {"Add Gaussian Noise", {.sliders = {100}, .flags = {}}},
    {"Add Negative Exponential Noise", {.sliders = {100}, .flags = {}}},
    {"Add Rayleigh Noise", {.sliders = {100}, .flags = {}}},
    {"Add Uniform Noise", {.sliders = {100}, .flags = {1}}},
    {"Color Noise", {.sliders = {300}, .option1 = 1, .flags = {}, .red = 250, .green = 20, .blue = 200}},
    {"Hugo Noise", {.sliders = {500, 200, 500}, .flags = {}}},
    {"Perlin Noise", {.sliders = {500}, .flags = {}}},
};

// For each effect, the picture must change and alpha must stay. A repeat with equal arguments must
// give the same bytes. Changing either onSample's third argument to 2 or randomValue to 1234 must
// give different bytes.
TEST_F(NoiseEffectsTest, TheSeedAndTheRandomValueDecideTheRandomPicture) {
    for (const Random& r : kRandom) {
        SCOPED_TRACE(r.name);
        // The canvas is rebuilt each round so that every effect starts from the same sample
        // picture.
        makeSampleCanvas(64, 48);
        const std::vector<uint8_t> before = layer();
        const std::vector<uint8_t> first = onSample(r.name, r.args);
        EXPECT_NE(first, before);
        EXPECT_TRUE(sameAlpha(first, before));
        EXPECT_EQ(onSample(r.name, r.args), first);
        EXPECT_NE(onSample(r.name, r.args, 2), first);
        EffectArgs other = r.args;
        other.randomValue = 1234;
        EXPECT_NE(onSample(r.name, other), first);
    }
}

TEST_F(NoiseEffectsTest, NoAmountOrDensityLeavesThePictureAlone) {
    makeSampleCanvas(64, 48);
    const std::vector<uint8_t> before = layer();
    for (const char* name : {"Add Gaussian Noise", "Add Negative Exponential Noise", "Add Rayleigh Noise",
                             "Add Uniform Noise", "Color Noise"}) {
        // A zero amount or density must be the identity even with the first flag set and a red
        // colour given.
        EXPECT_EQ(onSample(name, {.sliders = {0}, .flags = {1}, .red = 255}), before) << name;
    }
}

TEST_F(NoiseEffectsTest, MonochromeNoiseIsGreyGrainOnAGreyPicture) {
    for (int32_t flag : {0, 1, 0x101, 2}) {
        // On flat mid grey, independent offsets per channel would pull red, green and blue apart,
        // so AllGrey tells whether the grain was monochrome.
        makeFlatCanvas(32, 32, {128, 128, 128, 255});
        run("Add Gaussian Noise", {.sliders = {50}, .flags = {flag}});
        // Any low byte but 0 turns it on.
        EXPECT_EQ(AllGrey(layer()), uint8_t(flag) != 0) << flag;
    }
}

TEST_F(NoiseEffectsTest, NoisePlanesAreGreyTextures) {
    for (const char* name : {"Hugo Noise", "Perlin Noise"}) {
        makeSampleCanvas(64, 48);
        const std::vector<uint8_t> before = layer();
        run(name, {.sliders = {500, 500, 500}, .flags = {}});
        const std::vector<uint8_t> after = layer();
        EXPECT_TRUE(AllGrey(after)) << name;
        EXPECT_TRUE(sameAlpha(after, before)) << name;
        // Reading only the red byte is enough because AllGrey has already held; a spread of more
        // than 60 levels marks a texture rather than a flat grey.
        int lo = 255, hi = 0;
        for (std::size_t i = 0; i < after.size(); i += 4)
            lo = std::min<int>(lo, after[i]), hi = std::max<int>(hi, after[i]);
        EXPECT_GT(hi - lo, 60) << name;
    }
}

TEST_F(NoiseEffectsTest, ColourNoiseCoversThePictureAtFullDensity) {
    makeSampleCanvas(40, 30);
    const std::vector<uint8_t> before = layer();
    // An unknown mode lays solid speckles.
    run("Color Noise", {.sliders = {1000}, .option1 = -7, .flags = {}, .red = 10, .green = 200, .blue = 30});
    const std::vector<uint8_t> after = layer();
    // At density 1000 every pixel becomes a speckle, so each pixel must equal the chosen colour
    // while its alpha stays as before.
    for (std::size_t i = 0; i < after.size(); i += 4) {
        ASSERT_EQ(after[i], 10);
        ASSERT_EQ(after[i + 1], 200);
        ASSERT_EQ(after[i + 2], 30);
        ASSERT_EQ(after[i + 3], before[i + 3]);
    }
}

TEST_F(NoiseEffectsTest, HalftoneShowsInkDotsInMonoAndColour) {
    for (int32_t colour : {0, 1}) {
        makeSampleCanvas(96, 72);
        const std::vector<uint8_t> before = layer();
        run("Halftone", {.sliders = {160}, .flags = {colour}});  // cells of 8
        const std::vector<uint8_t> after = layer();
        EXPECT_TRUE(sameAlpha(after, before));
        // Mono output must have equal channels everywhere, and colour output must not on this
        // sample.
        EXPECT_EQ(AllGrey(after), colour == 0);
        int solid = 0;
        for (std::size_t i = 0; i < after.size(); i += 4)
            for (int c = 0; c < 3; ++c) solid += after[i + std::size_t(c)] < 16 || after[i + std::size_t(c)] > 239;
        // At least 70 % of all colour bytes must be near ink or paper. On 96 x 72 that is 6912 x 3
        // x 7 / 10 = 14515 bytes.
        EXPECT_GT(solid, int(after.size() / 4 * 3 * 7 / 10)) << colour;
    }
}

TEST_F(NoiseEffectsTest, MosaicCellsAreOneColourAndTransparencyDoesNotDarkenThem) {
    makeSampleCanvas(64, 48);
    run("Mosaic", {.sliders = {80}, .flags = {}});  // cells of 4
    const std::vector<uint8_t> p = layer();
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // corner is the top-left pixel of the cell holding (x, y), found by integer division:
            // for (6, 5) it is (4, 4). All four bytes, alpha included, must match it.
            const std::size_t at = std::size_t(y * 64 + x) * 4, corner = std::size_t((y / 4 * 4) * 64 + x / 4 * 4) * 4;
            for (int c = 0; c < 4; ++c) ASSERT_EQ(p[at + std::size_t(c)], p[corner + std::size_t(c)]) << x << "," << y;
        }
    // Red pixels between transparent black ones: the cells stay red, at half the alpha.
    std::vector<uint8_t> checker(16 * 16 * 4, 0);
    // Every second pixel in memory is opaque red. With an even width of 16 that means each even
    // column, so every 2 x 2 cell holds two red and two transparent pixels.
    for (std::size_t i = 0; i < checker.size(); i += 8) checker[i] = 255, checker[i + 3] = 255;
    makePictureCanvas(16, 16, checker);
    run("Mosaic", {.sliders = {40}, .flags = {}});  // cells of 2
    const std::vector<uint8_t> q = layer();
    for (std::size_t i = 0; i < q.size(); i += 4) {
        ASSERT_EQ(q[i], 255);
        // Alpha averages (255 + 255 + 0 + 0) / 4 = 127.5. Red staying 255, rather than falling to
        // about 128, shows that the colour average is weighted by alpha.
        ASSERT_NEAR(q[i + 3], 128, 1);
    }
}

TEST_F(NoiseEffectsTest, TinyCanvasesAndExtremeSettingsStayInBounds) {
    const char* names[] = {"Add Gaussian Noise",
                           "Add Negative Exponential Noise",
                           "Add Rayleigh Noise",
                           "Add Uniform Noise",
                           "Color Noise",
                           "Hugo Noise",
                           "Perlin Noise",
                           "Halftone",
                           "Mosaic"};
    // Single-pixel, single-row and two-column canvases, each with every slider at its lowest and
    // at its highest end.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{2, 9}}) {
        for (int32_t slider : {0, 1000}) {
            for (const char* name : names) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
                makeSampleCanvas(w, h);
                const std::vector<uint8_t> before = layer();
                // option1 lies far outside any mode and flags -1 sets every bit; the run must
                // complete, and alpha is then checked.
                run(name, {.sliders = {slider, slider, slider}, .option1 = 1 << 30, .flags = {-1}, .red = 255});
                // The mosaic averages alpha with the colour; everything else keeps it.
                if (std::string(name) != "Mosaic") {
                    EXPECT_TRUE(sameAlpha(layer(), before));
                }
            }
        }
    }
}

}  // namespace
}  // namespace calv::test
