// The numbered effects and script rendering on pictures whose rows lie further apart than a
// row is long: each must give the pixels it gives on packed rows and leave the bytes between
// rows alone, and views that are not RGBA32 pictures are refused untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/picture_view.h"
#include "core/random.h"
#include "imaging/effect_scripts/numbered_effect_families.h"
#include "imaging/effect_scripts/numbered_effects.h"
#include "imaging/effect_scripts/script_files.h"

namespace calv {
namespace {

constexpr uint8_t kGap = 0xA5;     // what the bytes between rows hold
constexpr int32_t kGapBytes = 13;  // not a whole pixel: rows start off the pixel grid too
constexpr int32_t kWidth = 37, kHeight = 23;

// An RGBA32 picture, packed and in rows kGapBytes longer, with the same pixels: smooth
// enough for the filters and resamplers to have something to keep, noisy (alpha too)
// enough for a misplaced row or pixel to show.
struct Pictures {
    int32_t width, height;
    std::vector<uint8_t> packed, gapped;

    Pictures(int32_t w, int32_t h, uint32_t seed) : width(w), height(h) {
        RandomGenerator random(seed);
        packed.resize(std::size_t(w) * std::size_t(h) * 4);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w * 4; ++x)
                packed[std::size_t(y) * std::size_t(w * 4) + std::size_t(x)] =
                    uint8_t(x * 5 + y * 9 + (random.draw() & 63));
        gapped.assign(std::size_t(stride()) * std::size_t(h), kGap);
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(&gapped[std::size_t(y) * std::size_t(stride())], &packed[std::size_t(y) * std::size_t(w * 4)],
                        std::size_t(w * 4));
    }
    int32_t stride() const { return width * 4 + kGapBytes; }
    BytePicture packedView() { return BytePicture::packed(packed.data(), width, height, 4); }
    BytePicture gappedView() { return {gapped.data(), width, height, 4, stride()}; }

    // The gapped rows read back packed.
    std::vector<uint8_t> gappedRows() const {
        std::vector<uint8_t> rows;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* r = &gapped[std::size_t(y) * std::size_t(stride())];
            rows.insert(rows.end(), r, r + width * 4);
        }
        return rows;
    }
    bool gapsKept() const {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t k = 0; k < kGapBytes; ++k)
                if (gapped[std::size_t(y) * std::size_t(stride()) + std::size_t(width * 4 + k)] != kGap) return false;
        return true;
    }
};

ScriptSlots SlotsOf(std::initializer_list<std::pair<int32_t, int32_t>> values) {
    ScriptSlots slots;
    for (const auto& [slot, value] : values) slots.values[slot] = value;
    return slots;
}

struct EffectCase {
    const char* name;
    NumberedEffectRun run;
    ScriptSlots slots;
};

// Every numbered effect, with slots that make it change the picture.
const std::vector<EffectCase>& EffectCases() {
    static const std::vector<EffectCase> cases = {
        // Geometric effects.
        {"twirl", ScriptTwirl, SlotsOf({{3, 90}})},
        {"twirl in cells", ScriptTwirl, SlotsOf({{3, -200}, {4, 3}, {5, 2}, {7, 1}})},
        {"sine distortion", ScriptSineDistortion, SlotsOf({{3, 3}, {4, 2}, {5, 2}, {6, 1}, {7, 5}})},
        {"sine distortion wrapped", ScriptSineDistortion, SlotsOf({{3, 3}, {4, 2}, {5, 2}, {6, 1}, {9, 1}})},
        {"waves as rings", ScriptWaves, SlotsOf({{3, 8}, {4, 1}, {6, 40}})},
        {"parallel waves", ScriptWaves, SlotsOf({{3, 9}, {4, 1}, {5, 1}, {6, 30}})},
        {"divider", ScriptDivider, SlotsOf({{3, 2}, {4, 3}})},
        {"carpet", ScriptCarpet, SlotsOf({{3, 9}, {4, 7}})},
        {"voxel", ScriptVoxel, SlotsOf({{3, 5}})},
        {"glass tiles", ScriptGlass, SlotsOf({{3, 7}, {4, 6}, {5, 30}})},
        {"kaleidoscope", ScriptKaleidoscope, SlotsOf({{3, 10}, {4, 8}, {5, 4}})},
        {"zoom", ScriptZoom, SlotsOf({{3, 1400}, {4, 200}, {5, -300}})},
        {"zoom crisp", ScriptZoom, SlotsOf({{3, 600}, {7, 1}})},
        {"rotate", ScriptRotate, SlotsOf({{3, 30}, {4, 90}})},
        {"seamless", ScriptSeamless, SlotsOf({{3, 200}})},
        {"tilt", ScriptTilt, SlotsOf({{3, 500}, {4, -300}})},
        {"scratch", ScriptScratch, SlotsOf({{3, 5}, {4, 20}, {5, 15}, {6, 30}, {9, 1}})},
        // Filters.
        {"edge", ScriptEdge, SlotsOf({{3, 20}, {4, 50}, {5, 30}})},
        {"emboss", ScriptEmboss, SlotsOf({{3, 256}, {4, 45}, {5, 30}, {7, 50}})},
        {"maximum", ScriptMaximum, SlotsOf({{3, 2}})},
        {"minimum", ScriptMinimum, SlotsOf({{3, 2}})},
        {"bump", ScriptBump, SlotsOf({{3, 300}, {4, 200}, {5, 100}})},
        {"colourize", ScriptColourize, SlotsOf({{3, 100}, {4, 200}, {5, 150}})},
        // Generators, in a colour and the normal style (12) or another.
        {"lines", ScriptLines, SlotsOf({{3, 1}, {4, 20}, {5, 15}, {7, 2}, {8, 250}, {14, 12}})},
        {"circles", ScriptCircles, SlotsOf({{3, 2}, {4, 10}, {5, 10}, {7, 2}, {8, 30}, {9, 200}, {14, 12}})},
        {"rectangles", ScriptRectangles, SlotsOf({{3, 3}, {4, 10}, {5, 8}, {6, 5}, {7, 1}, {14, 3}, {16, 1}})},
        {"splines", ScriptSplines, SlotsOf({{3, 4}, {4, 5}, {5, 30}, {7, 20}, {8, 2}, {9, 255}, {15, 12}})},
        {"plasma", ScriptPlasma, SlotsOf({{3, 5}, {4, 250}, {5, 255}, {6, 120}, {11, 12}})},
        {"Perlin noise", ScriptPerlinNoise, SlotsOf({{3, 6}, {4, 50}, {5, 50}, {6, 200}, {7, 255}, {12, 12}})},
        {"blobs", ScriptBlobs, SlotsOf({{3, 7}, {4, 8}, {5, 10}, {7, 255}, {13, 12}})},
        {"noise", ScriptNoise, SlotsOf({{3, 8}, {4, 2}, {5, 2}, {6, 50}, {7, 255}, {8, 255}, {13, 12}, {14, 1}})},
        {"sine plasma", ScriptSinePlasma, SlotsOf({{3, 3}, {4, 2}, {5, 30}, {7, 255}, {13, 12}})},
        {"worms", ScriptWorms, SlotsOf({{3, 9}, {4, 5}, {5, 30}, {6, 300}, {7, 3}, {8, 255}, {14, 12}, {15, 1}})},
        {"pattern", ScriptPattern, SlotsOf({{3, 4}, {4, 3}, {5, 1}, {6, 2}, {10, 12}})},
        {"points", ScriptPoints, SlotsOf({{3, 10}, {4, 50}, {5, 3}, {6, 255}, {12, 12}})},
        {"fractal plasma", ScriptFractalPlasma, SlotsOf({{3, 11}, {4, 255}, {10, 12}, {11, 1}})},
        {"trees", ScriptTrees, SlotsOf({{3, 12}, {4, 3}, {5, 6}, {8, 2}, {9, 255}, {15, 12}, {16, 1}})},
        {"fibers", ScriptFibers, SlotsOf({{3, 13}, {4, 1000}, {5, 20}, {6, 3}, {7, 2}, {8, 255}, {16, 12}})},
    };
    return cases;
}

TEST(StridedScriptEffects, EveryEffectMatchesPackedRows) {
    for (const EffectCase& c : EffectCases()) {
        Pictures p(kWidth, kHeight, 5);
        const std::vector<uint8_t> before = p.packed;
        ASSERT_TRUE(c.run(c.slots, p.packedView())) << c.name;
        ASSERT_TRUE(c.run(c.slots, p.gappedView())) << c.name;
        EXPECT_NE(p.packed, before) << c.name << " changed nothing: the case proves nothing";
        EXPECT_EQ(p.gappedRows(), p.packed) << c.name;
        EXPECT_TRUE(p.gapsKept()) << c.name;
    }
}

// A chain of distortions keeps one copy of the picture between runs; the kept copy must
// serve gapped rows as well as packed ones, whichever comes first.
TEST(StridedScriptEffects, KeptCopiesServeGappedRows) {
    Pictures p(kWidth, kHeight, 9);
    const KeepScriptCopies keep;
    const ScriptSlots twirl = SlotsOf({{3, 120}}), zoom = SlotsOf({{3, 700}});
    for (BytePicture view : {p.gappedView(), p.packedView()}) {
        ASSERT_TRUE(ScriptTwirl(twirl, view));
        ASSERT_TRUE(ScriptZoom(zoom, view));
    }
    EXPECT_EQ(p.gappedRows(), p.packed);
    EXPECT_TRUE(p.gapsKept());
}

TEST(StridedScriptEffects, RenderedScriptsMatchPackedRows) {
    // Every command: fills, gradients, noise, shapes, tiling, blur, levels, a layer blended
    // down and a numbered effect, on the picture and on a layer above it.
    const char* text =
        "calvscript 37 23\n"
        "fill #30507080\n"
        "linear 0 0 100 50 #ff000040 #00ff00ff mirror\n"
        "radial 40 60 30 20 #ffffffff #0000ff20 repeat\n"
        "rect 10.5 20 40 30 #ffe0a0c0\n"
        "ellipse 70 30 20 25 #102030ff\n"
        "tile 2 3\n"
        "layer\n"
        "noise ridged 4 3 2 3 60 #00000000 #ffffffc0\n"
        "blur 2\n"
        "effect 6 3=90\n"
        "blend overlay 70\n"
        "levels 20 230\n"
        "levels 10 240 alpha\n"
        "effect 23 3=256 4=45 5=30 7=50\n";
    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript(text, script, error)) << error.text();
    Pictures p(kWidth, kHeight, 1);
    const std::vector<uint8_t> before = p.packed;
    ASSERT_TRUE(RenderScript(script, p.packedView()));
    ASSERT_TRUE(RenderScript(script, p.gappedView()));
    EXPECT_NE(p.packed, before);
    EXPECT_EQ(p.gappedRows(), p.packed);
    EXPECT_TRUE(p.gapsKept());
}

TEST(StridedScriptEffects, ViewsThatAreNotRGBA32PicturesAreRefused) {
    std::vector<uint8_t> rgb(std::size_t(kWidth) * kHeight * 3, 90);
    const std::vector<uint8_t> rgbBefore = rgb;
    const BytePicture threeChannels = BytePicture::packed(rgb.data(), kWidth, kHeight, 3);
    for (const EffectCase& c : EffectCases()) {
        EXPECT_FALSE(c.run(c.slots, threeChannels)) << c.name;
        EXPECT_FALSE(c.run(c.slots, BytePicture{})) << c.name;
    }
    EXPECT_EQ(rgb, rgbBefore);

    ScriptRun run;
    ASSERT_TRUE(run.add(19));
    EXPECT_FALSE(run.execute(threeChannels));
    EXPECT_EQ(rgb, rgbBefore);

    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript("calvscript 37 23\nfill #ffffff\n", script, error)) << error.text();
    EXPECT_FALSE(RenderScript(script, threeChannels));
    EXPECT_EQ(rgb, rgbBefore);
    // A view one pixel narrower than the script asks for.
    Pictures p(kWidth, kHeight, 2);
    const std::vector<uint8_t> gappedBefore = p.gapped;
    EXPECT_FALSE(RenderScript(script, p.gappedView().sub(0, 0, kWidth - 1, kHeight)));
    EXPECT_EQ(p.gapped, gappedBefore);
}

}  // namespace
}  // namespace calv
