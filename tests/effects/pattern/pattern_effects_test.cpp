// Pattern tiles and texture scripts through the effect entry, and the tile chain's plan.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "effects/pattern/pattern_effects.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

std::string Sample(const char* file) { return std::string(CALV_SOURCE_DIR) + "/data/scripts/" + file; }

const std::string kChecks = Sample("patterns/other/checkers.script");  // 64 x 64
const std::string kBricks = Sample("patterns/material/bricks.script");
const std::string kSky = Sample("backgrounds/nature/sky.script");  // 640 x 400
const std::string kCanvasTexture = Sample("textures/material/canvas.script");
const std::string kMissing = Sample("patterns/no_such_file.script");

// Neutral sliders of the tile chain: no turn, no waves, no sine, no tilt, full size.
EffectParams Neutral() {
    EffectParams a;
    a.sliders[3] = a.sliders[4] = 500;
    a.sliders[5] = 1000;
    return a;
}

std::vector<int32_t> Numbers(const std::vector<TileChainStep>& steps) {
    std::vector<int32_t> n;
    for (const TileChainStep& s : steps) n.push_back(s.number);
    return n;
}

// A 100 x 80 picture whose left half is transparent.
std::vector<uint8_t> HalfTransparent(int32_t w, int32_t h) {
    std::vector<uint8_t> p = sample::SamplePicture(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w / 2; ++x) p[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3] = 0;
    return p;
}

// The picture repeats with period (px, py): every pixel equals the one px to its left and
// the one py above.
bool Repeats(const std::vector<uint8_t>& p, int32_t w, int32_t h, int32_t px, int32_t py) {
    auto at = [&](int32_t x, int32_t y) { return &p[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            if (x >= px && std::memcmp(at(x, y), at(x - px, y), 4) != 0) return false;
            if (y >= py && std::memcmp(at(x, y), at(x, y - py), 4) != 0) return false;
        }
    return true;
}

bool AllOpaque(const std::vector<uint8_t>& p) {
    for (size_t i = 3; i < p.size(); i += 4)
        if (p[i] != 255) return false;
    return true;
}

class PatternEffectsTest : public EffectTest {
protected:
    static PatternCache& cache() { return engine().effects.patterns; }
};

TEST(TileChain, RunsOnlyTheStepsTheSlidersAsk) {
    {
        // Neutral sliders: only the kaleidoscope, centred at (0, 0) by random value 0.
        const auto steps = TileChainSteps(Neutral(), 100, 50);
        ASSERT_EQ(Numbers(steps), std::vector<int32_t>{49});
        EXPECT_EQ(steps[0].slots[3], 0);
        EXPECT_EQ(steps[0].slots[4], 0);
        EXPECT_EQ(steps[0].slots[5], 1);
    }
    EffectParams a = Neutral();
    a.sliders[0] = 100, a.sliders[1] = 200, a.sliders[2] = 500;  // waves, sine
    a.sliders[3] = 0, a.sliders[4] = 1000;                       // turn, tilt
    a.flags[0] = 1, a.flags[1] = 1;                              // doubled wedges, twirl
    a.randomValue = 16384;
    const auto steps = TileChainSteps(a, 100, 50);
    ASSERT_EQ(Numbers(steps), (std::vector<int32_t>{51, 16, 13, 6, 54, 49}));
    EXPECT_EQ(steps[0].slots[3], -360);
    EXPECT_EQ(steps[1].slots[3], 100);  // 10 % x 10
    EXPECT_EQ(steps[1].slots[4], 20);
    EXPECT_EQ(steps[2].slots[3], 10);   // 50 % x 0.2
    EXPECT_EQ(steps[4].slots[3], 100);  // (100 / 50) x 100 - 100
    EXPECT_EQ(steps[4].slots[4], 50);   // (50 / 50) x 100 - 50
    // Half the area: k = 2500, inside the tile.
    EXPECT_EQ(steps[5].slots[3], 2500 % 100);
    EXPECT_EQ(steps[5].slots[4], 2500 / 50);
    EXPECT_EQ(steps[5].slots[5], 2);
    // A twirl only for flag 2 = 1 exactly; the centre stays in the tile whatever the random value.
    a.flags[1] = 2, a.randomValue = -5;
    EXPECT_EQ(Numbers(TileChainSteps(a, 100, 50)), (std::vector<int32_t>{51, 16, 13, 54, 49}));
    EXPECT_EQ(TileChainSteps(a, 100, 50).back().slots[3], 0);
}

TEST_F(PatternEffectsTest, PatternizerRepeatsTheSmallestTileAndMakesTheLayerOpaque) {
    makePictureCanvas(100, 80, HalfTransparent(100, 80));
    const std::vector<uint8_t> before = layer();
    run("Patternizer", {.sliders = {0, 0, 0, 500, 500, 10}});  // 1 %: a 5 x 5 tile, not 1 x 1
    const std::vector<uint8_t> after = layer();
    EXPECT_TRUE(Repeats(after, 100, 80, 5, 5));
    EXPECT_FALSE(Repeats(after, 100, 80, 1, 1));
    EXPECT_TRUE(AllOpaque(after));
    EXPECT_NE(after, before);
}

TEST_F(PatternEffectsTest, PatternizerLeavesProtectedPixelsAlone) {
    makePictureCanvas(100, 80, HalfTransparent(100, 80));
    const std::vector<uint8_t> before = layer();
    engine().mask.enabled = true;
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) engine().mask.plane.at(x, y) = y < 40 ? 65535 : 0;
    run("Patternizer", {.sliders = {0, 0, 0, 500, 500, 200}});
    const std::vector<uint8_t> after = layer();
    const size_t half = size_t(100) * 40 * 4;
    for (size_t i = 3; i < half; i += 4) ASSERT_EQ(after[i], 255) << i;
    EXPECT_TRUE(std::equal(after.begin() + std::ptrdiff_t(half), after.end(), before.begin() + std::ptrdiff_t(half)));
}

TEST_F(PatternEffectsTest, PatternExplorerRendersAFileOnceAndKeepsItsTile) {
    cache() = PatternCache{};
    makeSampleCanvas(200, 150);
    const std::vector<uint8_t> before = layer();
    // Nothing rendered yet and a file that is not there: the layer stays as it was.
    run("Pattern Explorer", {.sliders = {0, 0, 0, 500, 500, 1000}, .path = kMissing.c_str()});
    EXPECT_EQ(layer(), before);
    EXPECT_EQ(cache().renders, 0u);

    run("Pattern Explorer", {.sliders = {0, 0, 0, 500, 500, 1000}, .path = kChecks.c_str()});
    const std::vector<uint8_t> checks = layer();
    EXPECT_EQ(cache().renders, 1u);
    EXPECT_EQ(cache().tile.width(), 64);
    EXPECT_TRUE(Repeats(checks, 200, 150, 64, 64));
    EXPECT_TRUE(AllOpaque(checks));
    EXPECT_NE(checks, before);

    // The same file again at half size: the held tile, scaled to 32 x 32, no second render.
    run("Pattern Explorer", {.sliders = {0, 0, 0, 500, 500, 500}, .path = kChecks.c_str()});
    EXPECT_EQ(cache().renders, 1u);
    EXPECT_TRUE(Repeats(layer(), 200, 150, 32, 32));

    // Another file replaces the tile; a missing one then falls back to the last good tile.
    run("Pattern Explorer", {.sliders = {0, 0, 0, 500, 500, 1000}, .path = kBricks.c_str()});
    EXPECT_EQ(cache().renders, 2u);
    EXPECT_EQ(cache().path, kBricks);
    const std::vector<uint8_t> bricks = layer();
    run("Pattern Explorer", {.sliders = {0, 0, 0, 500, 500, 1000}, .path = kMissing.c_str()});
    EXPECT_EQ(cache().renders, 2u);
    EXPECT_EQ(cache().path, kBricks);
    EXPECT_EQ(layer(), bricks);
}

TEST_F(PatternEffectsTest, BackgroundsTileTheScaledFileAndSkipWhatCannotBeLaid) {
    // A file that breaks the rules.
    const std::filesystem::path bad = std::filesystem::temp_directory_path() / "calv_pattern_bad.script";
    std::ofstream(bad) << "calvscript 64 64\nfil #ffffff\n";
    struct Case {
        const char* name;
        std::string path;
        int32_t scale;  // tenths of a per cent of the file's size
        bool changes;
    };
    const Case cases[] = {
        {"Backgrounds Nature", kSky, 100, true},  // 64 x 40 tiles
        {"Backgrounds Utility", kSky, 0, false},  // no pixel to lay
        {"Backgrounds Material", kMissing, 100, false},
        {"Backgrounds Other", bad.string(), 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePictureCanvas(150, 100, HalfTransparent(150, 100));
        const std::vector<uint8_t> before = layer();
        run(c.name, {.sliders = {c.scale}, .path = c.path.c_str()});
        const std::vector<uint8_t> after = layer();
        EXPECT_EQ(after != before, c.changes);
        if (c.changes) {
            EXPECT_TRUE(Repeats(after, 150, 100, 64, 40));
            EXPECT_TRUE(AllOpaque(after));
        }
    }
    std::filesystem::remove(bad);
}

TEST_F(PatternEffectsTest, TexturizeEmbossScalesTheTextureOnlyWhenAsked) {
    auto emboss = [](int32_t p4, int32_t flag6, const std::string& path) {
        makePictureCanvas(120, 90, HalfTransparent(120, 90));
        run("Texturize Emboss Material",
            {.sliders = {125, 125, 200, p4}, .flags = {0, 0, 0, 0, 0, flag6}, .path = path.c_str()});
        return layer();
    };
    const std::vector<uint8_t> original = (makePictureCanvas(120, 90, HalfTransparent(120, 90)), layer());
    const std::vector<uint8_t> ownSize = emboss(500, 0, kCanvasTexture);
    EXPECT_NE(ownSize, original);
    EXPECT_TRUE(sameAlpha(ownSize, original));
    EXPECT_EQ(emboss(100, 0, kCanvasTexture), ownSize);  // flag 6 off: p4 does not scale
    EXPECT_EQ(emboss(200, 1, kCanvasTexture), ownSize);  // 20 % x 0.05 = 1.0
    EXPECT_NE(emboss(100, 1, kCanvasTexture), ownSize);
    EXPECT_EQ(emboss(500, 0, kMissing), original);
}

TEST_F(PatternEffectsTest, TexturizeBumpMergesTheShadedTextureKeepingAlpha) {
    auto bump = [](int32_t opacity, int32_t flag1, const std::string& path) {
        makePictureCanvas(120, 90, HalfTransparent(120, 90));
        run("Texturize Bump Surface", {.sliders = {200, 500, 500, opacity}, .flags = {flag1}, .path = path.c_str()});
        return layer();
    };
    const std::vector<uint8_t> original = (makePictureCanvas(120, 90, HalfTransparent(120, 90)), layer());
    const std::vector<uint8_t> texturized = bump(1000, 0, kCanvasTexture);
    EXPECT_NE(texturized, original);
    EXPECT_TRUE(sameAlpha(texturized, original));
    EXPECT_NE(bump(1000, 1, kCanvasTexture), texturized);  // the other texturize mode
    // A lower opacity moves the layer less far.
    auto distance = [&](const std::vector<uint8_t>& p) {
        int64_t d = 0;
        for (size_t i = 0; i < p.size(); ++i) d += std::abs(int32_t(p[i]) - int32_t(original[i]));
        return d;
    };
    EXPECT_LT(distance(bump(200, 0, kCanvasTexture)), distance(texturized));
    EXPECT_EQ(bump(1000, 0, kMissing), original);
    EXPECT_EQ(bump(1000, 0, ""), original);
}

}  // namespace
}  // namespace calv::test
