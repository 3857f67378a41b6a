// Pushes and displacements of the current layer through the work images.
#include "effects/displace/displace_effects.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class DisplaceTest : public EffectTest {
protected:
    // The picture is 32 x 8, with the red column at x = 15 in the middle.
    static constexpr int32_t W = 32, H = 8;
    // White with a red column at x = 15, opaque.
    static void redColumnCanvas() {
        std::vector<uint8_t> p(size_t(W) * H * 4, 255);
        // Clearing green and blue in column 15 leaves opaque red, since red and alpha stay 255.
        for (int32_t y = 0; y < H; ++y) p[(size_t(y) * W + 15) * 4 + 1] = p[(size_t(y) * W + 15) * 4 + 2] = 0;
        makePictureCanvas(W, H, p);
    }
    static bool isRed(const std::vector<uint8_t>& p, int32_t x, int32_t y) {
        const uint8_t* q = &p[(size_t(y) * W + size_t(x)) * 4];
        // Only exact opaque red counts, so a blended pixel reads as not red.
        return q[0] == 255 && q[1] == 0 && q[2] == 0 && q[3] == 255;
    }
};

TEST_F(DisplaceTest, PushCarriesPaintFromTheStartToTheEnd) {
    redColumnCanvas();
    // The push runs 4 pixels to the right along row 4, from (15, 4) to (19, 4).
    CVX_WarpPointToPoint(15, 4, 19, 4);
    const std::vector<uint8_t> out = layer();
    EXPECT_TRUE(isRed(out, 19, 4)) << "the red is pushed to the end point";
    EXPECT_FALSE(isRed(out, 15, 4)) << "and white follows it";
    // Beyond twice the push length (8 pixels) of the end point nothing moved.
    EXPECT_EQ(out[(size_t(4) * W + 30) * 4 + 1], 255);
}

TEST_F(DisplaceTest, PushKeepsToTheMaskAndNeedsBothWorkImages) {
    redColumnCanvas();
    const std::vector<uint8_t> before = layer();
    fillMask(0);  // all protected
    CVX_WarpPointToPoint(15, 4, 19, 4);
    EXPECT_EQ(layer(), before);
    fillMask(65535);
    // With the destination work image freed, the push must leave the layer untouched.
    CVX_IPLFreeDstBuffer32();
    CVX_WarpPointToPoint(15, 4, 19, 4);
    EXPECT_EQ(layer(), before);
    CVX_IPLAllocDstBuffer32();
    CVX_WarpPointToPoint(15, 4, 15, 4);  // no push at all
    EXPECT_EQ(layer(), before);
}

TEST_F(DisplaceTest, FlatMapLeavesThePictureAndASlopeShiftsIt) {
    redColumnCanvas();
    const std::vector<uint8_t> before = layer();
    std::vector<RGBA32> tile(W, RGBA32{90, 90, 90, 255});
    // A constant map has no slope, so the layer is expected to stay exactly as it was.
    EXPECT_TRUE(DisplaceByMapTile(EffectTargetOf(engine()), {tile.data(), W, 1}, 100.0, 0));
    EXPECT_EQ(layer(), before);
    // A ramp rising 8 grey levels a pixel: at 31.25 every pixel reads 5 pixels to its
    // right, so the column moves 5 pixels left.
    for (int32_t x = 0; x < W; ++x) tile[size_t(x)] = {uint8_t(8 * x), uint8_t(8 * x), uint8_t(8 * x), 255};
    // The source work image is updated before the second displacement.
    CVX_IPLUpdateSrcBuffer32();
    EXPECT_TRUE(DisplaceByMapTile(EffectTargetOf(engine()), {tile.data(), W, 1}, 31.25, 0));
    const std::vector<uint8_t> out = layer();
    for (int32_t y = 0; y < H; ++y) {
        EXPECT_TRUE(isRed(out, 10, y)) << y;
        EXPECT_FALSE(isRed(out, 15, y)) << y;
    }
}

TEST_F(DisplaceTest, MapThatDoesNotRenderLeavesTheCanvas) {
    redColumnCanvas();
    const std::vector<uint8_t> before = layer();
    // Both an unreadable path and a null path must leave the canvas unchanged and set no error.
    CVX_IPLDisplacementBummp("/nonexistent/map.script", 50.0, 0);
    CVX_IPLDisplacementBummp(nullptr, 50.0, 0);
    run("Displacement Bump Material", {.sliders = {500}, .path = "/nonexistent/map.script"});
    run("Displacement Bump Utility", {.sliders = {1000}, .path = nullptr});
    EXPECT_EQ(layer(), before);
    EXPECT_STREQ(CVX_GetLastError(), "");
}

TEST_F(DisplaceTest, SampleMapDisplacesAndAMalformedOneLeavesTheCanvas) {
    redColumnCanvas();
    const std::vector<uint8_t> before = layer();
    const std::string bad =
        (std::filesystem::temp_directory_path() / ("calv_map_" + std::to_string(::getpid()) + ".script")).string();
    // The script's fill value is not a valid colour, so the map cannot render.
    std::ofstream(bad) << "calvscript 8 8\nfill #zzzzzz\n";
    CVX_IPLDisplacementBummp(bad.c_str(), 500.0, 0);
    run("Displacement Bump Surface", {.sliders = {1000}, .path = bad.c_str()});
    EXPECT_EQ(layer(), before);
    std::filesystem::remove(bad);

    // Diagonal waves: the red column bends.
    const std::string map = std::string(CALV_SOURCE_DIR) + "/data/scripts/maps/waves.script";
    CVX_IPLUpdateSrcBuffer32();
    CVX_IPLDisplacementBummp(map.c_str(), 500.0, 0);
    const std::vector<uint8_t> bent = layer();
    EXPECT_NE(bent, before);
    int32_t moved = 0;
    // Counts the rows where column 15 is no longer red.
    for (int32_t y = 0; y < H; ++y) moved += !isRed(bent, 15, y);
    EXPECT_GT(moved, 0) << "the column left its place somewhere";
    EXPECT_STREQ(CVX_GetLastError(), "");

    // The canvas is rebuilt so that the second map run starts from the unbent picture.
    redColumnCanvas();
    run("Displacement Bump Nature", {.sliders = {1000}, .path = map.c_str()});
    EXPECT_NE(layer(), before);
}

}  // namespace
}  // namespace calv::test
