/*
 * Tests of canvas creation, resizing and teardown through the engine's exported calls, and of the
 * small process-wide helpers: last error, start directory, memory utilities, display flag, random
 * generator and its byte tables. Each fixture test starts from an EngineTest engine and drives it
 * through CVX_ calls or fixture helpers such as makeCanvas, pixel and setPixel. It then inspects
 * engine() state directly. Some tests depend on call order: FailBlocksForTesting is armed before
 * the call meant to fail, and a tool must be chosen again after NewSize before a dab lays paint.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "history/history.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

using CanvasTest = EngineTest;

// Sides below zero or above 10000 become 100, while 0 and every value from 1 to 10000 pass
// unchanged. The table checks both borders: 10000 stays and 10001 becomes 100.
TEST(CanvasSide, OutOfRangeSidesBecome100AndZeroStays) {
    struct Case {
        int32_t in, out;
    } cases[] = {{-5, 100}, {-1, 100}, {0, 0}, {1, 1}, {10000, 10000}, {10001, 100}, {20000, 100}};
    for (auto c : cases) EXPECT_EQ(ClampCanvasSide(c.in), c.out) << c.in;
}

// Both -5 and 20000 fall outside the accepted range and become 100, so stride is 100 x 4 = 400
// bytes. The brush argument 64 gives brushStride 64 x 4 = 256 and the blend buffer width, and work
// buffer 19 is expected to be 25 pixels wider than that.
TEST_F(CanvasTest, CreateClampsSizesAndSetsGeometry) {
    CVX_CreateImage(nullptr, -5, 20000, 64, 0);
    const CanvasState& c = engine().canvas;
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.height, 100);
    EXPECT_EQ(c.stride, 400);
    EXPECT_EQ(c.brushStride, 256);
    EXPECT_EQ(engine().brush.blendBuffer.width(), 64);
    EXPECT_EQ(engine().brush.workBuffers[19].width(), 64 + 25);
}

// The view settings are dirtied before creation, so the test proves CreateImage resets scale,
// zoom, offset and tracing rather than relying on fixture defaults. The undo budget is width x
// height x 10 / 1024 in whole KB: 1000 x 1000 x 10 / 1024 = 9765.
TEST_F(CanvasTest, FreshCanvasHasOpenEnabledMaskAndDefaultView) {
    engine().view.scale = 4;
    engine().view.zoom = 3.0f;
    engine().view.offsetX = 7;
    engine().view.tracingMode = true;
    CVX_CreateImage(nullptr, 1000, 1000, 16, 0);
    const Plane<G16>& mask = engine().mask.plane;
    ASSERT_EQ(mask.pixelCount(), 1000u * 1000u);
    // Every mask value must be 65535, the fully open value, so nothing is protected on a fresh
    // canvas.
    for (size_t i = 0; i < mask.pixelCount(); ++i) ASSERT_EQ(mask.data()[i], 65535) << i;
    EXPECT_TRUE(engine().mask.enabled);
    EXPECT_FALSE(engine().view.tracingMode);
    EXPECT_EQ(engine().view.scale, 1);
    EXPECT_EQ(engine().view.zoom, 1.0f);
    EXPECT_EQ(engine().view.offsetX, 0);
    EXPECT_EQ(engine().history.undoMemoryKB, 9765);
    EXPECT_EQ(engine().history.underLayer.width(), 1000);
}

// A zero side is kept as 0 rather than raised to 100, so the mask has no pixels. Layer creation
// must still succeed, and ClearMasked over the empty area must not fault.
TEST_F(CanvasTest, ZeroWidthCanvasHasEmptyPlanesAndStillTakesLayers) {
    CVX_CreateImage(nullptr, 0, 50, 8, 0);
    EXPECT_EQ(engine().canvas.width, 0);
    EXPECT_EQ(engine().mask.plane.pixelCount(), 0u);
    EXPECT_EQ(CVX_CreateLayer(1, 0, 50), 1);
    CVX_SetLayer(1);
    CVX_ClearMasked(1, 2, 3, 4);  // nothing to fill, nothing to break
    EXPECT_EQ(CVX_GetLayerCount(), 1);
}

// Creating over an existing canvas empties every slot that makeCanvas filled and drops the current
// record.
TEST_F(CanvasTest, CreateEmptiesEveryLayerSlot) {
    makeCanvas(20, 10);
    CVX_CreateImage(nullptr, 20, 10, 16, 0);
    EXPECT_EQ(CVX_GetLayerCount(), 0);
    EXPECT_EQ(engine().layers.currentRecord, nullptr);
}

// A canvas made over a live one gives exactly what the same calls give on a fresh engine,
// whatever the old canvas held: its paper texture (of a smaller canvas, or of the same size,
// where it would weigh the new shapes), its paint layer, history and work images.
TEST_F(CanvasTest, CanvasMadeOverALiveOneStartsFromNothing) {
    // The scene draws three overlapping shapes and reads slots 1 and 2 back pixel by pixel. Any
    // leftover state that changes how shapes are weighed or blended therefore shows up as a
    // differing vector.
    constexpr int32_t kW = 40, kH = 30;
    const auto scene = [] {
        makeCanvas(kW, kH);
        CVX_IPLRectangle(200, 30, 60, 2, 3, 30, 25, 100);
        CVX_IPLEllipse(10, 220, 90, 5, 5, 38, 28, 0);
        CVX_IPLRectangle(10, 20, 250, 12, 0, 40, 12, 35);
        std::vector<RGBA64> read;
        for (int32_t slot : {1, 2})
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) read.push_back(pixel(slot, x, y));
        return read;
    };
    const auto textureFrom = [](int32_t w, int32_t h) {
        makeCanvas(w, h);
        // A grey fill of the whole canvas in slot 2 becomes the texture, so a texture that
        // survived into the next canvas would alter the scene's shapes.
        CVX_IPLRectangle(90, 90, 90, 0, 0, w, h, 100);  // a grey paper
        ASSERT_NE(CVX_CreateTexture(2), nullptr);
    };
    const struct {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"a texture of a smaller canvas", [&] { textureFrom(10, 8); }},
        {"a texture of the same size", [&] { textureFrom(kW, kH); }},
        {"a paint layer, undo and work images",
         [] {
             makeCanvas(kW, kH);
             ASSERT_EQ(CVX_CreatePaintLayer(50, "Multiply"), 1);
             CVX_SaveUndoBuffer(1, 1);
             CVX_IPLRectangle(0, 0, 0, 0, 0, kW, kH, 100);
             CVX_IPLAllocSrcBuffer32();
             CVX_IPLAllocDstBuffer32();
         }},
    };
    // The expected vector is taken once from the fixture's clean engine. Each case then resets,
    // leaves its own state behind, and must reproduce that vector exactly.
    const std::vector<RGBA64> fresh = scene();
    for (const auto& c : cases) {
        reset();
        c.before();
        EXPECT_EQ(scene(), fresh) << c.what;
        // Beyond pixel equality, the texture, the paint layer and both 32-bit effect buffers must
        // all be released, because the scene never touches them.
        EXPECT_TRUE(engine().mask.texture.empty()) << c.what;
        EXPECT_FALSE(engine().layers.paint.hasPixels()) << c.what;
        EXPECT_TRUE(engine().effects.source32.empty() && engine().effects.dest32.empty()) << c.what;
    }
}

// A resize changes canvas and mask but keeps existing layers at their old size and contents: slot
// 2 stays 20 wide with its pixel, and the current slot stays 2. The paint layer is dropped, and
// the mask is refilled open up to its new corner (29, 39) and re-enabled. The undo budget follows
// the new size: 30 x 40 x 10 / 1024 = 11.
TEST_F(CanvasTest, NewSizeKeepsLayersDropsPaintLayerAndReopensMask) {
    makeCanvas(20, 10);
    setPixel(2, 3, 4, {1, 2, 3, 4});
    CVX_CreatePaintLayer(100, "Normal");
    fillMask(0);
    engine().mask.enabled = false;
    CVX_NewSize(nullptr, 30, 40, 8, 0);
    EXPECT_EQ(engine().canvas.width, 30);
    EXPECT_EQ(engine().layers.table[2].width(), 20);
    EXPECT_EQ(pixel(2, 3, 4), (RGBA64{1, 2, 3, 4}));
    EXPECT_EQ(CVX_GetLayerNum(), 2);
    EXPECT_FALSE(engine().layers.paint.hasPixels());
    EXPECT_TRUE(engine().mask.enabled);
    EXPECT_EQ(engine().mask.plane.at(29, 39), 65535);
    EXPECT_EQ(engine().history.undoMemoryKB, 30 * 40 * 10 / 1024);
}

// The brush areas made anew hold no tip: a dab before the tool is chosen again lays
// nothing, where it used to lay whatever the new memory held.
TEST_F(CanvasTest, NewSizeLeavesAnEmptyTipUntilTheToolIsChosen) {
    // SetTool fills the brush work buffers, and NewSize at the same size replaces them with zeroed
    // memory. A grit dab at (20, 15) therefore lays nothing until SetTool is called again, after
    // which the same dab leaves nonzero alpha.
    makeCanvas(40, 30);
    CVX_SetSize(9);
    CVX_SetAlpha(100);
    CVX_SetDensity(200);
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    CVX_NewSize(nullptr, 40, 30, 32, 0);
    // Each work buffer must count zero in every pixel after the resize.
    for (const auto& buffer : engine().brush.workBuffers)
        EXPECT_EQ(std::count(buffer.data(), buffer.data() + buffer.pixelCount(), 0), std::ptrdiff_t(buffer.pixelCount()));
    CVX_DrawDabGrit(20, 15, 50000, 30000, 10000);
    EXPECT_EQ(pixel(2, 20, 15), (RGBA64{0, 0, 0, 0}));
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    CVX_DrawDabGrit(20, 15, 50000, 30000, 10000);
    EXPECT_NE(pixel(2, 20, 15).a, 0);
}

// DeleteImage releases layers, mask, undo under-layer, blend buffer and paint layer, but leaves
// the canvas width and the current slot number as they were. The ClearMasked after it runs with no
// pixels present and must not fault.
TEST_F(CanvasTest, DeleteImageFreesEverythingButKeepsSizeAndCurrentSlot) {
    makeCanvas(20, 10);
    CVX_CreatePaintLayer(100, "Normal");
    CVX_DeleteImage();
    EXPECT_EQ(CVX_GetLayerCount(), 0);
    EXPECT_TRUE(engine().mask.plane.empty());
    EXPECT_TRUE(engine().history.underLayer.empty());
    EXPECT_TRUE(engine().brush.blendBuffer.empty());
    EXPECT_FALSE(engine().layers.paint.hasPixels());
    EXPECT_EQ(engine().canvas.width, 20);
    EXPECT_EQ(CVX_GetLayerNum(), 2);
    // A layer export after delete finds no pixels and does nothing.
    CVX_ClearMasked(1, 1, 1, 1);
}

// At the largest accepted side, 10000, two full-size layers must allocate. Slot 1 reads as opaque
// white at its far corner, and DeleteImage then frees all of them.
TEST_F(CanvasTest, LargestCanvasTakesLayersAndIsFreedWhole) {
    CVX_CreateImage(nullptr, 10000, 10000, 64, 0);
    ASSERT_EQ(engine().canvas.width, 10000);
    ASSERT_EQ(CVX_CreateLayer(1, 10000, 10000), 1);
    ASSERT_EQ(CVX_CreateLayer(2, 10000, 10000), 1);
    CVX_SetLayer(2);
    EXPECT_EQ(pixel(1, 9999, 9999), (RGBA64{65535, 65535, 65535, 65535}));
    CVX_DeleteImage();
    EXPECT_EQ(CVX_GetLayerCount(), 0);
}

// An allocation failure armed before CreateImage is reported through the last-error text. After
// DeleteImage, a second create must work in full, including a layer and a mask open at its far
// corner.
TEST_F(CanvasTest, FailedCreateIsReportedAndACreateAfterItWorks) {
    FailBlocksForTesting(3, 1);
    CVX_CreateImage(nullptr, 64, 64, 16, 0);
    EXPECT_STREQ(CVX_GetLastError(), "CreateImage Excpt");
    CVX_DeleteImage();
    CVX_CreateImage(nullptr, 64, 64, 16, 0);
    EXPECT_EQ(CVX_CreateLayer(1, 64, 64), 1);
    EXPECT_EQ(engine().mask.plane.at(63, 63), 65535);
}

// A failure armed before NewSize is reported under its own error text.
TEST_F(CanvasTest, FailedNewSizeIsReported) {
    makeCanvas(8, 8);
    FailBlocksForTesting(0, 1);
    CVX_NewSize(nullptr, 16, 16, 4, 0);
    EXPECT_STREQ(CVX_GetLastError(), "NewSize Excpt");
}

// The last-error buffer keeps at most 511 characters, so a 600-character text is cut. The returned
// pointer is the same buffer each time, and a null input clears the text to empty.
TEST_F(CanvasTest, LastErrorKeepsAtMost511Characters) {
    const char* before = CVX_GetLastError();
    const std::string text(600, 'x');
    CVX_SetLastError(text.c_str());
    EXPECT_EQ(std::string(CVX_GetLastError()), text.substr(0, 511));
    EXPECT_EQ(CVX_GetLastError(), before);
    CVX_SetLastError(nullptr);
    EXPECT_STREQ(CVX_GetLastError(), "");
}

// A path of up to 1023 characters is stored. A 1024-character path or a null pointer leaves the
// previous value in place.
TEST_F(CanvasTest, StartDirTakesPathsShorterThan1024) {
    const std::string ok(1023, 'a'), tooLong(1024, 'b');
    CVX_SetStartDir(ok.c_str());
    EXPECT_EQ(std::string(engine().process.startDir), ok);
    CVX_SetStartDir(tooLong.c_str());
    EXPECT_EQ(std::string(engine().process.startDir), ok);
    CVX_SetStartDir(nullptr);
    EXPECT_EQ(std::string(engine().process.startDir), ok);
}

// Memcpy does nothing when either pointer is null or the count is negative, and a count of 3
// copies exactly three bytes. Alloc rejects a negative size, Free accepts null, and BankAdrs
// returns its argument unchanged.
TEST_F(CanvasTest, UtilitiesIgnoreNullAndNegativeArguments) {
    char dst[4] = {'a', 'b', 'c', 'd'};
    const char src[4] = {'w', 'x', 'y', 'z'};
    CVX_Memcpy(dst, nullptr, 4);
    CVX_Memcpy(nullptr, src, 4);
    CVX_Memcpy(dst, src, -1);
    EXPECT_EQ(std::memcmp(dst, "abcd", 4), 0);
    CVX_Memcpy(dst, src, 3);
    EXPECT_EQ(std::memcmp(dst, "wxyd", 4), 0);
    EXPECT_EQ(CVX_Alloc(-1), nullptr);
    void* block = CVX_Alloc(16);
    ASSERT_NE(block, nullptr);
    CVX_Free(block);
    CVX_Free(nullptr);
    EXPECT_EQ(BankAdrs(reinterpret_cast<intptr_t>(dst)), reinterpret_cast<intptr_t>(dst));
}

// The display flag is read and cleared in one call, so a second query after a change returns 0.
TEST_F(CanvasTest, DisplayChangeIsReportedOnce) {
    EXPECT_EQ(CVX_IsDisplayChanged(), 0);
    engine().process.displayChanged = true;
    EXPECT_EQ(CVX_IsDisplayChanged(), 1);
    EXPECT_EQ(CVX_IsDisplayChanged(), 0);
}

// Seed 1 must give exactly these first five draws. The grit table test below relies on the same
// sequence.
TEST_F(CanvasTest, RandomGeneratorFollowsItsRecurrence) {
    CVX_SetRandomSeed(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t v : expected) EXPECT_EQ(engine().brush.random.draw(), v);
}

// CreateImage builds the grit tables from the seeded generator. The placement table holds
// 1,000,000 bytes, each a draw modulo 255. The value table uses limit 254 and also starts from the
// first draw, so its first byte is 41 as well.
TEST_F(CanvasTest, GritTablesAreDrawnFromTheSeed) {
    CVX_SetRandomSeed(1);
    CVX_CreateImage(nullptr, 8, 8, 4, 0);
    const RandomByteTable& placement = engine().brush.gritPlacementTable;
    ASSERT_EQ(placement.length, 1'000'000);
    EXPECT_EQ(placement.limit, 255);
    // Draws 41, 18467, 6334 mod 255.
    EXPECT_EQ(placement.data[0], 41);
    EXPECT_EQ(placement.data[1], 18467 % 255);
    EXPECT_EQ(placement.data[2], 6334 % 255);
    EXPECT_EQ(engine().brush.gritValueTable.data[0], 41);
    EXPECT_EQ(engine().brush.gritValueTable.limit, 254);
}

// With a limit above 255, each draw modulo the limit is stored in a byte, keeping only the low 8
// bits: 18467 % 1000 = 467, stored as 467 - 256 = 211. A second call with the same arguments
// returns without rebuilding, so the data pointer is unchanged.
TEST_F(CanvasTest, RandomTableKeepsLowByteOfLargeLimits) {
    CVX_SetRandomSeed(1);
    RandomByteTable table;
    MakeRandArrayByte(engine().brush.random, engine().process.randomSeed, table, 1000, 3);
    EXPECT_EQ(table.data[1], uint8_t(18467 % 1000));  // 467 stored as 211
    const uint8_t* before = table.data.get();
    MakeRandArrayByte(engine().brush.random, engine().process.randomSeed, table, 1000, 3);
    EXPECT_EQ(table.data.get(), before);  // unchanged request: not rebuilt
}

}  // namespace
}  // namespace calv::test
