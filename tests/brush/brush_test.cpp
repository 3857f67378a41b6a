/*
 * Checks the brush engine through its CVX_ calls and the internals the fixture exposes. It covers
 * the setters, tip shapes, how a dab lays colour, the mask and lock gates, erasing, the paint
 * layer with its dirty and undo rectangles, remixing through the blend buffer, colour vary,
 * rotation, grit reproducibility and the mix modes. Engine tests start from a 32 x 32 canvas with
 * layer 2 current and the random seed at 1. Most expectations are worked from the engine's integer
 * arithmetic, so a changed shift or rounding step shows up as an off-by-one value. Two tests
 * bypass the fixture: one compares the AVX2 and reference row kernels on random rows, the other
 * calls MixPixel directly.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "brush/mix_modes.h"
#include "brush/over_row.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

// The value CVX_SetColor stores for a colour byte of 255 (255 x 256); most dabs below are drawn
// with it.
constexpr uint16_t kWhite = 65280;

class BrushTest : public EngineTest {
protected:
    // A 32 x 32 canvas, layer 2 current and transparent, and a hard round tool of `size`.
    void SetUp() override {
        EngineTest::SetUp();
        // Seed 1 fixes the random draws, such as the 41 the colour-vary test relies on.
        CVX_SetRandomSeed(1);
        makeCanvas(32, 32);
    }
    // Full alpha (100) and density (256) with the given softness and colour vary; every other tool
    // value is zero and both file names are empty.
    static void hardTool(int32_t size, int32_t softness = 0, int32_t colourVary = 0) {
        CVX_SetSize(size);
        CVX_SetAlpha(100);
        CVX_SetDensity(256);
        CVX_SetTool(1.0f, 0, 0, 0, softness, colourVary, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    }
    static BrushSettings& brush() { return engine().brush.settings; }
    // The plane is addressed (column, row); this helper takes the row first.
    static G16 tipAt(int32_t row, int32_t col) { return engine().brush.shapePlane.at(col, row); }
};

TEST_F(BrushTest, SettersStoreTheirArithmetic) {
    // A byte of 255 and 0x1FF both store 65280; CVX_SetColor16 keeps the low 16 bits, so 0x12345
    // stores 0x2345.
    CVX_SetColor(255, 255, 0x1FF);
    EXPECT_EQ(brush().colour, (RGBA64{kWhite, kWhite, kWhite, 65535}));
    CVX_SetColor16(1, 2, 0x12345);
    EXPECT_EQ(brush().colour, (RGBA64{1, 2, 0x2345, 65535}));
    CVX_SetAlpha(50);
    EXPECT_EQ(brush().alphaScaled, 64);
    CVX_SetDensity(256);
    EXPECT_EQ(brush().densityLimit, 255);
    // Strength 100 stores its inverse 156 (256 - 100); strength 0 then changes only the strength.
    CVX_SetBlendStrength(100);
    CVX_SetBlendStrength(0);
    EXPECT_EQ(brush().blendStrength, 0);
    EXPECT_EQ(brush().blendStrengthInv, 156);  // kept from before
    // Amount 255 gives shift 16 and inverse 256 - 255 = 1; amount 127 gives shift 0.
    CVX_SetMixMode(295, 255);
    EXPECT_EQ(brush().mixShift, 16);
    EXPECT_EQ(brush().mixAmountInv, 1);
    CVX_SetMixMode(40, 127);
    EXPECT_EQ(brush().mixShift, 0);
    // 90 degrees is stored as 1.570795 radians, and the sine is taken of that stored value.
    CVX_SetRotateBrushMode(1, 90);
    EXPECT_FLOAT_EQ(brush().rotateRadians, 1.570795f);
    EXPECT_FLOAT_EQ(brush().rotateSin, std::sin(1.570795f));
}

TEST_F(BrushTest, ScaleSizeMapsDabPixelsOntoTheTip) {
    // A 10-pixel tip drawn at scale 5 maps dab pixel k to tip pixel 2k + 1, the middle of each
    // pair.
    CVX_SetSize(10);
    CVX_SetScaleSize(5);
    EXPECT_EQ(brush().scaleSize, 5);
    const int expected[] = {1, 3, 5, 7, 9};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(brush().scaleMap[size_t(k)], expected[k]);
    // Scale 0 is raised to 1. With the size set directly to 1500, a request of 2000 is cut to 999.
    CVX_SetScaleSize(0);
    EXPECT_EQ(brush().scaleSize, 1);
    brush().size = 1500;
    CVX_SetScaleSize(2000);
    EXPECT_EQ(brush().scaleSize, 999);
    CVX_SetSize(5000);  // bounded by the scale map
    EXPECT_EQ(brush().size, 1000);
}

TEST_F(BrushTest, ATipLargerThanTheCanvasBrushLaysNothingButGrowsTheRectangles) {
    hardTool(4);
    CVX_SetSize(40);  // the canvas was made for brushes up to 16
    CVX_SetTool(1.0f, 3, 200, 200, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    // This dab reaches past every canvas edge. No pixel changes, yet the undo rectangle widens to
    // the canvas's full width, 0..32.
    CVX_DrawDabGrit(16, 16, kWhite, 0, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(2, x, y).a, 0);
    EXPECT_EQ(engine().history.undoLeft, 0);
    EXPECT_EQ(engine().history.undoRight, 32);
}

TEST_F(BrushTest, CircularTips) {
    hardTool(9);
    EXPECT_EQ(tipAt(4, 0), 65535);  // distance 4
    EXPECT_EQ(tipAt(0, 0), 0);      // distance 5 > 4.5
    EXPECT_EQ(tipAt(4, 4), 65535);
    hardTool(10, 255);
    EXPECT_EQ(tipAt(5, 5), 65535);
    EXPECT_EQ(tipAt(5, 1), 13107);  // (5 - 4) / 5 x 65535
    EXPECT_EQ(tipAt(5, 0), 0);      // distance 5: (5 - 5) / 5
    // Inverting flips coverage inside the circle only: the centre goes from 65535 to 0 and 13107
    // becomes 52428, while corners outside stay 0.
    brush().invertShape = true;
    CVX_SetBrushShape("", 0);
    EXPECT_EQ(tipAt(5, 5), 0);
    EXPECT_EQ(tipAt(5, 1), 65535 - 13107);
    EXPECT_EQ(tipAt(0, 0), 0);  // outside the circle stays 0
    // The file is unreadable, so the tip falls back to the circle; with the tool's first value at
    // 0.5, its centre reads 32767 instead of 65535.
    CVX_SetTool(0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "no such file.png", 0);
    EXPECT_EQ(tipAt(5, 5), 32767);  // an unreadable source gives the circular tip
}

TEST_F(BrushTest, DabAtTheCornerSamplesTheTipFromItsMiddle) {
    hardTool(10);
    CVX_DrawDabGrit(0, 0, kWhite, 0, 0);
    // x0 = y0 = -5: canvas 0..4 samples tip 5..9.
    EXPECT_EQ(pixel(2, 0, 0), (RGBA64{kWhite, 0, 0, 65534}));
    EXPECT_EQ(pixel(2, 4, 0).a, 65534);  // tip (5, 9): distance 4
    EXPECT_EQ(pixel(2, 5, 0).a, 0);
    EXPECT_EQ(pixel(2, 0, 5).a, 0);
}

TEST_F(BrushTest, NormalLayingRules) {
    hardTool(4);
    struct Case {
        const char* what;
        RGBA64 before;
        int32_t alpha;
        RGBA64 after;
    } cases[] = {
        // a = 65535: each channel (65535 x Pv) >> 16.
        {"opaque over opaque", {100, 200, 300, 65535}, 100, {65279, 0, 65279, 65535}},
        {"over transparent", {100, 200, 300, 0}, 100, {kWhite, 0, kWhite, 65534}},
        // coverage (65535 x 64) >> 7 = 32767; Na = (32767 x 65535) >> 16.
        {"half opacity over transparent", {0, 0, 0, 0}, 50, {kWhite, 0, kWhite, 32766}},
    };
    // Each case rewrites pixel (10, 10) and dabs it with (kWhite, 0, kWhite); only the alpha
    // setting differs between cases.
    for (const Case& c : cases) {
        CVX_SetAlpha(c.alpha);
        setPixel(2, 10, 10, c.before);
        // Over a transparent pixel the colour comes out as the paint's kWhite exactly; over an
        // opaque one it is scaled by 65535 >> 16 to 65279.
        CVX_DrawDabGrit(10, 10, kWhite, 0, kWhite);
        EXPECT_EQ(pixel(2, 10, 10), c.after) << c.what;
    }
}

TEST_F(BrushTest, SoftEdgeOverHalfTransparentPaint) {
    // Tip (5, 1) of a size-10 tip at softness 255 covers 13107; the dab at (10, 10) samples
    // it at pixel (6, 10). a = 13107, Na = 32767 x 13107 / 65535 + 32768 = 39321, and each
    // channel ((D x Da >> 16) x (65535 - a) / 65535 + (a x P >> 16)) x 65535 / Na; multiply
    // adds (65535 - Da) x Pp / 65535 + Dp x Pp / 65535 in place of the plain product term.
    struct Case {
        const char* what;
        int32_t mixMode;
        RGBA64 after;
    } cases[] = {
        {"normal", kMixNormal, {35091, 26666, 61758, 39321}},
        {"multiply", kMixMultiply, {27531, 26666, 60838, 39321}},
    };
    for (const Case& c : cases) {
        hardTool(10, 255);
        CVX_SetMixMode(c.mixMode, 255);
        setPixel(2, 6, 10, {20000, 40000, 60000, 32768});
        CVX_DrawDabGrit(10, 10, kWhite, 0, kWhite);
        EXPECT_EQ(pixel(2, 6, 10), c.after) << c.what;
    }
}

// Rows of every length from 0 to 20 and a long one, at unaligned starts, over pixels of
// every kind (transparent, barely there, half, opaque, anything) at coverages that are zero,
// full or anything, in groups of four alike and mixed; each paint laid by the AVX2 kernel
// and by the reference must leave the same row.
TEST(DabRowKernels, Avx2LaysWhatTheReferenceLays) {
    const DabRowKernels* avx2 = Avx2DabRowKernels();
    if (!avx2) GTEST_SKIP() << "this processor has no AVX2";
    const DabRowKernels& reference = GenericDabRowKernels();
    struct Case {
        const char* what;
        bool multiply;
        uint32_t alpha;  // below 65535 after a whole-dab colour shift
        bool alphaFixed, alphaLevelled;
    } cases[] = {
        {"normal", false, 65535, false, false},
        {"normal, lowered alpha", false, 39321, false, false},
        {"normal, alpha fixed", false, 65535, true, false},
        {"normal, alpha level", false, 65535, false, true},
        {"normal, lowered alpha, alpha level", false, 1000, false, true},
        {"multiply", true, 65535, false, false},
        {"multiply, lowered alpha", true, 39321, false, false},
        {"multiply, alpha fixed", true, 20000, true, false},
        {"multiply, alpha level", true, 65535, false, true},
    };
    // A fixed seed, so any failing row can be reproduced.
    std::mt19937 pick(7);
    const auto any = [&] { return uint16_t(pick() & 0xFFFF); };
    // Edge alphas: empty, the lowest, one byte's worth, half, and the top two.
    const uint16_t alphas[] = {0, 1, 255, 32768, 65534, 65535};
    const uint32_t coverages[] = {0, 1, 65535};
    std::vector<int32_t> lengths(21);
    for (int32_t k = 0; k <= 20; ++k) lengths[size_t(k)] = k;
    // 203 pixels is 50 groups of four plus a tail of 3, giving a long run that ends off a group
    // boundary.
    lengths.push_back(203);
    for (const Case& c : cases) {
        OverRowPaint paint;
        paint.colour[0] = 51200, paint.colour[1] = 12800, paint.colour[2] = 40000;
        paint.alpha = c.alpha;
        paint.multiply = c.multiply;
        paint.alphaFixed = c.alphaFixed;
        paint.alphaLevelled = c.alphaLevelled;
        paint.alphaLevel = c.alphaLevelled ? 30000 : 0;
        bool laidSomething = false;
        for (const int32_t length : lengths)
            for (int32_t start = 0; start < 3; ++start) {
                // The start pixels placed before the row let both kernels begin at offsets 0, 1
                // and 2 from the buffer's start.
                std::vector<RGBA64> before(size_t(start + length));
                std::vector<uint32_t> coverage(before.size());
                for (size_t i = 0; i < before.size(); ++i) {
                    // About half the pixels take one of the edge alphas; the rest take any value.
                    const uint16_t a = pick() % 2 ? alphas[pick() % 6] : any();
                    before[i] = {any(), any(), any(), a};
                }
                for (size_t i = 0; i < coverage.size(); i += 4) {
                    // Kinds 0..2 make a group of four alike coverages (0, 1 or 65535); kind 3
                    // picks per pixel among those or any value.
                    const uint32_t kind = pick() % 4;  // all alike, or mixed
                    for (size_t k = i; k < std::min(i + 4, coverage.size()); ++k)
                        coverage[k] = kind < 3 ? coverages[kind] : pick() % 2 ? coverages[pick() % 3] : any();
                }
                std::vector<RGBA64> wide = before, plain = before;
                avx2->layOver(wide.data() + start, coverage.data() + start, length, paint);
                reference.layOver(plain.data() + start, coverage.data() + start, length, paint);
                ASSERT_EQ(wide, plain) << c.what << ", " << length << " pixels from " << start;
                // Guards against a case whose paint changes nothing, which would let the equality
                // pass trivially.
                laidSomething = laidSomething || plain != before;
            }
        EXPECT_TRUE(laidSomething) << c.what;
    }
}

TEST_F(BrushTest, MaskAndLocksGateTheDab) {
    hardTool(4);
    // Mask 0 under the dab's centre keeps that pixel empty while its neighbour at (11, 10) is
    // laid.
    engine().mask.plane.at(10, 10) = 0;
    CVX_DrawDabGrit(10, 10, kWhite, kWhite, kWhite);
    EXPECT_EQ(pixel(2, 10, 10).a, 0);
    EXPECT_EQ(pixel(2, 11, 10).a, 65534);

    setPixel(2, 20, 20, {1, 2, 3, 4000});
    // Colour lock keeps the pixel's colour channels while the dab still builds its alpha.
    CVX_SetColorLocked(1);
    CVX_DrawDabGrit(20, 20, kWhite, kWhite, kWhite);
    EXPECT_EQ(pixel(2, 20, 20).r, 1);
    EXPECT_GT(pixel(2, 20, 20).a, 4000);
    CVX_SetColorLocked(0);

    CVX_SetLayer(1);  // the background: colour only, never alpha
    setPixel(1, 5, 25, {0, 0, 0, 1000});
    CVX_DrawDabGrit(5, 25, kWhite, 0, 0);
    EXPECT_EQ(pixel(1, 5, 25).a, 1000);
    // The background's red reaches 65279, as an opaque lay gives, yet its alpha stays at 1000.
    EXPECT_EQ(pixel(1, 5, 25).r, 65279);
}

TEST_F(BrushTest, EraseAndTheBlobLock) {
    hardTool(4);
    struct Case {
        uint16_t alphaBefore;
        bool blob;
        uint16_t alphaAfter;
    } cases[] = {{40000, false, 0}, {8191, true, 8191}, {20000, true, 9215}};
    for (const Case& c : cases) {
        setPixel(2, 8, 8, {7, 8, 9, c.alphaBefore});
        CVX_SetBlobLocked(c.blob);
        // Set again in each case, since each dab switches erase mode off.
        CVX_SetEraseModeOn();
        CVX_DrawDabGrit(8, 8, kWhite, kWhite, kWhite);
        EXPECT_EQ(pixel(2, 8, 8), (RGBA64{7, 8, 9, c.alphaAfter})) << c.alphaBefore;
        EXPECT_FALSE(brush().eraseModeOn);  // consumed by the dab
    }
}

TEST_F(BrushTest, DabsGoToThePaintLayerAndGrowTheRectangles) {
    hardTool(6);
    // While a paint layer exists, dabs go there instead of layer 2 until it is merged.
    CVX_CreatePaintLayer(100, "Normal");
    CVX_DrawDabGrit(10, 12, kWhite, 0, 0);
    EXPECT_EQ(pixel(2, 10, 12).a, 0);
    EXPECT_EQ(engine().layers.paint.pixels().at(10, 12).a, 65534);
    const DirtyRect& d = engine().layers.paint.dirty;
    // A size-6 dab at (10, 12) marks x 7..13 and y 9..15.
    EXPECT_EQ((std::vector<int32_t>{d.left, d.top, d.right, d.bottom}), (std::vector<int32_t>{7, 9, 13, 15}));
    CVX_DrawDabGrit(-40, 5, kWhite, 0, 0);  // wholly off the canvas: still grows the rectangles
    EXPECT_EQ(d.left, 0);  // xs = max(-43, 0)
    EXPECT_EQ(d.top, 2);
    // The undo rectangle grows the same way: its top follows the off-canvas dab to 2, while its
    // right stays 13 from the first dab.
    const HistoryState& h = engine().history;
    EXPECT_EQ(h.undoRight, 13);
    EXPECT_EQ(h.undoTop, 2);
    CVX_MergePaintLayer(2);
    EXPECT_EQ(pixel(2, 10, 12), (RGBA64{kWhite, 0, 0, 65534}));
}

TEST_F(BrushTest, RemixCarriesPaintInTheBlendBuffer) {
    hardTool(4);
    // A white blend buffer over a white pixel, dabbed with black paint, shows the buffer's colour
    // laid instead of the brush colour.
    CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 128, 0, 1, 0, 0, 0, "", "", 0);
    engine().brush.blendBuffer.fill({65535, 65535, 65535, 65535});
    setPixel(2, 10, 10, {65535, 65535, 65535, 65535});
    CVX_DrawDabGrit(10, 10, 0, 0, 0);
    // Laid: ((1 x 65535) >> 8) + ((65535 x 65535) >> 8), >> 8 = 65534.
    EXPECT_EQ(pixel(2, 10, 10), (RGBA64{65534, 65534, 65534, 65534}));
    // The tip pixel under (10, 10) is (2, 2): min(((128 x 65535 + 128 x 65535) >> 8) + 1, 65535).
    EXPECT_EQ(engine().brush.blendBuffer.at(2, 2), (RGBA64{65535, 65535, 65535, 65535}));
}

TEST_F(BrushTest, ColourVaryShiftsTheWholeDab) {
    hardTool(4, 0, 100);
    // Brush colour (100 << 8, 0, 0) with colour vary 100: the shift of 2304 is added to every
    // channel.
    CVX_DrawDabGrit(10, 10, 100 << 8, 0, 0);
    // Seed 1: the first draw is 41; o = (50 - 41) x 256.
    EXPECT_EQ(pixel(2, 10, 10), (RGBA64{25600 + 2304, 2304, 2304, 65534}));
}

TEST_F(BrushTest, RotationByZeroEqualsTheUnrotatedDab) {
    // Five soft dabs of size 7 are laid on layer 2, then the same dabs on a new layer 3 with
    // rotation mode 1 at 0 degrees; every pixel must match.
    hardTool(7, 128);
    for (int i = 0; i < 5; ++i) CVX_DrawDabGrit(5 + i * 4, 9 + i, kWhite, 30000, 0);
    ASSERT_EQ(CVX_CreateLayer(3, 32, 32), 1);
    CVX_SetLayer(3);
    CVX_SetRotateBrushMode(1, 0);
    for (int i = 0; i < 5; ++i) CVX_DrawDabGrit(5 + i * 4, 9 + i, kWhite, 30000, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(2, x, y), pixel(3, x, y)) << x << "," << y;
}

TEST_F(BrushTest, GritToolsAreReproducibleForASeed) {
    // Each stroke resets the seed to 77 before its settings, so both strokes draw the same random
    // sequence.
    auto stroke = [](int slot) {
        CVX_SetRandomSeed(77);
        CVX_SetSize(12);
        CVX_SetAlpha(100);
        CVX_SetDensity(200);
        CVX_SetPixColorVary(40);
        CVX_SetPixLumVary(30);
        CVX_SetTool(1.0f, 2, 120, 160, 60, 20, 3, 0, 0, 0, 0, 0, 0, "", "", 0);
        CVX_SetLayer(slot);
        for (int i = 0; i < 12; ++i) {
            CVX_DrawDabGrit(3 + i * 2, 16 + (i % 3), 40000, 20000, 60000);
            CVX_DecDrawingLength();
        }
    };
    ASSERT_EQ(CVX_CreateLayer(3, 32, 32), 1);
    stroke(2);
    stroke(3);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(2, x, y), pixel(3, x, y)) << x << "," << y;
    // One dab of the same tool shows holes where the grit is empty.
    ASSERT_EQ(CVX_CreateLayer(4, 32, 32), 1);
    CVX_SetLayer(4);
    CVX_DrawDabGrit(16, 16, 40000, 20000, 60000);
    // The 5 x 5 block round the dab's centre must hold both laid pixels and grit holes.
    int laid = 0, gaps = 0;
    for (int y = 14; y < 19; ++y)
        for (int x = 14; x < 19; ++x) (pixel(4, x, y).a ? laid : gaps)++;
    EXPECT_GT(laid, 0);
    EXPECT_GT(gaps, 0);
}

TEST_F(BrushTest, DensityZeroLaysNothingWhileGritIsOn) {
    CVX_SetSize(8);
    CVX_SetAlpha(100);
    CVX_SetDensity(0);
    CVX_SetTool(1.0f, 2, 255, 255, 0, 0, 1, 0, 0, 0, 0, 0, 0, "", "", 0);
    CVX_DrawDabGrit(10, 10, kWhite, 0, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pixel(2, x, y).a, 0);
}

TEST_F(BrushTest, MaskMakerDabsLeaveTheLayerUntilTheNextTool) {
    hardTool(6);
    // In mask-maker mode two dabs leave layer 2 untouched, and the mode lasts until hardTool sets
    // a new tool.
    CVX_SetMaskMakerOn();
    CVX_DrawDabGrit(10, 10, kWhite, 0, 0);
    CVX_DrawDabGrit(12, 10, kWhite, 0, 0);
    EXPECT_EQ(pixel(2, 10, 10).a, 0);
    EXPECT_TRUE(brush().maskMakerOn);
    hardTool(6);
    EXPECT_FALSE(brush().maskMakerOn);
}

// Mix modes through their rule, coverage and adjustment steps.
TEST(MixModes, CasesOfTheTables) {
    BrushSettings b;
    // Mode 249 chooses between banks 0 and 1 by the paint's L: 32767 picks bank 1 and 32766 picks
    // bank 0.
    b.banks = {RGBA64{1000, 1000, 1000, 65535}, RGBA64{2000, 2000, 2000, 65535}, RGBA64{}, RGBA64{}};
    struct Case {
        const char* what;
        int32_t mode, amount;
        // P is the paint with its alpha, w its coverage and D the pixel under it; out0 is the red
        // result and alpha the new alpha.
        uint32_t P[4], w, D[4];
        uint32_t out0, alpha;
    } cases[] = {
        // 65535 - ((35535 x 65535) >> 16): the pixel, up to the shift's truncation.
        {"screen of black paint keeps the pixel", 34, 256, {0, 0, 0, 65535}, 65535, {30000, 0, 0, 65535}, 30001, 65535},
        {"dodge with white paint", 43, 256, {65535, 0, 0, 65535}, 65535, {5, 0, 0, 65535}, 65535, 65535},
        {"dodge with 65534 over 32768", 43, 256, {65534, 0, 0, 65535}, 65535, {32768, 0, 0, 65535}, 65535, 65535},
        {"burn with paint 1 over black", 44, 256, {1, 0, 0, 65535}, 65535, {0, 0, 0, 65535}, 0, 65535},
        {"bank 1 at L 32767", 249, 256, {32767, 32767, 32767, 65535}, 65535, {0, 0, 0, 65535}, 2000, 65535},
        {"bank 0 at L 32766", 249, 256, {32766, 32767, 32767, 65535}, 65535, {0, 0, 0, 65535}, 1000, 65535},
        {"black paint keeps the pixel", 256, 256, {0, 0, 0, 65535}, 65535, {12345, 0, 0, 65535}, 12345, 65535},
        {"shift 16 clears", 295, 255, {65280, 0, 0, 65535}, 65535, {1, 0, 0, 65535}, 0, 65535},
        {"grey by brightness", 340, 256, {65280, 65280, 65280, 65535}, 65535, {0, 0, 0, 65535}, 32767, 65280},
        {"white over white at half coverage", 34, 256, {65535, 0, 0, 65535}, 32768, {65535, 0, 0, 65535}, 65535, 65535},
        // Da = 32768 under full coverage: k = 65535, the pixel takes the paint colour first.
        {"half-transparent pixel pulled to paint", 35, 256, {20000, 0, 0, 65535}, 65535, {60000, 0, 0, 32768}, 19999, 65535},
        {"amount 0 gives the paint", 37, 0, {20000, 0, 0, 65535}, 65535, {60000, 0, 0, 65535}, 20000, 65535},
    };
    for (const Case& c : cases) {
        b.mixMode = c.mode;
        b.mixAmount = c.amount;
        // (amount - 127) / 127 x 16, truncated: 255 and 256 give 16, 127 gives 0, 0 gives -16. The
        // shifts for 255 and 127 match what CVX_SetMixMode stored in the setter test.
        b.mixShift = int32_t((c.amount - 127) * (1.0 / 127) * 16);
        const MixResult r = MixPixel(b, c.P, c.w, c.D, false);
        EXPECT_EQ(r.out[0], c.out0) << c.what;
        EXPECT_EQ(r.alpha, c.alpha) << c.what;
    }
}

}  // namespace
}  // namespace calv::test
