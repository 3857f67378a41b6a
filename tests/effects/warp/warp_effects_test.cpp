// Polygon warps and distortions through the effect entry, and the corner and slider
// arithmetic behind them.
#include <string>
#include <vector>

#include "effects/warp/warp_effects.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

class WarpEffectsTest : public EffectTest {};

const char* const kWarps[] = {"Perspective",  "Warp",           "Warp Edge",        "Warp 3 Point", "Stretch",
                              "Stretch Edge", "Vertical Pivot", "Horizontal Pivot", "Skew"};

EffectParams Params(std::vector<float> percents, int32_t option1 = 0, std::vector<int32_t> flags = {}) {
    EffectParams p;
    for (std::size_t k = 0; k < percents.size(); ++k) p.sliders[k] = int32_t(percents[k] * 10);
    for (std::size_t k = 0; k < flags.size(); ++k) p.flags[k] = flags[k];
    p.option1 = option1;
    return p;
}

bool operator==(const WarpPoint& a, const WarpPoint& b) { return a.x == b.x && a.y == b.y; }

TEST(WarpCorners, FollowEachWarpsArithmetic) {
    // The rectangle (10, 20)..(109, 219): W = 99, H = 199.
    const WarpRect r{10, 20, 109, 219};
    struct Case {
        const char* name;
        EffectParams p;
        WarpPoint bl, tl, tr, br;
    };
    const Case cases[] = {
        // a = d(199, 0) = 99, b = d(99, 40) = 9, c = d(199, 75) = -49, e = d(99, 50) = 0: p1 = 0
        // meets the left corners in the middle of the left edge.
        {"Perspective", Params({0, 40, 75, 50}), {10, 120}, {19, 119}, {100, -29}, {109, 268}},
        {"Warp", Params({40, 60, 0, 100}), {19, 200}, {1, 1}, {60, 119}, {158, 318}},
        {"Stretch", Params({30, 80}), {29, 278}, {29, -39}, {90, -39}, {90, 278}},
        {"Stretch Edge", Params({30, 80, 45, 60}), {14, 278}, {14, 59}, {118, 59}, {118, 278}},
        // c = d(199, 60) = trunc(-19.9) = -19; left at 10 + trunc(99 x 0.25) = 34, right at
        // 109 - trunc(99 x 0.5) = 60.
        {"Vertical Pivot", Params({40, 25, 60, 50}), {34, 200}, {34, 39}, {60, 1}, {60, 238}},
        // top at 20 + trunc(199 x 0.1) = 39, bottom at 219 - trunc(199 x 0.2) = 180.
        {"Horizontal Pivot", Params({40, 10, 60, 80}), {1, 180}, {19, 39}, {100, 39}, {118, 180}},
        // f = 0.02: a = d(199, 40) = 39, b = d(99, 45) = 9, c = d(199, 60) = -39, e = d(99, 70) = -39.
        {"Skew", Params({40, 45, 60, 70}), {49, 258}, {1, 59}, {100, -19}, {148, 180}},
        // f = 0.04: s1 = (d(99, 45), d(199, 45)) = (19, 39), s2 = (39, 79), s3 = (-19, -39).
        {"Warp Edge", Params({45, 40, 55}, 0), {-29, 219}, {-29, 98}, {109, 20}, {109, 219}},
        {"Warp Edge", Params({45, 40, 55}, 1), {10, 219}, {48, 99}, {109, 99}, {109, 219}},
        {"Warp Edge", Params({45, 40, 55}, 2), {10, 219}, {10, 20}, {70, 98}, {70, 219}},
        {"Warp Edge", Params({45, 40, 55}, 3), {48, 140}, {10, 20}, {109, 20}, {109, 140}},
        {"Warp Edge", Params({0, 0, 0}, 7), {10, 219}, {10, 20}, {109, 20}, {109, 219}},
        // k0 = (d(99, 45), d(199, 40)) = (19, 79), k1 = (d(99, 60), d(199, 55)) = (-39, -39),
        // k2 = (d(99, 50), d(199, 30)) = (0, 159); all four chosen: BR stays.
        {"Warp 3 Point",
         Params({45, 40, 60, 55, 50, 30}, 0, {0, 1, 1, 1, 1}),
         {-9, 140},
         {49, 59},
         {109, -139},
         {109, 219}},
        // Only TR and BR chosen: they take k0 and k1; a flag of 2 is not 1.
        {"Warp 3 Point",
         Params({45, 40, 60, 55, 50, 30}, 0, {0, 2, 0, 1, 1}),
         {10, 219},
         {10, 20},
         {90, -59},
         {148, 258}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " option " + std::to_string(c.p.option1));
        WarpPoint q[4];
        ASSERT_TRUE(MoveWarpCorners(c.name, c.p, r, q));
        EXPECT_TRUE(q[0] == c.bl) << q[0].x << "," << q[0].y;
        EXPECT_TRUE(q[1] == c.tl) << q[1].x << "," << q[1].y;
        EXPECT_TRUE(q[2] == c.tr) << q[2].x << "," << q[2].y;
        EXPECT_TRUE(q[3] == c.br) << q[3].x << "," << q[3].y;
    }
    // At 50 % every warp leaves the corners in place (both pivots need their edges at 0 and 100).
    for (const char* name : kWarps) {
        const bool pivot = std::string(name).find("Pivot") != std::string::npos;
        WarpPoint q[4];
        ASSERT_TRUE(MoveWarpCorners(
            name, Params(pivot ? std::vector<float>{50, 0, 50, 100} : std::vector<float>(6, 50), 0, {0, 1, 1, 1, 1}), r,
            q));
        EXPECT_TRUE(q[0] == (WarpPoint{10, 219}) && q[1] == (WarpPoint{10, 20}) && q[2] == (WarpPoint{109, 20}) &&
                    q[3] == (WarpPoint{109, 219}))
            << name;
    }
    WarpPoint q[4];
    EXPECT_FALSE(MoveWarpCorners("Spin", Params({}), r, q));
}

// The sample picture made opaque, so that premultiplying keeps it exactly.
std::vector<uint8_t> OpaqueSample(int32_t w, int32_t h) {
    std::vector<uint8_t> p = sample::SamplePicture(w, h);
    for (std::size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    return p;
}

// A transparent 64 x 48 layer (colour 40, 50, 60) holding an opaque 20 x 20 square at
// (10, 10)..(29, 29) whose red byte is its column.
std::vector<uint8_t> SquareLayer() {
    std::vector<uint8_t> p(64 * 48 * 4);
    for (std::size_t i = 0; i < p.size(); i += 4) p[i] = 40, p[i + 1] = 50, p[i + 2] = 60, p[i + 3] = 0;
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x) {
            uint8_t* q = &p[std::size_t((y * 64 + x) * 4)];
            q[0] = uint8_t(x * 8), q[1] = 100, q[2] = 200, q[3] = 255;
        }
    return p;
}

TEST_F(WarpEffectsTest, WarpsAtTheirNeutralSettingsKeepThePicture) {
    for (const char* name : kWarps) {
        const bool pivot = std::string(name).find("Pivot") != std::string::npos;
        const std::vector<int32_t> sliders =
            pivot ? std::vector<int32_t>{500, 0, 500, 1000} : std::vector<int32_t>(6, 500);
        // The whole canvas, and the square's own box (outside it, transparent pixels take the
        // effect colour: black, as the layer holds them).
        for (const std::vector<uint8_t>& picture : {OpaqueSample(64, 48), SquareLayer()}) {
            makePictureCanvas(64, 48, picture);
            const std::vector<uint8_t> before = layer();
            run(name, {.sliders = sliders, .flags = {picture[3] == 0 ? 1 : 0, 1, 1, 1, 1}});
            EXPECT_EQ(layer(), before) << name;
        }
    }
}

TEST_F(WarpEffectsTest, PerspectiveSqueezesTheLeftEdgeToAPoint) {
    makeSampleCanvas(65, 49);
    const std::vector<uint8_t> before = layer();
    run("Perspective", {.sliders = {0, 500, 500, 500}, .red = 9, .green = 8, .blue = 7});
    const std::vector<uint8_t> after = layer();
    auto px = [&](const std::vector<uint8_t>& p, int x, int y) { return &p[std::size_t((y * 65 + x) * 4)]; };
    // The left corners met at (0, 24): left-hand corners of the canvas are uncovered.
    for (int y : {0, 48})
        EXPECT_EQ(std::vector<uint8_t>(px(after, 0, y), px(after, 0, y) + 4), (std::vector<uint8_t>{9, 8, 7, 0}));
    // The right edge stays where it was.
    for (int y : {0, 24, 48})
        EXPECT_EQ(std::vector<uint8_t>(px(after, 64, y), px(after, 64, y) + 4),
                  std::vector<uint8_t>(px(before, 64, y), px(before, 64, y) + 4));
    EXPECT_EQ(px(after, 1, 24)[3], 255);
}

TEST_F(WarpEffectsTest, StretchWithinTheDataExtentsScalesTheShapeInItsBox) {
    makePictureCanvas(64, 48, SquareLayer());
    // W = 19: a = d(19, 25) = 4, so the square's columns 10..29 land on 14..25.
    run("Stretch", {.sliders = {250, 500}, .flags = {1}, .red = 200, .green = 100, .blue = 0});
    const std::vector<uint8_t> after = layer();
    auto px = [&](int x, int y) {
        return std::vector<uint8_t>(&after[std::size_t((y * 64 + x) * 4)], &after[std::size_t((y * 64 + x) * 4)] + 4);
    };
    EXPECT_EQ(px(14, 20), (std::vector<uint8_t>{80, 100, 200, 255}));   // the square's left column
    EXPECT_EQ(px(25, 20), (std::vector<uint8_t>{232, 100, 200, 255}));  // its right column
    for (auto [x, y] : std::vector<std::pair<int, int>>{{12, 20}, {27, 20}, {50, 40}, {0, 0}})
        EXPECT_EQ(px(x, y), (std::vector<uint8_t>{200, 100, 0, 0})) << x << "," << y;
}

TEST_F(WarpEffectsTest, WarpsOfAnEmptyLayerWithinItsExtentsChangeNothing) {
    std::vector<uint8_t> clear = SquareLayer();
    for (std::size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
    makePictureCanvas(64, 48, clear);
    const std::vector<uint8_t> before = layer();
    for (const char* name : kWarps) {
        run(name, {.sliders = {100, 200, 300, 400, 600, 700}, .flags = {1, 1, 1, 1, 1}, .red = 255});
        EXPECT_EQ(layer(), before) << name;
    }
}

TEST(DistortionValues, FollowTheSliders) {
    const EffectParams p = Params({20, 50, 75, 25, 100, 10}, 3);
    struct Case {
        const char* name;
        DistortionValues want;
    };
    // Canvas 200 x 100: M = 200.
    const Case cases[] = {
        {"Elliptical", {.a = 40, .b = 50, .option = 3}},
        {"Lens", {.radius = 40, .option = 3}},
        {"Offset", {.cx = -120, .cy = 0, .option = 3}},
        {"Pinch", {.radius = 40, .amount = 50, .cx = 100, .cy = -50, .option = 3}},
        {"Ripple", {.radius = 40, .a = 50, .b = 75, .cx = -100, .cy = 100, .option = 3}},
        // p2 = 50 turns nothing.
        {"Spin", {.radius = 40, .angle = 0, .cx = 100, .cy = -50, .option = 3}},
        {"Spin Wave", {.radius = 40, .angle = 0, .count = 75, .cx = -100, .cy = 100, .option = 3}},
        {"Wave", {.a = 4, .b = 50, .option = 3}},
        {"Wow", {.radius = 40, .option = 3}},
        {"Zig Zag", {.a = 4, .count = 50, .option = 3}},
        {"Frosted Glass", {.count = 10, .option = 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistortionValues v;
        ASSERT_TRUE(MakeDistortionValues(c.name, p, 200, 100, v));
        EXPECT_DOUBLE_EQ(v.radius, c.want.radius);
        EXPECT_DOUBLE_EQ(v.amount, c.want.amount);
        EXPECT_DOUBLE_EQ(v.angle, c.want.angle);
        EXPECT_FLOAT_EQ(float(v.a), float(c.want.a));
        EXPECT_FLOAT_EQ(float(v.b), float(c.want.b));
        EXPECT_EQ(v.count, c.want.count);
        EXPECT_EQ(v.cx, c.want.cx);
        EXPECT_EQ(v.cy, c.want.cy);
        EXPECT_EQ(v.option, c.want.option);
    }
    DistortionValues v;
    ASSERT_TRUE(MakeDistortionValues("Marble", p, 200, 100, v));
    EXPECT_FLOAT_EQ(float(v.a), 1.5f);
    EXPECT_FLOAT_EQ(float(v.b), 43.0f);
    EXPECT_FLOAT_EQ(float(v.c), 63.0f);
    ASSERT_TRUE(MakeDistortionValues("Spin", Params({0, 100}), 200, 100, v));
    EXPECT_DOUBLE_EQ(v.angle, 180);
    EXPECT_FALSE(MakeDistortionValues("Perspective", p, 200, 100, v));
}

TEST_F(WarpEffectsTest, DistortionsAtTheirNeutralSettingsKeepThePicture) {
    makePictureCanvas(64, 48, OpaqueSample(64, 48));
    const std::vector<uint8_t> before = layer();
    struct Case {
        const char* name;
        std::vector<int32_t> sliders;
    };
    const Case cases[] = {
        {"Elliptical", {0, 500}}, {"Lens", {0}},
        {"Offset", {500, 500}},   {"Offset", {0, 1000}},
        {"Pinch", {500, 0}},      {"Ripple", {500, 0, 300}},
        {"Spin", {800, 500}},     {"Spin Wave", {800, 500, 50}},
        {"Wave", {0, 300}},       {"Wow", {0}},
        {"Zig Zag", {0, 300}},    {"Frosted Glass", {0}},
    };
    for (const Case& c : cases) {
        makePictureCanvas(64, 48, OpaqueSample(64, 48));
        run(c.name, {.sliders = c.sliders});
        EXPECT_EQ(layer(), before) << c.name;
    }
    // Working settings change the picture, the same way for the same random value.
    for (const char* name : {"Elliptical", "Lens", "Marble", "Offset", "Pinch", "Ripple", "Spin", "Spin Wave", "Wave",
                             "Wow", "Zig Zag", "Frosted Glass"}) {
        const EffectArgs args{.sliders = {700, 800, 300, 500, 500}, .randomValue = 77};
        makePictureCanvas(64, 48, OpaqueSample(64, 48));
        run(name, args);
        const std::vector<uint8_t> once = layer();
        EXPECT_NE(once, before) << name;
        EXPECT_EQ(onSample(name, args), onSample(name, args)) << name;
    }
}

TEST_F(WarpEffectsTest, FrostedGlassReadsTheSourceAsHeld) {
    makeFlatCanvas(32, 24, RGBA32{10, 20, 30, 255});
    std::vector<uint8_t> host(32 * 24 * 4);
    for (std::size_t i = 0; i < host.size(); i += 4)
        host[i] = 200, host[i + 1] = 150, host[i + 2] = 100, host[i + 3] = 255;
    CVX_IPLSetSrcBuffer32(host.data());
    run("Frosted Glass", {.sliders = {400}});
    EXPECT_EQ(layer(), host);
}

}  // namespace
}  // namespace calv::test
