// The painted extent of each layer: every pixel outside it is (0, 0, 0, 0) after any export
// that writes layer pixels, and merges and the view that pass over what lies outside give
// the same bytes as when they look at every pixel.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/effect_fixture.h"

namespace calv::test {
namespace {

// A patch loaded at (44, 36) overruns the right and bottom edges by 4.
constexpr int32_t kW = 48, kH = 40;

// An 8 x 8 RGBA32 patch of half-transparent paint.
std::vector<uint8_t> Patch(uint8_t r = 200, uint8_t a = 128) {
    // The green channel is the byte index, 0, 4, … 252, so pixels within a patch differ.
    std::vector<uint8_t> p(8 * 8 * 4);
    for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = uint8_t(i), p[i + 2] = 60, p[i + 3] = a;
    return p;
}

// A text naming the first pixel outside the layer's extent that holds anything, or "".
std::string PaintOutsideExtent(const Layer& layer) {
    // A layer without pixels has nothing to check, so it passes.
    if (!layer.hasPixels()) return "";
    const DirtyRect& e = layer.extent();
    for (int32_t y = 0; y < layer.height(); ++y)
        for (int32_t x = 0; x < layer.width(); ++x) {
            // Right and bottom are exclusive, matching how the extents are checked elsewhere.
            if (x >= e.left && x < e.right && y >= e.top && y < e.bottom) continue;
            const RGBA64 p = layer.pixels().at(x, y);
            // Any nonzero channel, alpha included, counts as paint.
            if (p.r | p.g | p.b | p.a)
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ") outside [" + std::to_string(e.left) +
                       ", " + std::to_string(e.top) + ", " + std::to_string(e.right) + ", " + std::to_string(e.bottom) +
                       ")";
        }
    return "";
}

// Fixture that builds one shared scene and checks every slot plus the paint layer for paint
// outside its extent.
class PaintedExtentTest : public EffectTest {
protected:
    // Background white, layer 2 current and empty, layer 3 holding a patch at (5, 6), the
    // work images allocated, undo ready.
    static void makeScene() {
        makeCanvas(kW, kH);
        // The patch is loaded with a stride of 32 bytes (8 pixels × 4) at (5, 6), so layer 3's
        // extent should be [5, 6, 13, 14).
        ASSERT_EQ(CVX_CreateLayer(3, kW, kH), 1);
        CVX_SetLayerOptions(3, 1, 0, 100, "Normal");
        const std::vector<uint8_t> p = Patch(90, 255);
        CVX_LoadRGBA32Layer(p.data(), 8 * 4, 3, 5, 6, 8, 8, 0);
        CVX_SetLayer(2);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        CVX_SetSize(9);
        CVX_SetAlpha(100);
        CVX_SetDensity(200);
        CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    }
    static void expectExtentsHoldAllPaint(const std::string& what) {
        // Every slot is checked, including empty ones, which pass at once.
        for (int32_t slot = 0; slot < kLayerSlots; ++slot)
            EXPECT_EQ(PaintOutsideExtent(engine().layers.table[size_t(slot)]), "") << what << ", slot " << slot;
        EXPECT_EQ(PaintOutsideExtent(engine().layers.paint), "") << what << ", paint layer";
    }
};

// A fresh layer has an empty extent, the background's spans the whole 48 × 40 canvas, and layer
// 3's is the patch's 8 × 8.
TEST_F(PaintedExtentTest, NewLayersHoldNoPaintAndTheBackgroundIsWhole) {
    makeScene();
    EXPECT_TRUE(engine().layers.table[2].extent().empty());
    const DirtyRect& b = engine().layers.table[1].extent();
    EXPECT_EQ(b.right - b.left, kW);
    EXPECT_EQ(b.bottom - b.top, kH);
    const DirtyRect& p = engine().layers.table[3].extent();
    EXPECT_EQ(p.left, 5);
    EXPECT_EQ(p.top, 6);
    EXPECT_EQ(p.right, 13);
    EXPECT_EQ(p.bottom, 14);
}

// Every export that writes layer pixels, each from the same scene, off the layers' corners
// where a rectangle can be got wrong.
TEST_F(PaintedExtentTest, EveryWriterKeepsItsPaintInsideTheExtent) {
    const std::vector<uint8_t> p = Patch();
    // Every dab uses the same fixed colour, so only its position varies between writers.
    const auto dab = [](int32_t x, int32_t y) { CVX_DrawDabGrit(x, y, 50000, 30000, 10000); };
    const std::vector<std::pair<const char*, std::function<void()>>> writers = {
        {"load a rectangle", [&] { CVX_LoadRGBA32Layer(p.data(), 8 * 4, 2, 30, 20, 8, 8, 0); }},
        {"load past the corner", [&] { CVX_LoadRGBA32Layer(p.data(), 8 * 4, 2, 44, 36, 8, 8, 0); }},
        {"load before the corner", [&] { CVX_LoadRGBA32Layer(p.data(), 8 * 4, 2, -3, -5, 8, 8, 0); }},
        {"load through the mask",
         [&] {
             CVX_IPLMaskRectangle(0, 0, 20, 20, 0);
             CVX_EnableMask(1);
             CVX_LoadRGBA32Into(p.data(), 8 * 4, 2, 16, 16, 8, 8);
         }},
        {"direct dabs", [&] { dab(40, 30), dab(3, 37); }},
        {"a stroke in the paint layer",
         [&] {
             CVX_CreatePaintLayer(100, "Normal");
             dab(20, 10), dab(26, 12);
         }},
        {"a stroke merged",
         [&] {
             CVX_CreatePaintLayer(80, "Multiply");
             dab(20, 10), dab(46, 12);
             CVX_MergePaintLayer(2);
         }},
        {"a stroke merged in an alpha mode",
         [&] {
             CVX_CreatePaintLayer(100, "Alpha Shader Color");
             dab(20, 10);
             CVX_MergePaintLayer(2);
         }},
        {"merge a layer", [] { CVX_MergeLayer(3, 2); }},
        {"merge a layer in an alpha mode",
         [] {
             CVX_SetLayerOptions(3, 1, 0, 100, "Alpha Shader Color");
             CVX_MergeLayer(3, 2);
         }},
        {"copy a layer", [] { CVX_CopyLayerData(3, 2); }},
        {"swap layers", [] { CVX_SwapLayers(3, 2); }},
        {"a whole RGBA64 layer",
         [] {
             std::vector<uint16_t> w(size_t(kW) * kH * 4, 0);
             w[(size_t(33) * kW + 41) * 4 + 3] = 9;
             CVX_SetRGBA64Layer(w.data(), kW * 8, 2);
         }},
        {"a row of runs",
         [] {
             std::vector<uint8_t> row(size_t(kW) * 5 + 5);
             CVX_GetRGBA32LayerLineRLE(row.data(), 3, 9);
             CVX_PutRGBA32LayerLineRLE(row.data(), 2, 31);
         }},
        {"undo and redo of a stroke",
         [&] {
             CVX_SaveUndoBackBuffer(CVX_GetLayerNum());
             dab(30, 30);
             CVX_SaveUndoBuffer(1, 0);
             CVX_Undo();
             CVX_Redo();
         }},
        {"undo of a layer cleared",
         [&] {
             CVX_SetLayer(3);
             CVX_SaveUndoBackBuffer(CVX_GetLayerNum());
             CVX_Clear(0, 0, 0, 0);
             CVX_SaveUndoBuffer(1, 0);
             CVX_Undo();
         }},
        {"clear to a colour", [] { CVX_Clear(10, 20, 30, 40); }},
        {"clear through the mask",
         [] {
             CVX_IPLMaskRectangle(10, 10, 30, 30, 0);
             CVX_EnableMask(1);
             CVX_ClearMasked(10, 20, 30, 255);
         }},
        {"clear the alpha through the mask",
         [] {
             CVX_IPLMaskRectangle(10, 10, 30, 30, 0);
             CVX_EnableMask(1);
             CVX_ClearMaskedAlpha(10, 20, 30, 255);
         }},
        {"invert alpha", [] { CVX_InvertAlpha(2); }},
        {"a rectangle", [] { CVX_IPLRectangle(200, 10, 10, 30, 4, 47, 17, 100); }},
        {"an ellipse", [] { CVX_IPLEllipse(200, 10, 10, 30, 20, 60, 50, 70); }},
        {"a bucket fill", [] { CVX_IPLFloodFill(10, 200, 10, 40, 30, 100, "Paint Connected"); }},
        {"a pan", [] { CVX_SetLayer(3), CVX_IPLAllocSrcBuffer32(), CVX_IPLPan(30, 25, 1, 0, 0, 0, 0, 0); }},
        {"a flip", [] { CVX_IPLFlipHorizontal(); }},
        {"an effect", [] { CVX_SetLayer(3), CVX_IPLAllocSrcBuffer32(), run("Blur More"); }},
    };
    // The scene is rebuilt before each writer, so no writer starts from another's output.
    for (const auto& [what, write] : writers) {
        makeScene();
        write();
        expectExtentsHoldAllPaint(what);
    }
}

// A scene of layers in separable and alpha modes, a layer mask and a stroke in progress:
// merges and views pass over the parts outside the extents and give the same bytes as
// when every layer's extent is the whole layer.
TEST_F(PaintedExtentTest, SkippingWhatHoldsNoPaintChangesNoResult) {
    // Slots 3 to 8 get opacities 75 to 100, alphas 75 to 200, and patches from (5, 4) to (30, 24),
    // so the patches overlap.
    makeCanvas(kW, kH);
    const char* modes[] = {"Normal", "Multiply", "Screen", "Alpha Shader Color", "Layer Mask", "Overlay"};
    for (int32_t slot = 3; slot <= 8; ++slot) {
        ASSERT_EQ(CVX_CreateLayer(slot, kW, kH), 1);
        CVX_SetLayerOptions(slot, 1, 0, 60 + slot * 5, modes[slot - 3]);
        const std::vector<uint8_t> p = Patch(uint8_t(slot * 30), uint8_t(slot * 25));
        CVX_LoadRGBA32Layer(p.data(), 8 * 4, slot, slot * 5 - 10, slot * 4 - 8, 8, 8, 0);
    }
    const std::vector<uint8_t> p = Patch();
    CVX_LoadRGBA32Layer(p.data(), 8 * 4, 2, 20, 20, 8, 8, 0);
    CVX_SetLayer(4);
    CVX_SetSize(9);
    CVX_SetAlpha(100);
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 0, 64, 0, 0, 0, 0, "", "", 0);
    CVX_CreatePaintLayer(70, "Normal");
    CVX_DrawDabGrit(30, 12, 50000, 30000, 10000);
    // The view is three times the canvas each way; the renders below write 3 bytes per pixel at a
    // stride of kW × 9.
    CVX_SetViewSize(kW * 3, kH * 3);

    struct Results {
        std::vector<uint16_t> merged, rect;
        std::vector<uint8_t> views[3];
        std::vector<uint16_t> layerTwo;
    };
    // Both runs call this same sequence. Because it merges layers 3 and 6 into layer 2, layer 2
    // must be restored before the second run.
    auto results = [] {
        Results r;
        r.merged.assign(size_t(kW) * kH * 4, 0);
        CVX_Merge(r.merged.data());
        r.rect.assign(size_t(20) * 15 * 4, 0);
        CVX_MergeRect(r.rect.data(), 9, 7, 20, 15);
        const std::pair<int32_t, float> scales[] = {{1, 1.0f}, {1, 2.0f}, {3, 1.0f}};
        for (int i = 0; i < 3; ++i) {
            CVX_SetScale(scales[i].first, scales[i].second);
            r.views[i].assign(size_t(kW) * 3 * kH * 3 * 3, 0);
            // Three scales are rendered so that both the scale-1 path and the scaled paths are
            // compared.
            CVX_Render(r.views[i].data(), kW * 9, 0, 0, kW, kH);
        }
        CVX_MergeLayer(3, 2);
        CVX_MergeLayer(6, 2);
        r.layerTwo.assign(size_t(kW) * kH * 4, 0);
        CVX_GetRGBA64Layer(r.layerTwo.data(), kW * 8, 2);
        return r;
    };
    // Layer 2 is saved here because the first run's merges change it.
    std::vector<uint16_t> saved(size_t(kW) * kH * 4);
    CVX_GetRGBA64Layer(saved.data(), kW * 8, 2);
    const Results skipping = results();
    CVX_SetRGBA64Layer(saved.data(), kW * 8, 2);
    // writableAll is called on every layer with pixels and on the paint layer, so the second run
    // covers every pixel.
    for (int32_t slot = 1; slot < kLayerSlots; ++slot)
        if (engine().layers.table[size_t(slot)].hasPixels()) engine().layers.table[size_t(slot)].writableAll();
    engine().layers.paint.writableAll();
    const Results whole = results();
    EXPECT_EQ(skipping.merged, whole.merged);
    EXPECT_EQ(skipping.rect, whole.rect);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(skipping.views[i], whole.views[i]) << "view " << i;
    EXPECT_EQ(skipping.layerTwo, whole.layerTwo);
    // The scene shows something: the merged picture is not all white.
    EXPECT_NE(std::count(whole.merged.begin(), whole.merged.end(), uint16_t(65535)), std::ptrdiff_t(whole.merged.size()));
}

// The data extents are inclusive, (5, 6) to (12, 13), one less on the right and bottom than the
// painted extent's exclusive 13 and 14.
TEST_F(PaintedExtentTest, DataExtentsLookOnlyWithinThePaintedExtent) {
    makeScene();
    int32_t l = 0, t = 0, r = 0, b = 0;
    CVX_FindDataExtentsLayer(3, &l, &t, &r, &b);
    EXPECT_EQ(std::vector<int32_t>({l, t, r, b}), std::vector<int32_t>({5, 6, 12, 13}));
    CVX_FindDataExtentsLayer(2, &l, &t, &r, &b);
    // For an empty layer left and top stay at the canvas width and height, so left > right marks
    // nothing found.
    EXPECT_GT(l, r);  // nothing painted
    EXPECT_EQ(std::vector<int32_t>({l, t}), std::vector<int32_t>({kW, kH}));
}

}  // namespace
}  // namespace calv::test
