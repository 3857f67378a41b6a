// Sharpening through the effect entry.
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

// Fixture with no members of its own; makeSampleCanvas, layer, onSample, run and sameAlpha come
// from EffectTest.
class SharpenEffectsTest : public EffectTest {};

// A picture's local contrast, the sum of differences between
// neighbours.
long Detail(const std::vector<uint8_t>& p, int32_t w) {
    long sum = 0;
    // Pixels are four bytes, so starting at byte 4 compares each pixel with the one before it; the
    // test below skips pixels in column 0, whose predecessor ends the previous row (with w = 64,
    // pixel 64 opens row 1), and only the first three bytes are summed, so alpha never counts.
    for (std::size_t i = 4; i < p.size(); i += 4)
        if ((i / 4) % std::size_t(w) != 0)
            for (int c = 0; c < 3; ++c) sum += std::abs(p[i + std::size_t(c)] - p[i - 4 + std::size_t(c)]);
    return sum;
}

// Each case pairs settings that must give back the canvas byte for byte with settings that must
// raise Detail by more than a tenth while keeping alpha.
TEST_F(SharpenEffectsTest, SharpeningRaisesDetailAndNeutralSettingsKeepThePicture) {
    struct Case {
        const char* name;
        EffectArgs neutral, working;
    };
    const Case cases[] = {
        {"Sharpen", {.sliders = {0}, .flags = {}}, {.sliders = {600}, .flags = {}}},
        {"Sharpen More", {.sliders = {500, 0}, .flags = {}}, {.sliders = {300, 800}, .flags = {}}},
        {"Unsharp Mask", {.sliders = {0, 1000, 0, 300}, .flags = {}}, {.sliders = {800, 1000, 0, 100}, .flags = {}}},
    };
    makeSampleCanvas(64, 48);
    const std::vector<uint8_t> before = layer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onSample(c.name, c.neutral), before);
        const std::vector<uint8_t> after = onSample(c.name, c.working);
        EXPECT_TRUE(sameAlpha(after, before));
        // Integer arithmetic: a before of 1000 gives 1100 here, so after must be at least 1101.
        EXPECT_GT(Detail(after, 64), Detail(before, 64) * 11 / 10);
    }
}

TEST_F(SharpenEffectsTest, UnsharpMaskPassesEachSharpenThePassBefore) {
    const EffectArgs once = {.sliders = {500, 1000, 50, 100}, .flags = {}};
    const std::vector<uint8_t> one = onSample("Unsharp Mask", once);

    // No passes asked still runs one.
    EXPECT_EQ(onSample("Unsharp Mask", {.sliders = {500, 1000, 50, 0}, .flags = {}}), one);
    // Two passes are one pass run on the result of one pass.
    const std::vector<uint8_t> two = onSample("Unsharp Mask", {.sliders = {500, 1000, 50, 200}, .flags = {}});
    // Without this difference the two-runs comparison below could pass with the pass count
    // ignored.
    EXPECT_NE(two, one);
    makeSampleCanvas(64, 48);
    run("Unsharp Mask", once);
    run("Unsharp Mask", once);
    EXPECT_EQ(layer(), two);
}

// Three shapes, two slider extremes and three effects give 18 runs; all four sliders get the same
// value whatever each effect reads.
TEST_F(SharpenEffectsTest, TinyCanvasesAndExtremeSettingsKeepAlpha) {
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{7, 1}, std::pair{2, 9}}) {
        for (int32_t slider : {0, 1000}) {
            for (const char* name : {"Sharpen", "Sharpen More", "Unsharp Mask"}) {
                SCOPED_TRACE(std::string(name) + " " + std::to_string(w) + "x" + std::to_string(h));
                // A fresh canvas for every run, so each run starts from the same picture and its
                // own alpha.
                makeSampleCanvas(w, h);
                const std::vector<uint8_t> before = layer();
                run(name, {.sliders = {slider, slider, slider, slider}, .flags = {}});
                EXPECT_TRUE(sameAlpha(layer(), before));
            }
        }
    }
}

}  // namespace
}  // namespace calv::test
