// Properties every effect of the table keeps, run over the whole table: bad parameters
// neither crash nor break the engine, a closed mask keeps the layer, the same seed and
// parameters give the same picture, and the 24-bit frames keep the layer's alpha.
#include <climits>

#include "effects/effect_table.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class EveryEffectTest : public EffectTest {
protected:
    static constexpr int32_t W = 24, H = 16;
    void SetUp() override {
        EffectTest::SetUp();
        CVX_SetRandomSeed(99);
        makeSampleCanvas(W, H);
    }
    // Puts the sample picture back into the layer and opens the mask.
    static void restore() {
        const std::vector<uint8_t> p = sample::SamplePicture(W, H);
        CVX_LoadRGBA32Layer(p.data(), W * 4, 2, 0, 0, W, H, 0);
        fillMask(65535);
    }
};

TEST_F(EveryEffectTest, WildParametersNeitherCrashNorBreakTheEngine) {
    const EffectArgs wild[] = {
        {},
        {.sliders = {1000, 1000, 1000, 1000, 1000, 1000},
         .option1 = INT_MAX,
         .option2 = INT_MIN,
         .flags = {-1, -1, -1, -1, -1, -1},
         .red = 255,
         .green = 255,
         .blue = 255,
         .randomValue = INT_MIN,
         .path = nullptr},
        {.sliders = {INT_MAX, INT_MIN, -5, 5000, 1, 999},
         .option1 = -1,
         .option2 = 7,
         .flags = {1, 1, 1, 1, 1, 1},
         .red = -300,
         .green = 1000,
         .blue = INT_MIN,
         .randomValue = 32767,
         .path = "/nonexistent"},
    };
    for (const EffectRow& row : EffectTable()) {
        for (const EffectArgs& args : wild) {
            restore();
            EXPECT_EQ(run(row.name, args), 1) << row.name;
            EXPECT_TRUE(engine().effects.source24.empty()) << row.name;
        }
    }
    // The engine still works: an effect after all of them still runs and writes.
    restore();
    EXPECT_EQ(run("Negative"), 1);
    EXPECT_NE(layer(), sample::SamplePicture(W, H));
}

TEST_F(EveryEffectTest, ClosedMaskKeepsTheLayer) {
    const std::vector<uint8_t> before = layer();
    for (const EffectRow& row : EffectTable()) {
        restore();
        fillMask(0);
        run(row.name, {.sliders = {700, 300, 600, 400, 500, 800}, .red = 250, .green = 20, .blue = 90});
        EXPECT_EQ(layer(), before) << row.name;
    }
}

TEST_F(EveryEffectTest, SameSeedAndParametersGiveTheSamePicture) {
    const EffectArgs args{.sliders = {600, 400, 700, 300, 500, 200}, .red = 30, .green = 160, .blue = 220,
                          .randomValue = 777};
    for (const EffectRow& row : EffectTable()) {
        if (!row.step) continue;
        restore();
        CVX_SetRandomSeed(5);
        run(row.name, args);
        const std::vector<uint8_t> first = layer();
        restore();
        CVX_SetRandomSeed(5);
        run(row.name, args);
        EXPECT_EQ(layer(), first) << row.name;
    }
}

TEST_F(EveryEffectTest, ColourOnlyFramesKeepTheLayersAlpha) {
    const std::vector<uint8_t> before = layer();
    for (const EffectRow& row : EffectTable()) {
        if (row.frame != Frame::RGB24 && row.frame != Frame::Grey) continue;
        restore();
        run(row.name, {.sliders = {700, 300, 600, 400, 500, 800}, .red = 250, .green = 20, .blue = 90});
        const std::vector<uint8_t> after = layer();
        for (size_t i = 3; i < after.size(); i += 4) ASSERT_EQ(after[i], before[i]) << row.name << " at " << i / 4;
    }
}

}  // namespace
}  // namespace calv::test
