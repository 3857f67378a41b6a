// Shapes, gradients and the pan, driven through the exports on small canvases: what lands
// in the current layer, through the mask, and that the destination work image is gone after
// the drawings.
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>

#include "effects/shapes/shape_effects.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

constexpr RGBA32 kBlue{0, 0, 255, 255};
constexpr RGBA32 kClear{0, 0, 0, 0};

class ShapesTest : public EffectTest {
protected:
    // A w x h canvas whose current layer is one colour, the whole canvas selected. Every call starts from a fresh
    // engine, so that the rows of a table share nothing.
    void flat(int32_t w, int32_t h, RGBA32 colour) {
        CVX_DeleteImage();
        reset();
        makeFlatCanvas(w, h, colour);
        fillMask(65535);
        width = w;
    }
    RGBA32 at(const std::vector<uint8_t>& picture, int32_t x, int32_t y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {picture[i], picture[i + 1], picture[i + 2], picture[i + 3]};
    }
    RGBA32 at(int32_t x, int32_t y) const { return at(layer(), x, y); }
    static void gradient(std::array<RGB24, 4> c, int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         const char* type) {
        CVX_IPLGradient(c[0].r, c[0].g, c[0].b, c[1].r, c[1].g, c[1].b, c[2].r, c[2].g, c[2].b, c[3].r, c[3].g, c[3].b,
                        count, x1, y1, x2, y2, type);
    }
    int32_t width = 0;
};

// Two pixels differ by at most `tolerance` in every byte: the 8-bit picture goes through the
// 16-bit layer and back.
::testing::AssertionResult Near(RGBA32 a, RGBA32 b, int tolerance = 1) {
    const uint8_t *p = &a.r, *q = &b.r;
    for (int k = 0; k < 4; ++k)
        if (std::abs(p[k] - q[k]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << +a.r << ", " << +a.g << ", " << +a.b << ", " << +a.a << ") against (" << +b.r << ", "
                   << +b.g << ", " << +b.b << ", " << +b.a << ")";
    return ::testing::AssertionSuccess();
}

// The columns and rows a rectangle covers, read from the layer.
TEST_F(ShapesTest, RectangleBoxLeavesOutTheColumnOfTheSecondCorner) {
    struct Case {
        int32_t x1, y1, x2, y2;
        int32_t left, top, right, bottom;
    };
    const Case cases[] = {
        {10, 2, 20, 5, 10, 2, 19, 5},  // left to right: x2's column out
        {20, 5, 10, 2, 11, 2, 20, 5},  // right to left: x2's column out, x1's in
        {4, 6, 4, 1, 5, 1, 4, 6},      // x1 = x2: nothing
        {30, 2, 40, 5, 30, 2, 39, 5},  // right of the canvas: nothing
        {-9, -3, 3, 1, -9, -3, 2, 1},  // held to the canvas
    };
    for (const Case& c : cases) {
        flat(24, 8, kClear);
        CVX_IPLRectangle(255, 0, 0, c.x1, c.y1, c.x2, c.y2, 100);
        const std::vector<uint8_t> after = layer();
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 24; ++x) {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                EXPECT_EQ(at(after, x, y), (inside ? RGBA32{255, 0, 0, 255} : kClear))
                    << "corners (" << c.x1 << ", " << c.y1 << ") (" << c.x2 << ", " << c.y2 << ") at " << x << ", "
                    << y;
            }
    }
}

// Opacity and mask both weigh the rectangle laid over an opaque blue layer; outside the box
// the layer keeps its blue.
TEST_F(ShapesTest, RectangleIsLaidInNormalThroughMaskAndOpacity) {
    struct Case {
        uint16_t mask;
        int32_t opacity;
        RGBA32 inside;
    };
    const Case cases[] = {
        {65535, 100, {200, 100, 50, 255}},
        {32768, 100, {100, 50, 153, 255}},  // half selected: half the colour over the blue
        {65535, 50, {100, 50, 153, 255}},   // 50 % is 127 of 255
        {0, 100, kBlue},                    // protected
        {65535, 0, kBlue},
    };
    for (const Case& c : cases) {
        flat(8, 4, kBlue);
        fillMask(c.mask);
        CVX_IPLRectangle(200, 100, 50, 2, 1, 6, 3, c.opacity);
        EXPECT_TRUE(Near(at(3, 2), c.inside)) << "mask " << c.mask << " opacity " << c.opacity;
        EXPECT_EQ(at(6, 2), kBlue);
        EXPECT_EQ(at(3, 0), kBlue);
    }
}

// A box of 2 x 2 pixels still gives half-axes of 2: an ellipse 5 pixels across centred two
// pixels right of and below the box's corner, opaque inside, half-covered on its outline.
TEST_F(ShapesTest, TinyEllipseHasHalfAxesOfTwo) {
    flat(24, 24, kClear);
    CVX_IPLEllipse(0, 160, 80, 10, 10, 12, 12, 100);
    const std::vector<uint8_t> after = layer();
    EXPECT_EQ(at(after, 12, 12), (RGBA32{0, 160, 80, 255}));
    EXPECT_EQ(at(after, 11, 12).a, 255);
    for (auto [x, y] : {std::pair{14, 12}, {10, 12}, {12, 14}, {12, 10}}) {
        EXPECT_EQ(at(after, x, y).g, 160) << x << ", " << y;
        EXPECT_NEAR(at(after, x, y).a, 128, 2) << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{15, 12}, {9, 12}, {12, 15}, {12, 9}, {14, 14}}) EXPECT_EQ(at(after, x, y), kClear);
}

TEST_F(ShapesTest, EllipseFillsItsBoxAntiAliased) {
    flat(64, 40, kClear);
    CVX_IPLEllipse(255, 255, 255, 2, 4, 62, 36, 100);  // box 2..61 x 4..36: half-axes 29 and 16
    const std::vector<uint8_t> after = layer();
    EXPECT_EQ(at(after, 31, 20).a, 255);
    EXPECT_EQ(at(after, 31, 4).a, 128);  // top of the outline
    EXPECT_EQ(at(after, 2, 20).a, 128);  // left end
    EXPECT_EQ(at(after, 5, 6).a, 0);     // corner of the box
    int partial = 0;
    for (size_t i = 3; i < after.size(); i += 4) partial += after[i] > 0 && after[i] < 255;
    EXPECT_GT(partial, 40);  // an outline of soft pixels all round
}

// Linear gradients: colours at their stops, mixes between them, held before the first and
// after the last, constant across the line.
TEST_F(ShapesTest, LinearGradientColoursAtStartMiddleAndEnd) {
    const std::array<RGB24, 4> c{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
    struct Case {
        int32_t count, x;
        RGBA32 expected;
    };
    const Case cases[] = {
        {2, 10, {255, 0, 0, 255}},      {2, 60, {128, 128, 0, 255}},    {2, 110, {0, 255, 0, 255}},
        {2, 0, {255, 0, 0, 255}},       {2, 119, {0, 255, 0, 255}},     {3, 60, {0, 255, 0, 255}},
        {3, 35, {128, 128, 0, 255}},    {3, 85, {0, 128, 128, 255}},    {3, 110, {0, 0, 255, 255}},
        {4, 109, {255, 255, 255, 255}}, {4, 110, {255, 255, 255, 255}}, {4, 76, {0, 0, 255, 255}},
    };
    for (const Case& k : cases) {
        flat(120, 3, kClear);
        gradient(c, k.count, 10, 1, 110, 1, "Linear");
        EXPECT_EQ(at(k.x, 0), k.expected) << "count " << k.count << " x " << k.x;
        EXPECT_EQ(at(k.x, 2), k.expected) << "count " << k.count << " x " << k.x;
    }
}

// Four colours sit at 0, 33, 66 and 99: the fourth is reached one pixel before the end; a
// larger count draws the same four.
TEST_F(ShapesTest, FourColoursEndAtNinetyNineAndMoreAreHeldToFour) {
    const std::array<RGB24, 4> c{{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 200, 200}}};
    flat(101, 1, kClear);
    gradient(c, 4, 0, 0, 100, 0, "Linear");
    const std::vector<uint8_t> four = layer();
    EXPECT_EQ(at(four, 99, 0), (RGBA32{200, 200, 200, 255}));
    EXPECT_EQ(at(four, 33, 0), (RGBA32{0, 255, 0, 255}));
    EXPECT_EQ(at(four, 66, 0), (RGBA32{0, 0, 255, 255}));
    EXPECT_NE(at(four, 98, 0), (RGBA32{200, 200, 200, 255}));
    for (int32_t count : {5, 1000, 2147483647}) {
        flat(101, 1, kClear);
        gradient(c, count, 0, 0, 100, 0, "Linear");
        EXPECT_EQ(layer(), four) << count;
    }
}

// One colour fades in (count 0) or out (count 1) between the centre and the radius.
TEST_F(ShapesTest, RadialFadesOfOneColour) {
    const std::array<RGB24, 4> c{{{250, 20, 10}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}}};
    struct Case {
        int32_t count, x;
        uint8_t alpha;
    };
    const Case cases[] = {
        {0, 20, 0}, {0, 25, 127}, {0, 30, 255}, {0, 39, 255}, {1, 20, 255}, {1, 25, 127}, {1, 30, 0}, {1, 39, 0},
    };
    for (const Case& k : cases) {
        flat(40, 40, kClear);
        gradient(c, k.count, 20, 20, 26, 28, "Radial");  // radius 10
        const RGBA32 p = at(k.x, 20);
        EXPECT_EQ(p.a, k.alpha) << "count " << k.count << " x " << k.x;
        if (p.a) {
            EXPECT_EQ((RGB24{p.r, p.g, p.b}), (RGB24{250, 20, 10}));
        }
        EXPECT_EQ(at(20, k.x), p) << "round the centre";
    }
}

TEST_F(ShapesTest, GradientIsWeightedByTheMask) {
    const std::array<RGB24, 4> c{{{255, 0, 0}, {255, 0, 0}, {}, {}}};
    flat(8, 2, kBlue);
    fillMask(32768);
    gradient(c, 2, 0, 0, 7, 0, "Linear");
    EXPECT_TRUE(Near(at(3, 1), {128, 0, 127, 255}, 2));
}

// The drawings use the destination work image and leave none: the effect entry refuses to
// run until the host allocates one again.
TEST_F(ShapesTest, DestinationIsEmptyAfterEveryDrawing) {
    const std::array<RGB24, 4> c{};
    const std::function<void()> drawings[] = {
        [] { CVX_IPLRectangle(1, 2, 3, 0, 0, 4, 4, 100); }, [] { CVX_IPLEllipse(1, 2, 3, 0, 0, 4, 4, 100); },
        [&] { gradient(c, 3, 0, 0, 4, 4, "Linear"); },      [&] { gradient(c, 0, 0, 0, 4, 4, "Radial"); },
        [] { CVX_IPLRectangle(1, 2, 3, 0, 0, 0, 0, 100); },  // an empty box
    };
    for (const auto& draw : drawings) {
        flat(8, 8, kBlue);
        ASSERT_EQ(run("Blur"), 1);
        draw();
        EXPECT_EQ(run("Blur"), 0);
        CVX_IPLAllocDstBuffer32();
        EXPECT_EQ(run("Blur"), 1);
    }
}

// The pan of a 5 x 4 source: each pixel's colour names its position.
class PanTest : public ShapesTest {
protected:
    static RGBA32 sourcePixel(int32_t x, int32_t y) { return {uint8_t(10 + x), uint8_t(50 + y), 7, 255}; }
    void withSource() {
        flat(5, 4, kClear);
        std::vector<uint8_t> s;
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const RGBA32 p = sourcePixel(x, y);
                s.insert(s.end(), {p.r, p.g, p.b, p.a});
            }
        CVX_IPLSetSrcBuffer32(s.data());
    }
};

TEST_F(PanTest, MovesTheSourceWithAndWithoutWrap) {
    const RGBA32 fill{1, 2, 3, 255};
    struct Case {
        int32_t dx, dy, edgeMode;
        // The source pixel landing at (x, y), or nothing.
        std::function<std::optional<std::pair<int32_t, int32_t>>(int32_t, int32_t)> from;
        RGBA32 uncovered;
    };
    auto shifted = [](int32_t dx, int32_t dy) {
        return [=](int32_t x, int32_t y) -> std::optional<std::pair<int32_t, int32_t>> {
            const int32_t sx = x - dx, sy = y - dy;
            if (sx < 0 || sx >= 5 || sy < 0 || sy >= 4) return std::nullopt;
            return std::pair{sx, sy};
        };
    };
    auto wrapped = [](int32_t dx, int32_t dy) {
        return [=](int32_t x, int32_t y) -> std::optional<std::pair<int32_t, int32_t>> {
            return std::pair{(((x - dx) % 5) + 5) % 5, (((y - dy) % 4) + 4) % 4};
        };
    };
    const Case cases[] = {
        {2, 1, 0, shifted(2, 1), kClear}, {-1, -3, 0, shifted(-1, -3), kClear},
        {9, 0, 0, shifted(9, 0), kClear},  // off the canvas: nothing lands
        {2, 1, 1, wrapped(2, 1), kClear}, {-7, 11, 1, wrapped(-7, 11), kClear},
        {2, -1, 3, shifted(2, -1), fill},  // not a wrap: the fill colour where nothing lands
    };
    for (const Case& c : cases) {
        withSource();
        CVX_IPLPan(c.dx, c.dy, c.edgeMode, fill.r, fill.g, fill.b, fill.a, 0);
        const std::vector<uint8_t> after = layer();
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const auto src = c.from(x, y);
                EXPECT_EQ(at(after, x, y), src ? sourcePixel(src->first, src->second) : c.uncovered)
                    << "pan " << c.dx << ", " << c.dy << " mode " << c.edgeMode << " at " << x << ", " << y;
            }
    }
}

TEST_F(PanTest, MaskWeighsOnlyWhenAsked) {
    for (int32_t useMask : {0, 0x100, 1}) {
        withSource();
        fillMask(0);
        CVX_IPLPan(1, 0, 0, 0, 0, 0, 0, useMask);
        EXPECT_EQ(at(1, 0), useMask & 0xFF ? kClear : sourcePixel(0, 0)) << useMask;
    }
}

TEST_F(PanTest, NeedsBothWorkImages) {
    for (auto release : {CVX_IPLFreeSrcBuffer32, CVX_IPLFreeDstBuffer32}) {
        withSource();
        release();
        CVX_IPLPan(0, 0, 1, 0, 0, 0, 0, 0);
        EXPECT_EQ(at(0, 0), kClear);
    }
}

}  // namespace
}  // namespace calv::test
