#include <array>
#include <vector>

#include "brush/dab.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

constexpr uint16_t kWhite = 65280;

// A 32 x 32 canvas (largest brush 16), layer 2 current and transparent, and a hard round
// tool of side 6.
class DabTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CVX_SetRandomSeed(1);
        makeCanvas(32, 32);
        CVX_SetSize(6);
        CVX_SetAlpha(100);
        CVX_SetDensity(256);
        CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    }
    static BrushSettings& brush() { return engine().brush.settings; }
    static std::array<int32_t, 4> undoArea() {
        const HistoryState& h = engine().history;
        return {h.undoLeft, h.undoTop, h.undoRight, h.undoBottom};
    }
    static void setUndoArea(std::array<int32_t, 4> a) {
        HistoryState& h = engine().history;
        h.undoLeft = a[0], h.undoTop = a[1], h.undoRight = a[2], h.undoBottom = a[3];
    }
    // The area as left, top, exclusive right and bottom.
    static std::array<int32_t, 4> edges(const ClippedRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }
};

// The dab reports its square clipped to the canvas, laid or not, and leaves the undo area
// to its caller. A dab off the canvas reports the edges the clip gives it.
TEST_F(DabTest, DabReportsItsAreaAndLeavesTheUndoArea) {
    struct Case {
        const char* what;
        int32_t x, y;
        bool maskMaker, tooLarge;
        std::array<int32_t, 4> edges;
        int32_t srcX, srcY;
    } cases[] = {
        {"inside", 10, 12, false, false, {7, 9, 13, 15}, 0, 0},
        {"over the lower left corner", 1, 30, false, false, {0, 27, 4, 32}, 2, 0},
        {"over the upper right corner", 31, 0, false, false, {28, 0, 32, 3}, 0, 3},
        {"wholly off to the left", -40, 5, false, false, {0, 2, -37, 8}, 43, 0},
        {"wholly off beyond the lower right", 40, 40, false, false, {37, 37, 32, 32}, 0, 0},
        {"into the mask", 20, 20, true, false, {17, 17, 23, 23}, 0, 0},
        {"a tip too large to lay", 16, 16, false, true, {13, 13, 19, 19}, 0, 0},
    };
    const std::array<int32_t, 4> untouched = {5, 6, 7, 8};
    for (const Case& c : cases) {
        brush().size = c.tooLarge ? 40 : 6;  // 40: beyond the canvas's largest brush, nothing is laid
        if (c.maskMaker) CVX_SetMaskMakerOn();
        setUndoArea(untouched);
        const ClippedRect area = DrawDabGrit(BrushTargetOf(engine()), c.x, c.y, {kWhite, 0, 0, 65535});
        EXPECT_EQ(edges(area), c.edges) << c.what;
        EXPECT_EQ(area.srcX, c.srcX) << c.what;
        EXPECT_EQ(area.srcY, c.srcY) << c.what;
        EXPECT_EQ(area.empty(), c.edges[2] <= c.edges[0] || c.edges[3] <= c.edges[1]) << c.what;
        EXPECT_EQ(undoArea(), untouched) << c.what;
        const ClippedRect maskArea = DrawDabGritMask(BrushTargetOf(engine()), c.x, c.y, {kWhite, 0, 0, 65535});
        EXPECT_EQ(edges(maskArea), c.edges) << c.what << " (mask dab)";
        EXPECT_EQ(undoArea(), untouched) << c.what << " (mask dab)";
        brush().size = 6;
        CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    }
}

// Every dab a host lays, into a layer, into the mask or nowhere, grows the undo area by
// its reported edges: right and bottom exclusive, and a dab off the canvas by the edges
// the clip gives it.
TEST_F(DabTest, ExportsGrowTheUndoAreaByEveryDab) {
    struct Dab {
        int32_t x, y;
        enum { Layer, MaskMaker, MaskDab, TooLarge } kind;
    };
    struct Case {
        const char* what;
        std::vector<Dab> dabs;
        std::array<int32_t, 4> area;
    } cases[] = {
        {"one dab", {{10, 12, Dab::Layer}}, {7, 9, 13, 15}},
        {"two dabs", {{10, 12, Dab::Layer}, {20, 4, Dab::Layer}}, {7, 1, 23, 15}},
        {"off to the left", {{-40, 5, Dab::Layer}}, {0, 2, 0, 8}},
        {"off beyond the lower right", {{40, 40, Dab::Layer}}, {31, 31, 32, 32}},
        {"the mask dab", {{16, 16, Dab::MaskDab}}, {13, 13, 19, 19}},
        {"the mask maker", {{10, 10, Dab::MaskMaker}}, {7, 7, 13, 13}},
        {"a tip too large to lay", {{16, 16, Dab::TooLarge}}, {13, 13, 19, 19}},
        {"all kinds", {{10, 12, Dab::Layer}, {26, 27, Dab::MaskDab}, {3, 20, Dab::MaskMaker}}, {0, 9, 29, 30}},
    };
    for (const Case& c : cases) {
        setUndoArea({31, 31, 0, 0});  // nothing changed since the last step
        for (const Dab& d : c.dabs) {
            CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
            brush().size = d.kind == Dab::TooLarge ? 40 : 6;
            if (d.kind == Dab::MaskMaker) CVX_SetMaskMakerOn();
            if (d.kind == Dab::MaskDab)
                CVX_DrawDabGritMask(d.x, d.y);
            else
                CVX_DrawDabGrit(d.x, d.y, kWhite, 0, 0);
        }
        brush().size = 6;
        EXPECT_EQ(undoArea(), c.area) << c.what;
    }
}

// The dab paints in the colour it is given and leaves the brush colour; the export, as
// hosts rely on, makes the dab's colour (high bytes) the brush colour, which the mask dab
// and the blend buffer then paint with.
TEST_F(DabTest, DabPaintsItsArgumentWhileTheExportKeepsItAsTheBrushColour) {
    const RGBA64 brushColour{1000, 2000, 3000, 65535};
    brush().colour = brushColour;
    DrawDabGrit(BrushTargetOf(engine()), 10, 10, {kWhite, 0, kWhite, 65535});
    EXPECT_EQ(pixel(2, 10, 10), (RGBA64{kWhite, 0, kWhite, 65534}));
    EXPECT_EQ(brush().colour, brushColour);

    // White paint protects the mask, black opens it.
    fillMask(65535);
    brush().colour = {0, 0, 0, 65535};
    DrawDabGritMask(BrushTargetOf(engine()), 16, 16, {kWhite, kWhite, kWhite, 65535});
    EXPECT_EQ(engine().mask.plane.at(16, 16), 0);
    CVX_SetMaskMakerOn();
    fillMask(65535);
    DrawDabGrit(BrushTargetOf(engine()), 16, 16, {kWhite, kWhite, kWhite, 65535});
    EXPECT_EQ(engine().mask.plane.at(16, 16), 0);
    EXPECT_EQ(brush().colour, (RGBA64{0, 0, 0, 65535}));

    CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_DrawDabGrit(4, 4, 0x12AB, 0x3456, 0xFFFF);
    EXPECT_EQ(brush().colour, (RGBA64{0x1200, 0x3400, 0xFF00, 65535}));
    CVX_DrawDabGrit(4, 4, kWhite, kWhite, kWhite);
    fillMask(65535);
    CVX_DrawDabGritMask(16, 16);  // the last dab's white
    EXPECT_EQ(engine().mask.plane.at(16, 16), 0);
}

// Paint of one colour goes through the row kernel; the blob lock sends the same dab
// through the pixel-by-pixel walk, which lays the same over pixels whose alpha is above
// the lock's threshold. Both must land the same on every pixel, through the mask, the
// opacity, the solid mode, a colour shift, a turned tip and the canvas edges.
TEST_F(DabTest, RowKernelLaysWhatThePixelWalkLays) {
    struct Case {
        const char* what;
        int32_t mixMode, alpha, mask, solid, colourVary, turned, level;
    } cases[] = {
        {"normal", kMixNormal, 100, 0, 0, 0, 0, 0},
        {"multiply", kMixMultiply, 100, 0, 0, 0, 0, 0},
        {"normal through the mask at 60%", kMixNormal, 60, 1, 0, 0, 0, 0},
        {"multiply through the mask, solid", kMixMultiply, 100, 1, 1, 0, 0, 0},
        {"colour shift", kMixNormal, 80, 0, 0, 90, 0, 0},
        {"turned tip", kMixMultiply, 100, 1, 0, 0, 1, 0},
        {"alpha level", kMixNormal, 100, 0, 0, 0, 0, 30000},
    };
    uint32_t seed = 11;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<RGBA64> under(32 * 32);
    for (RGBA64& p : under) p = {uint16_t(next()), uint16_t(next()), uint16_t(next()), uint16_t(8192 + next() % 57344)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) engine().mask.plane.at(x, y) = uint16_t(x * 2111 + y * 97);
    for (const Case& c : cases) {
        std::vector<RGBA64> laid[2];
        for (int blob = 0; blob < 2; ++blob) {
            CVX_SetRandomSeed(4);
            CVX_SetSize(11);
            CVX_SetTool(1.0f, 0, 0, 0, 150, c.colourVary, 0, 0, 0, 0, 0, 0, 0, "", "", 0);  // a soft tip
            CVX_SetAlpha(c.alpha);
            CVX_SetMixMode(c.mixMode, 255);
            CVX_EnableMask(c.mask);
            CVX_SetSolidBrushMode(c.solid);
            CVX_SetRotateBrushMode(c.turned, 30);
            CVX_SetAlphaLevel(c.level);
            CVX_SetBlobLocked(blob);
            std::copy(under.begin(), under.end(), engine().layers.table[2].writableAll().data());
            for (auto [x, y] : {std::pair{14, 9}, std::pair{2, 30}, std::pair{30, 1}, std::pair{17, 12}})
                CVX_DrawDabGrit(x, y, 50000, 30000, 10000);
            const Plane<RGBA64>& layer = engine().layers.table[2].pixels();
            laid[blob].assign(layer.data(), layer.data() + layer.pixelCount());
        }
        EXPECT_EQ(laid[0], laid[1]) << c.what;
        EXPECT_NE(laid[0], under) << c.what;
    }
}

}  // namespace
}  // namespace calv::test
