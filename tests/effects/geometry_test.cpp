// Geometry of the whole picture through the exports: every used layer rebuilt at its new
// size while the canvas keeps its own; and the resampler and seam carver on plain pictures,
// the named filters compared with PIL's resize where PIL has the same filter.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/picture_view.h"
#include "imaging/named_resize.h"
#include "imaging/seam_carving.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

// Each of these fourteen names goes to both ResizeByName and CVX_IPLResize; the refusal cases
// below expect the exact spelling, so "lanczos3" or "bicubic" is turned away.
const char* const kFilters[] = {"Box",     "Triangle", "Hamming",  "Gaussian", "Bell",    "B-Spline", "Cubic 1",
                                "Cubic 2", "Lanczos3", "Mitchell", "Sinc",     "Hermite", "Hanning",  "Catrom"};
// These four names are passed only to CVX_IPLResize; the ResizeByName tests use kFilters alone.
const char* const kOpenCVMethods[] = {"Area Average", "Nearest Neighbor", "Bilinear", "Bicubic"};

// A picture whose every pixel differs from its neighbours: colour from position, opaque.
std::vector<uint8_t> Patterned(int32_t w, int32_t h) {
    // A packed RGBA picture: four bytes a pixel, row stride w * 4, no padding.
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // The uint8_t cast wraps, which keeps neighbours distinct: at (7, 3) the sum 259 + 33
            // = 292 stores as 36.
            q[0] = uint8_t(x * 37 + y * 11);
            // Green swings 128 ± 100, so it stays within 28..228 before truncation.
            q[1] = uint8_t(128 + 100 * std::sin(x * 0.4) * std::cos(y * 0.3));
            q[2] = uint8_t(x * y);
            // Every pixel is opaque, so alpha weighting plays no part in what any resampler
            // returns for it.
            q[3] = 255;
        }
    return p;
}

// A smooth opaque picture whose resampled values stay within 0..255, so that no resampler
// has to clip between its two passes.
std::vector<uint8_t> Smooth(int32_t w, int32_t h) {
    std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Each channel stays within roughly 48..208, which leaves room for filters with
            // negative lobes to overshoot without reaching 0 or 255.
            q[0] = uint8_t(128 + 80 * std::sin(x * 0.3 + y * 0.2));
            q[1] = uint8_t(128 + 80 * std::cos(x * 0.25) * std::sin(y * 0.35));
            q[2] = uint8_t(128 + 60 * std::sin((x + y) * 0.15));
            q[3] = 255;
        }
    return p;
}

// Each case calls reset() and builds its own canvas; the helpers read a slot's layer and narrow it
// to 8 bits for exact comparisons.
class GeometryTest : public EngineTest {
protected:
    // Background in slot 1, slot 2 transparent but for a red pixel at `mark`, canvas w x h.
    void canvasWithMark(int32_t w, int32_t h, int32_t mx, int32_t my, bool keepAlpha = false) {
        makeCanvas(w, h);
        // The third argument sets slot 2's keep-alpha flag, which later cases read back as
        // layer(2).keepAlpha.
        CVX_SetLayerOptions(2, 1, keepAlpha ? 1 : 0, 100, "Normal");
        // 65280 is 0xFF00, which narrows to 255 by the >> 8 in at(), so isRed matches the mark
        // exactly.
        setPixel(2, mx, my, {65280, 0, 0, 65535});
    }
    // A reference into the layer table, indexed by slot number, so it reflects sizes after any
    // rebuild.
    static const Layer& layer(int32_t slot) { return engine().layers.table[size_t(slot)]; }
    // A pixel narrowed to 8 bits a channel.
    static RGBA32 at(int32_t slot, int32_t x, int32_t y) {
        // Only the high byte of each 16-bit channel is kept; low-byte noise makes no difference to
        // the 8-bit checks.
        const RGBA64 p = pixel(slot, x, y);
        return {uint8_t(p.r >> 8), uint8_t(p.g >> 8), uint8_t(p.b >> 8), uint8_t(p.a >> 8)};
    }
    static bool isRed(RGBA32 p) { return p.r == 255 && p.g == 0 && p.b == 0 && p.a == 255; }
    // Only alpha is looked at: a transparent pixel counts as clear whatever colour it still holds.
    static bool isClear(RGBA32 p) { return p.a == 0; }
    static bool isWhite(RGBA32 p) { return p.r == 255 && p.g == 255 && p.b == 255 && p.a == 255; }
    // Where slot 2's one red pixel is now; (-1, -1) when none or more than one.
    static std::pair<int32_t, int32_t> redAt() {
        std::pair<int32_t, int32_t> found{-1, -1};
        int n = 0;
        // The scan uses slot 2's own size rather than the canvas size, so after a quarter turn it
        // walks the 200 x 300 layer.
        for (int32_t y = 0; y < layer(2).height(); ++y)
            for (int32_t x = 0; x < layer(2).width(); ++x)
                if (isRed(at(2, x, y))) found = {x, y}, ++n;
        // A lost mark and a mark smeared into two red pixels both give (-1, -1), so a move that
        // duplicates the pixel fails as well.
        return n == 1 ? found : std::pair<int32_t, int32_t>{-1, -1};
    }
    static void expectSize(int32_t slot, int32_t w, int32_t h) {
        EXPECT_EQ(layer(slot).width(), w) << "slot " << slot;
        EXPECT_EQ(layer(slot).height(), h) << "slot " << slot;
    }
};

TEST_F(GeometryTest, FlipsMirrorEveryLayerInPlaceAndKeepAlphaStaysPut) {
    struct Case {
        void (*flip)();
        int32_t x, y;  // where the mark at (3, 5) of a 20 x 12 canvas lands
    };
    // Mirroring maps x to W - 1 - x or y to H - 1 - y: on 20 x 12, (3, 5) becomes (16, 5) or (3,
    // 6).
    const Case cases[] = {{CVX_IPLFlipHorizontal, 16, 5}, {CVX_IPLFlipVertical, 3, 6}};
    for (const Case& c : cases) {
        reset();
        canvasWithMark(20, 12, 3, 5);
        c.flip();
        expectSize(2, 20, 12);
        EXPECT_EQ(redAt(), std::make_pair(c.x, c.y));
        // The white background in slot 1 is mirrored too and stays white at the corner.
        EXPECT_TRUE(isWhite(at(1, 0, 0)));

        // Under keep-alpha the colour moves and the alpha stays where it was.
        reset();
        canvasWithMark(20, 12, 3, 5, true);
        c.flip();
        EXPECT_TRUE(layer(2).keepAlpha);
        // Under keep-alpha the opaque alpha stays at the old spot (3, 5), while the red colour
        // lands where the mark moves to with alpha 0.
        EXPECT_EQ(at(2, 3, 5).a, 255);
        EXPECT_EQ(at(2, c.x, c.y).a, 0);
        EXPECT_EQ(at(2, c.x, c.y).r, 255);
    }
}

TEST_F(GeometryTest, QuarterTurnsRebuildLayersAtTheExchangedSizeAndLeaveTheCanvas) {
    struct Case {
        void (*turn)();
        int32_t x, y;  // where the mark at (10, 20) of a 300 x 200 canvas lands
    };
    // A left turn sends (x, y) to (y, W - 1 - x) = (20, 299 - 10 = 289); a right turn sends it to
    // (H - 1 - y, x) = (199 - 20 = 179, 10).
    const Case cases[] = {{CVX_IPLRotateLeft, 20, 289}, {CVX_IPLRotateRight, 179, 10}};
    for (const Case& c : cases) {
        for (const bool keepAlpha : {false, true}) {
            reset();
            canvasWithMark(300, 200, 10, 20, keepAlpha);
            c.turn();
            expectSize(1, 200, 300);
            expectSize(2, 200, 300);
            // Only the layers are rebuilt at 200 x 300; the canvas record keeps 300 x 200.
            EXPECT_EQ(engine().canvas.width, 300);
            EXPECT_EQ(engine().canvas.height, 200);
            // The alpha turns with the colour, keep-alpha or not, and the flag survives.
            EXPECT_EQ(redAt(), std::make_pair(c.x, c.y)) << "keepAlpha " << keepAlpha;
            // The mark's old position now lies inside the rotated layer and must read as
            // transparent, not as a leftover red.
            EXPECT_TRUE(isClear(at(2, 10, 20)));
            EXPECT_EQ(layer(2).keepAlpha, keepAlpha);
            EXPECT_TRUE(isWhite(at(1, 199, 299)));
        }
    }
}

TEST_F(GeometryTest, ResizePagePlacesThePictureByAnchorWithAWhiteBackgroundMargin) {
    struct Case {
        const char* anchor;
        int32_t w, h;  // the new page of a 30 x 20 canvas
        int32_t ox, oy;
    };
    // Offsets follow the anchor with integer halving toward zero: MC 50 x 40 from 30 x 20 gives
    // (20 / 2, 20 / 2) = (10, 10); MC 21 x 11 gives -9 / 2 = -4 on both axes; ML 51 x 41 gives 21
    // / 2 = 10. The lower-case "mc" expects the same zero offset as TL.
    const Case cases[] = {
        {"MC", 50, 40, 10, 10}, {"TL", 50, 40, 0, 0},     {"TR", 50, 40, 20, 0},
        {"BC", 50, 40, 10, 20}, {"BR", 50, 40, 20, 20},   {"ML", 51, 41, 0, 10},
        {"mc", 50, 40, 0, 0},   {"BR", 20, 10, -10, -10}, {"MC", 21, 11, -4, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anchor) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
        reset();
        // Keep-alpha is turned on here so the check further down can show that the page resize
        // keeps the flag.
        canvasWithMark(30, 20, 12, 14, true);
        CVX_IPLResizePage(c.w, c.h, c.anchor);
        expectSize(1, c.w, c.h);
        expectSize(2, c.w, c.h);
        EXPECT_EQ(redAt(), std::make_pair(12 + c.ox, 14 + c.oy));
        EXPECT_TRUE(layer(2).keepAlpha);
        // Every corner of the new page: the margin where the old picture does not reach.
        for (const auto& [x, y] : {std::pair{0, 0}, {c.w - 1, 0}, {0, c.h - 1}, {c.w - 1, c.h - 1}}) {
            EXPECT_TRUE(isWhite(at(1, x, y)));
            EXPECT_TRUE(isClear(at(2, x, y)));
        }
    }
}

TEST_F(GeometryTest, CropClipsToTheCanvasAndAnEmptyRectangleChangesNothing) {
    struct Case {
        int32_t left, top, right, bottom;
        int32_t w, h;  // the new size of a 40 x 30 canvas; 40 x 30 for no change
        int32_t ox, oy;
    };
    // Right and bottom are exclusive and the rectangle is clipped to the canvas: (5, 6, 25, 28)
    // gives 20 x 22, and (30, 0, 100, 100) clips to 30..40 and gives 10 x 30. The cases with zero
    // width, inverted corners or no overlap with the canvas expect the 40 x 30 size left
    // unchanged.
    const Case cases[] = {
        {5, 6, 25, 28, 20, 22, -5, -6},     {-5, -5, 20, 30, 20, 30, 0, 0}, {30, 0, 100, 100, 10, 30, -30, 0},
        {10, 10, 10, 50, 40, 30, 0, 0},     {20, 20, 10, 10, 40, 30, 0, 0}, {500, 500, 600, 600, 40, 30, 0, 0},
        {-60, -60, -10, -10, 40, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom);
        reset();
        canvasWithMark(40, 30, 33, 18);
        CVX_IPLCrop(c.left, c.top, c.right, c.bottom);
        expectSize(1, c.w, c.h);
        expectSize(2, c.w, c.h);
        // The mark at (33, 18) survives only when its shifted position lies inside the new size;
        // in the first case 33 - 5 = 28 ≥ 20, so it is cropped away.
        const bool kept = 33 + c.ox >= 0 && 33 + c.ox < c.w && 18 + c.oy >= 0 && 18 + c.oy < c.h;
        EXPECT_EQ(redAt(), kept ? std::make_pair(33 + c.ox, 18 + c.oy) : std::make_pair(-1, -1));
    }
}

TEST_F(GeometryTest, EveryMethodResizesEveryLayerAndKeepsAFlatColourFlat) {
    std::vector<const char*> methods(std::begin(kFilters), std::end(kFilters));
    methods.insert(methods.end(), std::begin(kOpenCVMethods), std::end(kOpenCVMethods));
    for (const char* method : methods) {
        for (const auto& [w, h] : {std::pair{23, 17}, {61, 45}}) {
            SCOPED_TRACE(std::string(method) + " to " + std::to_string(w) + " x " + std::to_string(h));
            reset();
            makeCanvas(40, 30);
            CVX_SetLayerOptions(2, 1, 1, 100, "Normal");
            // A flat colour with half alpha: any filter weights whose sum is not 1, or any
            // unpremultiply error, would move it off 200, 100, 50, 128.
            engine().layers.table[2].fill({200 << 8, 100 << 8, 50 << 8, 128 << 8});
            CVX_IPLResize(w, h, method);
            expectSize(1, w, h);
            expectSize(2, w, h);
            EXPECT_TRUE(layer(2).keepAlpha);
            // Only every third column of every fourth row is sampled, to keep the 18 methods × 2
            // sizes loop short.
            for (int32_t y = 0; y < h; y += 4)
                for (int32_t x = 0; x < w; x += 3) {
                    const RGBA32 p = at(2, x, y);
                    // The summed difference over four channels may be at most 1, which allows a
                    // single rounding step in one channel.
                    ASSERT_LE(std::abs(p.r - 200) + std::abs(p.g - 100) + std::abs(p.b - 50) + std::abs(p.a - 128), 1)
                        << x << ", " << y;
                    ASSERT_TRUE(isWhite(at(1, x, y))) << x << ", " << y;
                }
        }
    }
}

TEST_F(GeometryTest, RefusedArgumentsChangeNothing) {
    struct Case {
        const char* what;
        void (*call)();
    };
    // Each of these calls is refused before any layer changes; 200000 exceeds every layer width
    // this canvas could hold.
    const Case cases[] = {
        {"lower-case method", [] { CVX_IPLResize(20, 20, "bicubic"); }},
        {"no method", [] { CVX_IPLResize(20, 20, nullptr); }},
        {"zero width", [] { CVX_IPLResize(0, 20, "Lanczos3"); }},
        {"negative height", [] { CVX_IPLResize(20, -3, "Bilinear"); }},
        {"wider than any layer", [] { CVX_IPLResize(200000, 20, "Box"); }},
        {"page of zero height", [] { CVX_IPLResizePage(20, 0, "MC"); }},
        {"huge page", [] { CVX_IPLResizePage(2000000000, 2000000000, "MC"); }},
        {"seam carving to zero", [] { CVX_IPLSeamCarvingRGBA(0, 30, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        canvasWithMark(40, 30, 7, 8);
        c.call();
        expectSize(1, 40, 30);
        expectSize(2, 40, 30);
        EXPECT_EQ(redAt(), std::make_pair(7, 8));
        // A refused argument leaves the last-error text empty; this is what sets refusal apart
        // from the failed work image in the next test.
        EXPECT_STREQ(CVX_GetLastError(), "");
    }
}

TEST_F(GeometryTest, AWorkImageThatCannotBeHadChangesNothingAndNamesTheExport) {
    struct Case {
        const char* text;
        void (*call)();
    };
    // Each case expects its own exact last-error text, compared character for character, including
    // the seam carver's case.
    const Case cases[] = {
        {"IPLFlipHorizontal Excpt", CVX_IPLFlipHorizontal},
        {"IPLVlipVertical Excpt", CVX_IPLFlipVertical},
        {"IPLRotateLeft Excpt", CVX_IPLRotateLeft},
        {"IPLRotateRight Excpt", CVX_IPLRotateRight},
        {"IPLResize Excpt", [] { CVX_IPLResize(20, 10, "Catrom"); }},
        {"IPLResizePage Excpt", [] { CVX_IPLResizePage(50, 50, "TL"); }},
        {"IPLCrop Excpt", [] { CVX_IPLCrop(1, 1, 20, 20); }},
        {"IPLResize Excpt", [] { CVX_IPLSeamCarvingRGBA(30, 30, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        reset();
        canvasWithMark(40, 30, 7, 8);
        // This makes the work-image allocation fail for the call that follows; it is switched back
        // before the asserts so later cases and tests allocate normally.
        FailBlocksForTesting(0, 1);
        c.call();
        FailBlocksForTesting(0, 0);
        EXPECT_STREQ(CVX_GetLastError(), c.text);
        expectSize(2, 40, 30);
        // Despite the failure, slot 2 keeps both its size and its mark, so nothing is half
        // applied.
        EXPECT_EQ(redAt(), std::make_pair(7, 8));
    }
}

TEST_F(GeometryTest, SeamCarvingChangesOnlyTheWidthAndTheMaskKeepsItsOpenPixels) {
    // Slot 2: busy columns 0..9 and 30..39, a flat red band 10..29 that seams go through
    // first. With the mask enabled and open over the band's left half only, those ten red
    // columns stay in every row; without it the seams take all but five of the band's.
    struct Case {
        bool mask;
        int32_t minReds, maxReds;
    };
    // Without the mask, 40 → 25 removes 15 columns, all from the flat band, which leaves 20 − 15 =
    // 5 reds a row; with the mask, the ten open red columns must stay and at most the band's 20
    // remain.
    const Case cases[] = {{false, 5, 5}, {true, 10, 20}};
    const std::vector<uint8_t> busy = Patterned(40, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask ? "mask" : "no mask");
        reset();
        makeCanvas(40, 30);
        // Keep-alpha is off for slot 2, so the carver moves alpha along with colour.
        CVX_SetLayerOptions(2, 1, 0, 100, "Normal");
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                const uint8_t* q = &busy[(size_t(y) * 40 + size_t(x)) * 4];
                setPixel(2, x, y,
                         x >= 10 && x < 30 ? RGBA64{65280, 0, 0, 65535}
                                           : RGBA64{uint16_t(q[0] << 8), uint16_t(q[1] << 8), 0, 65535});
            }
        // The whole mask is set to 0 first, and the loop below then opens columns 10..19 by
        // writing 65535 there.
        fillMask(0);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 10; x < 20; ++x) engine().mask.plane.at(x, y) = 65535;
        CVX_EnableMask(c.mask ? 1 : 0);
        // A height of 99 is asked for, but the asserts expect 30, so the argument has no effect on
        // height.
        CVX_IPLSeamCarvingRGBA(25, 99, 0);
        // Only the width changes: the canvas height stays whatever height is asked.
        expectSize(1, 25, 30);
        expectSize(2, 25, 30);
        for (int32_t y = 0; y < 30; ++y) {
            int reds = 0;
            for (int32_t x = 0; x < 25; ++x) reds += isRed(at(2, x, y));
            EXPECT_GE(reds, c.minReds) << "row " << y;
            EXPECT_LE(reds, c.maxReds) << "row " << y;
        }
    }
}

// ---- The resampler and the seam carver on plain pictures --------------------------------

TEST(NamedResize, EveryFilterIsExactAtScaleOneAlongEachAxis) {
    const std::vector<uint8_t> in = Patterned(31, 19);
    for (const char* name : kFilters) {
        // Filling the output with 7 first means a byte the resampler never writes would show up as
        // a mismatch.
        std::vector<uint8_t> out(in.size(), 7);
        ASSERT_TRUE(ResizeByName(ConstBytePicture::packed(in.data(), 31, 19, 4), BytePicture::packed(out.data(), 31, 19, 4), name)) << name;
        EXPECT_EQ(out, in) << name;
        // Only the height changes: each column resampled on its own, the width copied.
        std::vector<uint8_t> tall(31 * 40 * 4), narrowTall(31 * 40 * 4);
        ASSERT_TRUE(ResizeByName(ConstBytePicture::packed(in.data(), 31, 19, 4), BytePicture::packed(tall.data(), 31, 40, 4), name));
        std::vector<uint8_t> column(19 * 4), columnOut(40 * 4);
        // Columns 0, 10, 20 and 30 are checked as samples rather than every column.
        for (int32_t x = 0; x < 31; x += 10) {
            for (int32_t y = 0; y < 19; ++y)
                std::memcpy(&column[size_t(y) * 4], &in[(size_t(y) * 31 + size_t(x)) * 4], 4);
            ASSERT_TRUE(ResizeByName(ConstBytePicture::packed(column.data(), 1, 19, 4), BytePicture::packed(columnOut.data(), 1, 40, 4), name));
            for (int32_t y = 0; y < 40; ++y)
                ASSERT_EQ(std::memcmp(&columnOut[size_t(y) * 4], &tall[(size_t(y) * 31 + size_t(x)) * 4], 4), 0)
                    << name << " column " << x << " row " << y;
        }
    }
    uint8_t dst[16] = {};
    // A wrong-case name and a zero-width target both make ResizeByName return false.
    EXPECT_FALSE(ResizeByName(ConstBytePicture::packed(in.data(), 31, 19, 4), BytePicture::packed(dst, 2, 2, 4), "lanczos3"));
    EXPECT_FALSE(ResizeByName(ConstBytePicture::packed(in.data(), 31, 19, 4), BytePicture::packed(dst, 0, 2, 4), "Box"));
}

TEST(NamedResize, TransparentPixelsLendNoColour) {
    // Red opaque beside transparent black: resampled, the red stays red where it shows.
    std::vector<uint8_t> in(16 * 4 * 4, 0);
    // The left 8 of 16 columns are opaque red; the right half is all zero, i.e. transparent black.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            in[(size_t(y) * 16 + size_t(x)) * 4 + 0] = 255, in[(size_t(y) * 16 + size_t(x)) * 4 + 3] = 255;
    for (const char* name : kFilters) {
        std::vector<uint8_t> out(11 * 3 * 4);
        ASSERT_TRUE(ResizeByName(ConstBytePicture::packed(in.data(), 16, 4, 4), BytePicture::packed(out.data(), 11, 3, 4), name));
        for (size_t i = 0; i < out.size(); i += 4)
            if (out[i + 3] > 8) {
                // Red ≥ 250 means the transparent black contributed next to no colour: weighting
                // colour by alpha keeps the visible red undiluted.
                EXPECT_GE(out[i], 250) << name << " pixel " << i / 4 << " alpha " << +out[i + 3];
            }
    }
}

// PIL's resize of the same picture by the filter PIL has under another name. PIL leaves
// out what lies past the edge where we repeat the edge pixel, so only pixels whose window
// stays inside the picture are compared.
TEST(NamedResize, FiltersMatchPILWherePILHasThem) {
    struct Case {
        const char* name;
        const char* pil;
        // The filter's half-width in source pixels at scale one; below it is widened by the shrink
        // factor.
        double support;
    };
    const Case cases[] = {{"Box", "BOX", 0.5},
                          {"Triangle", "BILINEAR", 1},
                          {"Hamming", "HAMMING", 1},
                          {"Catrom", "BICUBIC", 2},
                          {"Lanczos3", "LANCZOS", 3}};
    const int32_t w = 60, h = 44;
    const std::vector<uint8_t> in = Smooth(w, h);
    // The directory name includes the process id, so test runs in parallel do not share files; it
    // is removed at the end.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("calv_resize_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "in.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size()));
    for (const Case& c : cases) {
        for (const auto& [tw, th] : {std::pair{37, 23}, {97, 71}}) {
            SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(tw) + " x " + std::to_string(th));
            const std::string out = (dir / "out.raw").string();
            // The raw RGBA bytes go in through argv[1] and PIL's resized bytes come back through
            // argv[2], with the filter taken from Case::pil.
            const std::string command =
                "/usr/bin/python3 -c \"import sys; from PIL import Image; "
                "im = Image.frombytes('RGBA', (" +
                std::to_string(w) + ", " + std::to_string(h) +
                "), open(sys.argv[1], 'rb').read()); "
                "open(sys.argv[2], 'wb').write(im.resize((" +
                std::to_string(tw) + ", " + std::to_string(th) + "), Image." + c.pil + ").tobytes())\" '" +
                (dir / "in.raw").string() + "' '" + out + "'";
            ASSERT_EQ(std::system(command.c_str()), 0) << "python3 with PIL is needed (scripts/setup.sh installs it)";
            std::vector<uint8_t> pil(size_t(tw) * size_t(th) * 4), ours(pil.size());
            std::ifstream(out, std::ios::binary).read(reinterpret_cast<char*>(pil.data()), std::streamsize(pil.size()));
            ASSERT_TRUE(ResizeByName(ConstBytePicture::packed(in.data(), w, h, 4), BytePicture::packed(ours.data(), tw, th, 4), c.name));
            // Source pixels per output pixel: 60 → 37 gives 1.62, and 60 → 97 gives 0.62.
            const double sx = double(w) / tw, sy = double(h) / th;
            // The window widens only when shrinking: Lanczos3 at 60 → 37 reaches 3 × 1.62 ≈ 4.86
            // source pixels on each side of the centre, while enlarging keeps it at 3.
            const double rx = c.support * std::max(sx, 1.0), ry = c.support * std::max(sy, 1.0);
            int compared = 0, worst = 0;
            for (int32_t y = 0; y < th; ++y) {
                // The output row's centre mapped into source coordinates, the half-pixel
                // convention both resamplers share here.
                const double cy = (y + 0.5) * sy;
                // Rows whose window crosses the top or bottom edge are skipped, as this is where
                // edge repetition and PIL's handling differ.
                if (cy - ry < 0 || cy + ry > h) continue;
                for (int32_t x = 0; x < tw; ++x) {
                    const double cx = (x + 0.5) * sx;
                    if (cx - rx < 0 || cx + rx > w) continue;
                    for (int k = 0; k < 4; ++k) {
                        const size_t i = (size_t(y) * size_t(tw) + size_t(x)) * 4 + size_t(k);
                        worst = std::max(worst, std::abs(int(pil[i]) - int(ours[i])));
                    }
                    ++compared;
                }
            }
            // The edge skips must still leave over a third of the output compared, or the test
            // would pass vacuously.
            EXPECT_GT(compared, tw * th / 3);
            // Within 2 levels in every channel of every compared pixel, which allows for each
            // side's own rounding.
            EXPECT_LE(worst, 2);
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(SeamCarving, NarrowingTakesLowEnergyColumnsAndWideningInsertsThere) {
    // Busy columns 0..11, a flat grey band 12..23.
    const int32_t w = 24, h = 16;
    std::vector<uint8_t> in = Patterned(w, h);
    // The band's bytes are all 90, alpha included, so it carries no energy for the seams.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 12; x < w; ++x) std::memset(&in[(size_t(y) * w + size_t(x)) * 4], 90, 4);
    // 16 removes columns and 31 inserts them, and both must act only inside the flat band.
    for (const int32_t newWidth : {16, 31}) {
        std::vector<uint8_t> out(size_t(newWidth) * h * 4);
        // The empty channel view passes no protection plane.
        ASSERT_TRUE(SeamCarveWidth(ConstBytePicture::packed(in.data(), w, h, 4), {}, BytePicture::packed(out.data(), newWidth, h, 4)));
        for (int32_t y = 0; y < h; ++y) {
            // The busy part comes through whole; only the flat band got narrower or wider.
            EXPECT_EQ(std::memcmp(&out[size_t(y) * size_t(newWidth) * 4], &in[size_t(y) * w * 4], 11 * 4), 0)
                << newWidth << " row " << y;
            // The last pixel of each row still has the band's value, so the band remains at the
            // right edge.
            EXPECT_EQ(out[(size_t(y) * size_t(newWidth) + size_t(newWidth) - 1) * 4], 90);
        }
    }
    // A flat picture: the protected columns on the left stay whatever else goes.
    std::vector<uint16_t> protect(size_t(w) * h, 0);
    std::vector<uint8_t> flat(size_t(w) * h * 4, 90);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            // 60000 marks columns 0..5 as protected; all other columns are 0.
            protect[size_t(y) * w + size_t(x)] = 60000;
            flat[(size_t(y) * w + size_t(x)) * 4] = uint8_t(x);  // tell the protected columns apart
        }
    // Width 8 means 16 of the 18 unprotected columns have to go, and none of the six protected
    // ones.
    std::vector<uint8_t> out(8 * h * 4);
    ASSERT_TRUE(SeamCarveWidth(ConstBytePicture::packed(flat.data(), w, h, 4), ChannelView<const uint16_t>::packed(protect.data(), w, h, 1),
                               BytePicture::packed(out.data(), 8, h, 4)));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(out[(size_t(y) * 8 + size_t(x)) * 4], x) << "row " << y;
}

}  // namespace
}  // namespace calv::test
