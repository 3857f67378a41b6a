// Natural-media and photo recipes through the effect entry.
#include "effects/media/media_effects.h"

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

// Reuses EffectTest's canvas builders, run and layer for every test in this file.
class MediaEffectsTest : public EffectTest {};

// The factor is linear on each half of the range: 0 to 50 covers -2 to 1 and 50 to 100 covers 1 to
// 3, so 75 gives 1 + 25 x 2 / 50 = 2.
TEST(SaturationFactorTest, RunsFromMinusTwoThroughOneToThree) {
    EXPECT_DOUBLE_EQ(SaturationFactor(0), -2);
    EXPECT_DOUBLE_EQ(SaturationFactor(50), 1);
    EXPECT_DOUBLE_EQ(SaturationFactor(100), 3);
    EXPECT_DOUBLE_EQ(SaturationFactor(75), 2);
}

TEST_F(MediaEffectsTest, DropShadowAtTheMiddleLeavesAnOpaqueLayer) {
    makeFlatCanvas(16, 12, {200, 40, 10, 255});
    const std::vector<uint8_t> before = layer();
    // By the offset rule traced in the next test, 50 % gives 2 x 16 x 0.5 - 16 = 0, so the shadow
    // sits right under the opaque picture and none of it shows.
    run("Drop Shadow", {.sliders = {500, 500, 300, 1000}});
    EXPECT_EQ(layer(), before);
}

TEST_F(MediaEffectsTest, DropShadowFallsBesideTheShapeAndKeepsIt) {
    // An opaque red square at (4..7, 4..7) on a transparent 24 x 16 canvas; slider 1 at 75 %
    // moves the shadow by 2 x 24 x 0.75 - 24 = 12 pixels to the right.
    constexpr int32_t W = 24, H = 16;
    std::vector<uint8_t> p(size_t(W) * H * 4, 0);
    for (int32_t y = 4; y < 8; ++y)
        for (int32_t x = 4; x < 8; ++x) {
            // Pixels are four bytes, red first and alpha last, row after row; only red and alpha
            // are set, so the square is pure opaque red.
            uint8_t* q = &p[(size_t(y) * W + x) * 4];
            q[0] = 255, q[3] = 255;
        }
    makePictureCanvas(W, H, p);
    run("Drop Shadow", {.sliders = {750, 500, 0, 1000}});
    const std::vector<uint8_t> out = layer();
    auto at = [&](int32_t x, int32_t y) { return &out[(size_t(y) * W + x) * 4]; };
    EXPECT_EQ(at(5, 5)[0], 255);
    EXPECT_EQ(at(5, 5)[3], 255);
    EXPECT_GT(at(17, 5)[3], 240) << "the shadow under (5, 5) lands at (17, 5), barely blurred";
    EXPECT_EQ(at(17, 5)[0], 0) << "and it is black";
    EXPECT_EQ(at(11, 5)[3], 0) << "between the two nothing";
    // Row 12 lies below the square's rows, and slider 2 at 50 % gives no vertical shift, so the
    // shadow does not reach it.
    EXPECT_EQ(at(17, 12)[3], 0);
}

TEST_F(MediaEffectsTest, CharcoalDrawsInGrey) {
    makeSampleCanvas(32, 24);
    run("Charcoal", {.sliders = {300, 300}});
    const std::vector<uint8_t> out = layer();
    for (size_t i = 0; i < out.size(); i += 4) {
        if (out[i + 3] < 255) continue;  // translucent corner: the dodge mixes colours there
        ASSERT_EQ(out[i], out[i + 1]) << i / 4;
        ASSERT_EQ(out[i + 1], out[i + 2]) << i / 4;
    }
}

TEST_F(MediaEffectsTest, PhotoPopNeedsTheWorkImages) {
    makeSampleCanvas(16, 12);
    // With the work images freed, PhotoPop must report 0 and leave the layer as it was; once they
    // are allocated again, the same call returns 1 and changes the layer.
    CVX_IPLFreeDstBuffer32();
    const std::vector<uint8_t> before = layer();
    EXPECT_EQ(CVX_IPLPhotoPop(500, 50.0, 1), 0);
    EXPECT_EQ(layer(), before);
    CVX_IPLAllocDstBuffer32();
    EXPECT_EQ(CVX_IPLPhotoPop(500, 50.0, 1), 1);
    EXPECT_NE(layer(), before);
}

}  // namespace
}  // namespace calv::test
