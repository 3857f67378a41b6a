/*
 * Tests WarpQuad, which maps a whole source picture onto a quadrilateral of four corners inside a
 * destination rectangle, and a family of distortion filters that each read one packed picture and
 * write another. The helpers build 8-bit RGBA pictures whose pixels encode their own column and
 * row (Coordinates) or their distance from the centre (Distances), so the source of any output
 * pixel can be read back from its bytes. Byte vectors are wrapped as packed views with Readable
 * and Writable before each call. Outputs start as 0xAB bytes so that any pixel left unwritten can
 * be detected. kFill is the colour expected wherever no source pixel lands.
 */
#include "effects/warp/warps.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace calv {
namespace {

using Bytes = std::vector<uint8_t>;
// Alpha is zero here, while every Coordinates and Distances pixel has alpha 255, so the fill can
// never equal a picture pixel.
constexpr RGBA32 kFill{10, 200, 30, 0};

// An opaque picture whose red and green bytes are the pixel's column and row.
Bytes Coordinates(int32_t w, int32_t h) {
    // Columns and rows are stored as uint8_t and would wrap above 255; every picture in these
    // tests is at most 81 pixels on a side.
    Bytes p(std::size_t(w * h * 4));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[std::size_t((y * w + x) * 4)];
            // Blue is (7x + 13y) mod 256, so (2, 3) gets 53; alpha is always 255.
            q[0] = uint8_t(x), q[1] = uint8_t(y), q[2] = uint8_t((x * 7 + y * 13) & 255), q[3] = 255;
        }
    return p;
}

// There is no bounds check: callers pass only coordinates inside the w-wide buffer.
RGBA32 At(const Bytes& p, int32_t w, int32_t x, int32_t y) {
    const uint8_t* q = &p[std::size_t((y * w + x) * 4)];
    return {q[0], q[1], q[2], q[3]};
}

bool IsFill(RGBA32 c) { return c == kFill; }

// A w x h RGBA32 picture, rows packed, as a view.
ConstBytePicture Readable(const Bytes& p, int32_t w, int32_t h) { return ConstBytePicture::packed(p.data(), w, h, 4); }
// The views alias the vector's storage, so the vector must outlive the call and must not be
// resized meanwhile.
BytePicture Writable(Bytes& p, int32_t w, int32_t h) { return BytePicture::packed(p.data(), w, h, 4); }

Bytes Warp(const Bytes& src, int32_t w, int32_t h, WarpPoint bl, WarpPoint tl, WarpPoint tr, WarpPoint br,
           bool* ok = nullptr) {
    // Bytes of 0xAB mark untouched output. The destination rectangle is the whole picture,
    // inclusive, from (0, 0) to (w - 1, h - 1).
    Bytes out(src.size(), 0xAB);
    // The corners are ordered bottom-left, top-left, top-right, bottom-right, and y grows
    // downwards. The identity for 40 x 30 is therefore {0,29}, {0,0}, {39,0}, {39,29}.
    const WarpPoint corners[4] = {bl, tl, tr, br};
    const bool done = WarpQuad(Readable(src, w, h), Writable(out, w, h), 0, 0, w - 1, h - 1, corners, kFill);
    if (ok) *ok = done;
    return out;
}

TEST(WarpQuad, CornersOnTheirOwnPlacesCopyThePicture) {
    const Bytes src = Coordinates(40, 30);
    // An identity map must reproduce every byte, so sampling at whole pixel positions has to be
    // exact.
    EXPECT_EQ(Warp(src, 40, 30, {0, 29}, {0, 0}, {39, 0}, {39, 29}), src);
    // A sub-rectangle mapped onto itself: copied inside, the fill colour outside.
    Bytes out(src.size(), 0xAB);
    const WarpPoint corners[4] = {{5, 20}, {5, 8}, {30, 8}, {30, 20}};
    // The rectangle arguments are left, top, right and bottom, all inclusive, so here the
    // rectangle spans columns 5..30 and rows 8..20.
    ASSERT_TRUE(WarpQuad(Readable(src, 40, 30), Writable(out, 40, 30), 5, 8, 30, 20, corners, kFill));
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x <= 30 && y >= 8 && y <= 20;
            EXPECT_EQ(At(out, 40, x, y), inside ? At(src, 40, x, y) : kFill) << x << "," << y;
        }
}

TEST(WarpQuad, CornerPixelsLandOnTheMovedCorners) {
    const int32_t w = 60, h = 50;
    const Bytes src = Coordinates(w, h);
    struct Case {
        std::string what;
        WarpPoint bl, tl, tr, br;
    };
    // A convex quadrilateral (projective map), a triangle and a concave one (bilinear map).
    for (const Case& c :
         {Case{"convex", {8, 45}, {3, 6}, {50, 10}, {57, 40}}, Case{"triangle", {5, 25}, {5, 25}, {55, 2}, {55, 47}},
          Case{"concave", {2, 47}, {2, 2}, {57, 2}, {20, 20}}}) {
        const Bytes out = Warp(src, w, h, c.bl, c.tl, c.tr, c.br);
        // The source's top-right pixel (w - 1, 0) must land exactly on the moved top-right corner,
        // and the same holds for the bottom-right corner below.
        EXPECT_EQ(At(out, w, c.tr.x, c.tr.y), At(src, w, w - 1, 0)) << c.what;
        EXPECT_EQ(At(out, w, c.br.x, c.br.y), At(src, w, w - 1, h - 1)) << c.what;
        // In the triangle the bottom-left and top-left corners coincide, so which left-column
        // pixel lands there is not fixed; only its red byte, the column, is checked.
        if (c.what != "triangle") {
            EXPECT_EQ(At(out, w, c.tl.x, c.tl.y), At(src, w, 0, 0)) << c.what;
            EXPECT_EQ(At(out, w, c.bl.x, c.bl.y), At(src, w, 0, h - 1)) << c.what;
        } else {
            // The left edge met in one point: it shows a pixel of the left column.
            EXPECT_EQ(At(out, w, c.tl.x, c.tl.y).r, 0);
        }
        // The corner (0, 0) lies outside the convex and triangle quadrilaterals and must keep the
        // fill colour; the concave case is not held to this.
        EXPECT_TRUE(IsFill(At(out, w, 0, 0)) || c.what == "concave") << c.what;
        // No case reaches (59, 49): the largest corner coordinates used are (57, 47).
        EXPECT_TRUE(IsFill(At(out, w, w - 1, h - 1))) << c.what;
    }
}

TEST(WarpQuad, TheQuadrilateralHalvedShowsTheMiddleOfThePicture) {
    // The picture squeezed to the left half: column 2x of the source lands on column x.
    const Bytes src = Coordinates(81, 20);
    // The quadrilateral covers columns 0..40 of 81, so the 80 source steps shrink to 40 and output
    // column x shows source column 2x.
    const Bytes out = Warp(src, 81, 20, {0, 19}, {0, 0}, {40, 0}, {40, 19});
    for (int32_t x = 0; x <= 40; x += 5) EXPECT_EQ(At(out, 81, x, 10), At(src, 81, 2 * x, 10)) << x;
    // Column 60 lies past the quadrilateral's right edge at 40.
    EXPECT_TRUE(IsFill(At(out, 81, 60, 10)));
}

TEST(WarpQuad, DegenerateCornersAndRectanglesDoNotBreakIt) {
    const int32_t w = 32, h = 24;
    const Bytes src = Coordinates(w, h);
    // The fourth set puts every corner at the int32 extremes, and the fifth mixes huge and small
    // coordinates, so the corner arithmetic must survive overflow-sized input.
    const WarpPoint corners[][4] = {
        {{10, 10}, {10, 10}, {10, 10}, {10, 10}},  // one point
        {{0, 10}, {5, 10}, {20, 10}, {31, 10}},    // one line
        {{0, 0}, {0, 23}, {31, 0}, {31, 23}},      // folded (a bow tie)
        {{INT_MIN, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}},
        {{-100000, 5}, {3, -7}, {100000, 100000}, {2, 2}},
    };
    for (int k = 0; k < 5; ++k) {
        Bytes out(src.size(), 0xAB);
        // With a valid rectangle WarpQuad reports success even when the corners are degenerate.
        EXPECT_TRUE(WarpQuad(Readable(src, w, h), Writable(out, w, h), 0, 0, w - 1, h - 1, corners[k], kFill)) << k;
        // Every pixel is written; away from a collapsed point or line nothing is covered.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const RGBA32 c = At(out, w, x, y);
                // All four channels at 0xAB mean the pixel was never written; neither kFill nor
                // any picture pixel has that value.
                ASSERT_FALSE(c == (RGBA32{0xAB, 0xAB, 0xAB, 0xAB})) << k;
                // A single point at (10, 10) may colour at most its 3 x 3 neighbourhood, which
                // allows one pixel of rounding.
                if (k == 0 && (std::abs(x - 10) > 1 || std::abs(y - 10) > 1)) {
                    ASSERT_EQ(c, kFill);
                }
                // A quadrilateral collapsed onto row 10 may touch only rows 9..11.
                if (k == 1 && std::abs(y - 10) > 1) {
                    ASSERT_EQ(c, kFill);
                }
            }
    }
    // A rectangle without width or height, or outside the picture: nothing done.
    const WarpPoint same[4] = {{0, 23}, {0, 0}, {31, 0}, {31, 23}};
    // These are, in order, zero width (left = right = 5), zero height (top = bottom = 7), a left
    // edge at -1 and a right edge at 32, past the last column 31. Each must return false and leave
    // every byte at 0xAB.
    for (const auto& r :
         std::vector<std::array<int32_t, 4>>{{5, 0, 5, 23}, {0, 7, 31, 7}, {-1, 0, 31, 23}, {0, 0, 32, 23}}) {
        Bytes out(src.size(), 0xAB);
        EXPECT_FALSE(WarpQuad(Readable(src, w, h), Writable(out, w, h), r[0], r[1], r[2], r[3], same, kFill));
        EXPECT_EQ(out, Bytes(src.size(), 0xAB));
    }
}

using Distort = std::function<void(ConstBytePicture, BytePicture)>;

// Each filter is called through the same (source, destination) shape from a freshly 0xAB-filled
// output.
Bytes Apply(const Distort& f, const Bytes& src, int32_t w, int32_t h) {
    Bytes out(src.size(), 0xAB);
    f(Readable(src, w, h), Writable(out, w, h));
    return out;
}

TEST(Distortions, NeutralSettingsCopyThePicture) {
    const Bytes src = Coordinates(37, 29);
    // Each lambda fixes the filter's remaining arguments at values expected to leave the picture
    // unchanged. "offset whole" shifts by minus the full width and plus the full height in
    // wrapping mode, which lands every pixel back on itself.
    const std::vector<std::pair<std::string, Distort>> cases = {
        {"elliptical", [](auto s, auto d) { EllipticalDistort(s, d, 0, 10, 0, kFill); }},
        {"lens", [](auto s, auto d) { LensDistort(s, d, 0, kFill); }},
        {"offset", [](auto s, auto d) { OffsetDistort(s, d, 0, 0, 0, kFill); }},
        {"offset whole", [](auto s, auto d) { OffsetDistort(s, d, -s.width, s.height, 0, kFill); }},
        {"pinch", [](auto s, auto d) { PinchDistort(s, d, 20, 0, 0, 0, kFill); }},
        {"ripple", [](auto s, auto d) { RippleDistort(s, d, 20, 0, 10, 0, 0, 0, kFill); }},
        {"spin", [](auto s, auto d) { SpinDistort(s, d, 30, 0, 0, 0, kFill); }},
        {"spin wave", [](auto s, auto d) { SpinWaveDistort(s, d, 30, 0, 3, 0, 0, kFill); }},
        {"wave", [](auto s, auto d) { WaveDistort(s, d, 0, 10, 2, kFill); }},
        {"wow", [](auto s, auto d) { WowDistort(s, d, 0, 0, kFill); }},
        {"zig zag", [](auto s, auto d) { ZigZagDistort(s, d, 0, 5, 0, kFill); }},
        {"frosted glass", [](auto s, auto d) { FrostedGlassDistort(s, d, 0, 7); }},
    };
    // The result must equal the source exactly, which also proves that every pixel was written.
    for (const auto& [name, f] : cases) EXPECT_EQ(Apply(f, src, 37, 29), src) << name;
}

TEST(Distortions, OffsetWrapsOrLeavesTheFillColour) {
    const int32_t w = 20, h = 12;
    const Bytes src = Coordinates(w, h);
    // The last argument selects the mode: 0 wraps around the edges, 1 cuts, leaving the fill
    // colour where nothing arrives.
    const Bytes wrapped = Apply([](auto s, auto d) { OffsetDistort(s, d, 3, -2, 0, kFill); }, src, w, h);
    const Bytes cut = Apply([](auto s, auto d) { OffsetDistort(s, d, 3, -2, 1, kFill); }, src, w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // A shift of (3, -2) makes output (x, y) read source ((x - 3) mod w, (y + 2) mod h);
            // for example, x = 0 reads column 17 of 20.
            EXPECT_EQ(At(wrapped, w, x, y), At(src, w, (x - 3 + w) % w, (y + 2) % h));
            // Without wrapping, only x >= 3 and y < h - 2 have a source pixel; (2, 5), for
            // instance, gets the fill.
            const bool covered = x >= 3 && y < h - 2;
            EXPECT_EQ(At(cut, w, x, y), covered ? At(src, w, x - 3, y + 2) : kFill);
        }
}

// A grey picture whose value is the distance from its centre.
Bytes Distances(int32_t w, int32_t h) {
    Bytes p(std::size_t(w * h * 4));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Each value is the rounded Euclidean distance to ((w - 1) / 2, (h - 1) / 2). On 81 x
            // 81 the centre is (40, 40) and a corner gives round(56.57) = 57, which fits in a
            // byte.
            const auto v = uint8_t(std::lround(std::hypot(x - (w - 1) / 2.0, y - (h - 1) / 2.0)));
            uint8_t* q = &p[std::size_t((y * w + x) * 4)];
            q[0] = q[1] = q[2] = v, q[3] = 255;
        }
    return p;
}

TEST(Distortions, RadialOnesMoveInTheirDirectionAndStaySymmetric) {
    const int32_t w = 81, h = 81;
    const Bytes src = Distances(w, h);
    // Magnifying shows nearer pixels (smaller distances); pinching shows farther ones.
    const std::vector<std::tuple<std::string, Distort, int>> cases = {
        {"lens", [](auto s, auto d) { LensDistort(s, d, 35, kFill); }, -1},
        {"elliptical dome", [](auto s, auto d) { EllipticalDistort(s, d, 35, 30, 0, kFill); }, -1},
        {"elliptical bowl", [](auto s, auto d) { EllipticalDistort(s, d, 35, 30, 1, kFill); }, +1},
        {"pinch", [](auto s, auto d) { PinchDistort(s, d, 35, 80, 0, 0, kFill); }, +1},
        {"ripple", [](auto s, auto d) { RippleDistort(s, d, 35, 20, 12, 0, 0, 0, kFill); }, 0},
        {"wow", [](auto s, auto d) { WowDistort(s, d, 35, 0, kFill); }, 0},
        {"spin", [](auto s, auto d) { SpinDistort(s, d, 35, 90, 0, 0, kFill); }, 0},
    };
    for (const auto& [name, f, direction] : cases) {
        const Bytes out = Apply(f, src, w, h);
        int moved = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const int before = At(src, w, x, y).r, after = At(out, w, x, y).r;
                if (direction < 0) {
                    ASSERT_LE(after, before) << name << " " << x << "," << y;
                } else if (direction > 0) {
                    ASSERT_GE(after, before) << name << " " << x << "," << y;
                } else if (name == "spin") {
                    ASSERT_NEAR(after, before, 1) << name;  // turning keeps distances
                }
                // The count of changed pixels feeds the check below, which requires a visible
                // effect.
                moved += after != before;
                // Mirrored about the centre column and row, as the picture is.
                EXPECT_NEAR(after, At(out, w, w - 1 - x, y).r, 1) << name;
                EXPECT_NEAR(after, At(out, w, x, h - 1 - y).r, 1) << name;
            }
        // Turning a picture of distances changes almost nothing, so spin is exempt from the
        // movement count.
        if (name != "spin") {
            EXPECT_GT(moved, 100) << name;
        }
        // The corner (0, 0) is 57 from the centre, beyond the radius 35, and must come out
        // unchanged.
        EXPECT_EQ(At(out, w, 0, 0), At(src, w, 0, 0)) << name;  // outside the radius
    }
}

TEST(Distortions, SpinTurnsClockwiseForPositiveAngles) {
    // A mark right of the centre moves down (the screen's y grows downwards).
    const int32_t w = 61, h = 61;
    Bytes src(std::size_t(w * h * 4), 0);
    // The picture starts as opaque black: only the alpha bytes are set.
    for (std::size_t i = 3; i < src.size(); i += 4) src[i] = 255;
    // A 3 x 3 red mark sits at columns 38..40 and rows 29..31. Its centre (39, 30) is 9 pixels
    // right of the picture centre (30, 30).
    for (int32_t y = 29; y <= 31; ++y)
        for (int32_t x = 38; x <= 40; ++x) src[std::size_t((y * w + x) * 4)] = 255;
    // markCentre returns the red-weighted centroid of the picture.
    auto markCentre = [&](const Bytes& p) {
        double sx = 0, sy = 0, n = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const double v = At(p, w, x, y).r;
                sx += v * x, sy += v * y, n += v;
            }
        return std::pair{sx / n, sy / n};
    };
    for (double degrees : {60.0, -60.0}) {
        const Bytes out = Apply([&](auto s, auto d) { SpinDistort(s, d, 40, degrees, 0, 0, kFill); }, src, w, h);
        const auto [mx, my] = markCentre(out);
        // Either sign of turn moves the mark left of its starting column 39; a full 60 degree turn
        // would bring it to x = 34.5.
        EXPECT_LT(mx, 38.5) << degrees;
        if (degrees > 0) {
            // A full positive turn would take the mark to y of about 37.8 and a negative one to
            // about 22.2. The thresholds 33 and 27 demand only a turn in the right direction.
            EXPECT_GT(my, 33) << degrees;
        } else {
            EXPECT_LT(my, 27) << degrees;
        }
    }
}

TEST(Distortions, WavesAndZigZagsMoveAlongTheirAxisOnly) {
    const int32_t w = 60, h = 40;
    const Bytes src = Coordinates(w, h);
    // Option 0 moves rows sideways (rows keep their row), option 1 columns up and down.
    for (int option : {0, 1}) {
        const Bytes wave = Apply([&](auto s, auto d) { WaveDistort(s, d, 4, 16, option, kFill); }, src, w, h);
        const Bytes zig = Apply([&](auto s, auto d) { ZigZagDistort(s, d, 4, 3, option, kFill); }, src, w, h);
        for (const Bytes* out : {&wave, &zig}) {
            int moved = 0;
            // A 5-pixel border is skipped on every side.
            for (int32_t y = 5; y < h - 5; ++y)
                for (int32_t x = 5; x < w - 5; ++x) {
                    const RGBA32 c = At(*out, w, x, y);
                    // Option 0 must keep green, the row, equal to y, and option 1 must keep red,
                    // the column, equal to x.
                    ASSERT_EQ(option == 0 ? c.g : c.r, option == 0 ? y : x);
                    // Only the free axis is counted as movement.
                    moved += option == 0 ? c.r != x : c.g != y;
                }
            EXPECT_GT(moved, 100) << option;
        }
    }
}

TEST(Distortions, FrostedGlassPicksNearbyPixelsForItsSeed) {
    const int32_t w = 50, h = 40, spread = 3;
    const Bytes src = Coordinates(w, h);
    auto frost = [&](uint32_t seed) {
        // FrostedGlassDistort takes no fill colour.
        return Apply([&](auto s, auto d) { FrostedGlassDistort(s, d, spread, seed); }, src, w, h);
    };
    const Bytes a = frost(5);
    // The same seed must give identical output, and a different seed must give different output.
    EXPECT_EQ(a, frost(5));
    EXPECT_NE(a, frost(6));
    int moved = 0;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const RGBA32 c = At(a, w, x, y);
            ASSERT_LE(std::abs(c.r - x), spread);
            ASSERT_LE(std::abs(c.g - y), spread);
            // A pixel equal to the source at the coordinates it encodes shows that whole pixels
            // are picked, not blends.
            ASSERT_EQ(c, At(src, w, c.r, c.g));  // a whole pixel of the picture
            moved += c.r != x || c.g != y;
        }
    // More than half of the 2000 pixels must be displaced.
    EXPECT_GT(moved, w * h / 2);
}

TEST(Distortions, MarbleMovesPixelsWithinItsReachForItsSeed) {
    const int32_t w = 64, h = 48;
    const Bytes src = Coordinates(w, h);
    auto marble = [&](uint32_t seed) {
        return Apply([&](auto s, auto d) { MarbleDistort(s, d, 2, 10, 10, seed, kFill); }, src, w, h);
    };
    const Bytes a = marble(3);
    EXPECT_EQ(a, marble(3));
    EXPECT_NE(a, marble(4));
    // Integer arithmetic gives 2 * 20 / 8 + 1 = 5 + 1 = 6.
    const int reach = 2 * 20 / 8 + 1;  // amount x (scaleX + scaleY) / 8, and a pixel of rounding
    int moved = 0;
    // The border of width reach is skipped on every side.
    for (int32_t y = reach; y < h - reach; ++y)
        for (int32_t x = reach; x < w - reach; ++x) {
            const RGBA32 c = At(a, w, x, y);
            ASSERT_LE(std::abs(c.r - x), reach);
            ASSERT_LE(std::abs(c.g - y), reach);
            moved += c.r != x || c.g != y;
        }
    EXPECT_GT(moved, 100);
}

}  // namespace
}  // namespace calv
