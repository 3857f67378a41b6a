// Script effects: the value slots each recipe forms from the parameter block.
#include "effects/script/script_effects.h"

#include <gtest/gtest.h>

#include "effects/effect_table.h"
#include "support/effect_fixture.h"

namespace calv {
namespace {

EffectParams Sliders(std::initializer_list<int32_t> s) {
    EffectParams p;
    int k = 0;
    for (int32_t v : s) p.sliders[k++] = v;
    return p;
}
ScriptSlots SlotsOf(const char* name, const EffectParams& p, int32_t w = 100, int32_t h = 50) {
    const ScriptRecipe* r = FindScriptRecipe(name);
    EXPECT_NE(r, nullptr) << name;
    return r ? r->slots(p, w, h) : ScriptSlots{};
}

TEST(ScriptEffectsTest, EveryScriptRowHasItsRecipeAndANumberedEffect) {
    for (const EffectRow& row : EffectTable()) {
        const bool scripted = row.step == StepAlphaCarryingDistortion || row.step == StepScriptFilter ||
                              row.step == StepGenerator;
        const ScriptRecipe* r = FindScriptRecipe(row.name);
        EXPECT_EQ(scripted, r != nullptr) << row.name;
        if (r) {
            EXPECT_NE(FindNumberedEffect(r->number), nullptr) << row.name;
        }
    }
}

TEST(ScriptEffectsTest, SlotFormulas) {
    // Rotate at 50 % turns by 0 degrees; 0 and 100 % by -360 and +360.
    EXPECT_EQ(SlotsOf("Rotate", Sliders({500, 1000}))[3], 0);
    EXPECT_EQ(SlotsOf("Rotate", Sliders({500, 1000}))[4], 1000);
    EXPECT_EQ(SlotsOf("Rotate", Sliders({0}))[3], -360);
    EXPECT_EQ(SlotsOf("Rotate", Sliders({1000}))[3], 360);
    // Twirl raises its radius and strength to 1.
    const ScriptSlots twirl = SlotsOf("Twirl", Sliders({250, 0, 5}));
    EXPECT_EQ(twirl[3], -180);
    EXPECT_EQ(twirl[4], 1);
    EXPECT_EQ(twirl[5], 1);
    // p / 3 is a product with a 32-bit float third: 30 / 3 gives 10, not 9.
    EXPECT_EQ(SlotsOf("Sine Distortion", Sliders({0, 0, 300}))[5], 10);
    // Sizes from the canvas: 100 x 50 at 40 % and 20 %.
    const ScriptSlots sine = SlotsOf("Sine Distortion", Sliders({400, 200, 0, 0, 1000, 0}));
    EXPECT_EQ(sine[3], 40);
    EXPECT_EQ(sine[4], 10);
    EXPECT_EQ(sine[7], 99);
    EXPECT_EQ(sine[8], -1);
    // The Minimum's radius: p / 4 + 1.
    EXPECT_EQ(SlotsOf("Minimum", Sliders({1000}))[3], 26);
    EXPECT_EQ(SlotsOf("Zoom", Sliders({1000, 0, 500}))[4], -1000);
}

TEST(ScriptEffectsTest, GeneratorsRemapTheChoiceAndUseAreaUnits) {
    for (auto [in, out] : std::initializer_list<std::pair<int32_t, int32_t>>{
             {0, 12}, {1, 0}, {12, 11}, {13, 13}, {17, 17}, {-1, -1}, {18, 18}, {1 << 30, 1 << 30}})
        EXPECT_EQ(RemapGeneratorChoice(in), out) << in;
    EffectParams p = Sliders({1000});
    p.option2 = 0;
    // On 100 x 50, U1000 = 5 and U10000 = 1 (0 raised to 1).
    EXPECT_EQ(AreaUnits(100, 50, 1000), 5);
    EXPECT_EQ(AreaUnits(100, 50, 10000), 1);
    EXPECT_EQ(SlotsOf("Points", p)[4], 500);
    EXPECT_EQ(SlotsOf("Points", p)[12], 12);
    EXPECT_EQ(SlotsOf("Lines", p)[4], 100);
    EXPECT_EQ(SlotsOf("Lines", p)[14], 12);
    p.option2 = 13;
    EXPECT_EQ(SlotsOf("Lines", p)[14], 13);
}

TEST(ScriptEffectsTest, GeneratorColourIsWhiteUnlessOptionOneIsSet) {
    EffectParams p;
    p.red = 10, p.green = 20, p.blue = 30;
    const ScriptSlots white = SlotsOf("Circles", p);
    EXPECT_EQ(white[8], 255);
    EXPECT_EQ(white[9], 255);
    EXPECT_EQ(white[10], 255);
    p.option1 = 1;
    const ScriptSlots own = SlotsOf("Circles", p);
    EXPECT_EQ(own[8], 10);
    EXPECT_EQ(own[9], 20);
    EXPECT_EQ(own[10], 30);
    // "Pattern" takes no colour: option 1 is its slot 6.
    EXPECT_EQ(SlotsOf("Pattern", p)[6], 1);
}

TEST(ScriptEffectsTest, GenerateNoiseCellSizeFollowsTheCanvasWithFlagTwo) {
    EffectParams p = Sliders({500, 200});
    EXPECT_EQ(SlotsOf("Generate Noise", p, 300, 50)[4], 51);
    EXPECT_EQ(SlotsOf("Generate Noise", p, 300, 50)[5], 21);
    p.flags[1] = 0x100;  // only the low byte counts: still off
    EXPECT_EQ(SlotsOf("Generate Noise", p, 300, 50)[4], 51);
    p.flags[1] = 2;
    EXPECT_EQ(SlotsOf("Generate Noise", p, 300, 50)[4], 151);  // 50 % of 300 + 1
    EXPECT_EQ(SlotsOf("Generate Noise", p, 300, 50)[5], 11);   // 20 % of 50 + 1
}

}  // namespace
}  // namespace calv

namespace calv::test {
namespace {

class ScriptDistortionTest : public EffectTest {};

// A transparent canvas with an opaque red square near the top-left corner: a half turn
// must carry the square, colour and alpha together, to the mirrored corner.
TEST_F(ScriptDistortionTest, HalfTurnMovesTheAlphaWithTheColour) {
    constexpr int32_t W = 20, H = 20;
    std::vector<uint8_t> p(size_t(W) * H * 4, 0);
    for (int32_t y = 3; y < 7; ++y)
        for (int32_t x = 3; x < 7; ++x) {
            uint8_t* q = &p[(size_t(y) * W + x) * 4];
            q[0] = 255, q[3] = 255;
        }
    makePictureCanvas(W, H, p);
    // Rotate: slider 1 at 75 % turns by 180 degrees, slider 2 at 10 % keeps the size.
    run("Rotate", {.sliders = {750, 100}});
    const std::vector<uint8_t> out = layer();
    auto at = [&](int32_t x, int32_t y) { return &out[(size_t(y) * W + x) * 4]; };
    EXPECT_EQ(at(4, 4)[3], 0) << "the old place is transparent";
    EXPECT_EQ(at(15, 15)[3], 255) << "the square arrives opaque";
    EXPECT_EQ(at(15, 15)[0], 255);
    EXPECT_EQ(at(10, 10)[3], 0);
}

}  // namespace
}  // namespace calv::test
