#include <set>
#include <string>
#include <vector>

#include "effects/effect_table.h"
#include "effects/kit/kit_effects.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

class DispatcherTest : public EngineTest {
protected:
    // A 4 x 1 canvas whose current layer is mid grey, with both RGBA32 work images.
    static void grey4x1() {
        makeCanvas(4, 1);
        for (int32_t x = 0; x < 4; ++x) setPixel(2, x, 0, {100 << 8, 100 << 8, 100 << 8, 65535});
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
    }
    static int32_t process(const char* name, std::vector<int32_t> sliders = {}, int32_t option1 = 0,
                           int32_t flag1 = 0) {
        sliders.resize(6);
        return CVX_IPLImageProcess(0, name, 0, sliders[0], sliders[1], sliders[2], sliders[3], sliders[4], sliders[5],
                                   option1, 0, flag1, 0, 0, 0, 0, 0, 0, 0, 0, "");
    }
};

TEST(EffectTableTest, HoldsTheMenuInOrderOnceEach) {
    const auto table = EffectTable();
    ASSERT_EQ(table.size(), 176u);
    EXPECT_STREQ(table.front().name, "Charcoal");
    EXPECT_STREQ(table[8].name, "Blur");
    EXPECT_STREQ(table[75].name, "Mask Generate HSL");
    EXPECT_STREQ(table[170].name, "Displacement Bump Material");
    EXPECT_STREQ(table.back().name, "Lua Filter");
    std::set<std::string> names;
    for (const EffectRow& row : table) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_EQ(FindEffect(row.name), &row) << row.name;
        // A kit effect names its filter; no other row does.
        EXPECT_EQ(row.kitName != nullptr, row.step == RunKitEffect) << row.name;
    }
}

TEST(EffectTableTest, MatchesNamesExactly) {
    for (const char* near : {"blur", "Blur ", " Blur", "Blu", "Blurr", "", "Gaussian  Blur"})
        EXPECT_EQ(FindEffect(near), nullptr) << '"' << near << '"';
    EXPECT_EQ(FindEffect(nullptr), nullptr);
    ASSERT_NE(FindEffect("Smart Blur"), nullptr);
    EXPECT_STREQ(FindEffect("Smart Blur")->kitName, "Noise Reduction");
    EXPECT_TRUE(FindEffect("Smart Blur")->has(kPremultiply));
    EXPECT_TRUE(FindEffect("Median")->has(kAsHeld));
    EXPECT_FALSE(FindEffect("Hyper Contrast")->has(kPremultiply));
}

TEST_F(DispatcherTest, NeedsBothWorkImagesAndFreesThe24BitOnesOnEveryPath) {
    makeCanvas(4, 1);
    EXPECT_EQ(CVX_IPLInit(0), 1);
    EXPECT_EQ(process("Basic Threshold", {500}), 0);
    CVX_IPLAllocSrcBuffer32();
    EXPECT_EQ(process("Basic Threshold", {500}), 0);  // no destination
    CVX_IPLAllocDstBuffer32();
    for (const char* name : {"Basic Threshold", "Blur", "no such effect", "", static_cast<const char*>(nullptr)}) {
        CVX_IPLAllocSrcBuffer24();
        CVX_IPLAllocDstBuffer24();
        EXPECT_EQ(process(name, {500}), 1);
        EXPECT_TRUE(engine().effects.source24.empty());
        EXPECT_TRUE(engine().effects.dest24.empty());
    }
    EXPECT_EQ(CVX_IPLExit(), 1);
}

TEST_F(DispatcherTest, NamesWithoutARecipeLeaveLayerAndMaskAlone) {
    grey4x1();
    fillMask(7);
    const std::vector<RGBA64> before = {pixel(2, 0, 0), pixel(2, 3, 0)};
    for (const EffectRow& row : EffectTable()) {
        if (row.step) continue;
        process(row.name, {500, 500, 500, 500, 500, 500}, 0, 1);
        EXPECT_EQ(pixel(2, 0, 0), before[0]) << row.name;
        EXPECT_EQ(pixel(2, 3, 0), before[1]) << row.name;
        EXPECT_EQ(engine().mask.plane.at(0, 0), 7) << row.name;
    }
}

TEST_F(DispatcherTest, MaskGenerateHSLMarksTheHeldSourceAndLeavesTheLayer) {
    grey4x1();
    // The source as the host set it: red, a darker red, blue, grey. The layer stays grey.
    const uint8_t held[16] = {255, 0, 0, 255, 200, 0, 0, 255, 0, 0, 255, 255, 128, 128, 128, 255};
    CVX_IPLSetSrcBuffer32(held);
    fillMask(7);
    const RGBA64 layerBefore = pixel(2, 0, 0);
    // Pure red (hue 0, saturation 100 %, lightness 50 %), tolerances 5 % and a lightness
    // tolerance of 20 % that takes in the darker red; option 1 = 0: matches protected.
    process("Mask Generate HSL", {0, 50, 1000, 50, 500, 200});
    EXPECT_EQ(engine().mask.plane.at(0, 0), 0);
    EXPECT_EQ(engine().mask.plane.at(1, 0), 0);
    EXPECT_EQ(engine().mask.plane.at(2, 0), 7);
    EXPECT_EQ(engine().mask.plane.at(3, 0), 7);
    EXPECT_EQ(pixel(2, 0, 0), layerBefore);
    // Flag 1 = 1 opens the whole mask first; any other option marks the matches with level 0.
    process("Mask Generate HSL", {0, 50, 1000, 50, 500, 0}, 1, 1);
    EXPECT_EQ(engine().mask.plane.at(0, 0), 0xFF00);
    EXPECT_EQ(engine().mask.plane.at(1, 0), 65535);  // outside the narrower lightness tolerance
    EXPECT_EQ(engine().mask.plane.at(2, 0), 65535);
}

TEST_F(DispatcherTest, KitEffectsRefreshAndPremultiplyAsTheirRowsSay) {
    grey4x1();
    // Half-transparent white: a premultiplied round trip through "Value Blur" at weight 1
    // (sliders 1000 keep every follower) changes nothing but the rounding of the round trip.
    for (int32_t x = 0; x < 4; ++x) setPixel(2, x, 0, {65280, 65280, 65280, 128 << 8});
    process("Value Blur", {1000, 1000});
    EXPECT_EQ(engine().effects.source32.at(0, 0), (RGBA32{128, 128, 128, 128}));  // refreshed, premultiplied
    EXPECT_EQ(engine().effects.dest32.at(0, 0), (RGBA32{255, 255, 255, 128}));    // un-premultiplied
}

TEST_F(DispatcherTest, FlipsMirrorTheLayerThroughTheMask) {
    makeCanvas(3, 2);
    const RGBA64 a{1 << 8, 2 << 8, 3 << 8, 65280}, b{4 << 8, 5 << 8, 6 << 8, 65280};
    setPixel(2, 0, 0, a);
    setPixel(2, 2, 1, b);
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLAllocDstBuffer32();
    process("Horizontal Flip");
    EXPECT_EQ(pixel(2, 2, 0), a);
    EXPECT_EQ(pixel(2, 0, 1), b);
    EXPECT_EQ(pixel(2, 0, 0).a, 0);
    process("Vertical Flip");
    EXPECT_EQ(pixel(2, 2, 1), a);
    EXPECT_EQ(pixel(2, 0, 0), b);
    // A protected pixel keeps what it had.
    engine().mask.plane.at(2, 1) = 0;
    process("Horizontal Flip");
    EXPECT_EQ(pixel(2, 2, 1), a);
    EXPECT_EQ(pixel(2, 2, 0), b);
}

TEST_F(DispatcherTest, NegativeAndSolarizeChangeColourAndKeepAlpha) {
    makeCanvas(2, 1);
    setPixel(2, 0, 0, {10 << 8, 127 << 8, 200 << 8, 100 << 8});
    setPixel(2, 1, 0, {128 << 8, 255 << 8, 0, 65535});
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLAllocDstBuffer32();
    process("Solarize");
    EXPECT_EQ(pixel(2, 0, 0), (RGBA64{10 << 8, 127 << 8, 55 << 8, 100 << 8}));
    EXPECT_EQ(pixel(2, 1, 0), (RGBA64{127 << 8, 0, 0, 65535}));
    process("Negative");
    EXPECT_EQ(pixel(2, 0, 0), (RGBA64{245 << 8, 128 << 8, 200 << 8, 100 << 8}));
    EXPECT_EQ(pixel(2, 1, 0), (RGBA64{128 << 8, 255 << 8, 255 << 8, 65535}));
    EXPECT_TRUE(engine().effects.source24.empty());
}

}  // namespace
}  // namespace calv::test
