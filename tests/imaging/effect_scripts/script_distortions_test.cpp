/*
 * Checks the distortion effects run through ScriptRun on four-byte pixels, using either the
 * generated sample or a grey drawn from a function of position. RunNumbered adds one effect by
 * number, fills the given slots and executes in place. Each test then compares the result with the
 * untouched picture, looks for a spot where a mapping should send it, or checks a symmetry or
 * repetition the effect must produce. The last tests cover seeds, alpha, a failed allocation set
 * through FailBlocksForTesting, and extreme slot values on tiny pictures.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>
#include <vector>

#include "core/alloc.h"
#include "host/sample_picture.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {
namespace {

using Slots = std::initializer_list<std::pair<int32_t, int32_t>>;

// Pixels are stored in row order, four bytes each; at and channel do no bounds check, so callers
// keep x and y inside the picture.
struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba;
    uint8_t* at(int32_t x, int32_t y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    int channel(int32_t x, int32_t y, int c) const {
        return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
    }
};

// Tests compare results against a fresh Sample of the same size, so it must give the same bytes on
// every call.
Picture Sample(int32_t w, int32_t h) { return {w, h, calv::sample::SamplePicture(w, h)}; }

// A picture from a function of (x, y) giving the grey; opaque.
Picture Drawn(int32_t w, int32_t h, const std::function<int(int32_t, int32_t)>& grey) {
    Picture p{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = p.at(x, y);
            // The cast wraps values outside 0 to 255, so every grey function here stays in that
            // range; the largest, the angle ramp, peaks at 253.
            q[0] = q[1] = q[2] = uint8_t(grey(x, y));
            q[3] = 255;
        }
    return p;
}

// Returns false for an unknown number, otherwise execute's result; slots are set in list order, so
// a repeated slot keeps its last value.
bool RunNumbered(int32_t number, Slots slots, Picture& p) {
    ScriptRun script;
    if (!script.add(number)) return false;
    for (auto [slot, value] : slots) script.set(slot, value);
    return script.execute(BytePicture::packed(p.rgba.data(), p.width, p.height, 4));
}

// Assumes b is at least as long as a; every caller passes two pictures of one size.
int LargestDifference(const Picture& a, const Picture& b) {
    int most = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) most = std::max(most, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return most;
}

// Each case's settings should make the effect an identity, within 1 per byte; for instance, a
// carpet tile of 61 by 47 is the whole 61 by 47 picture.
TEST(ScriptDistortionsTest, NeutralSettingsLeaveThePictureAsItIs) {
    struct Case {
        const char* what;
        int32_t number;
        Slots slots;
    };
    const Case cases[] = {
        {"twirl by 0 degrees", 6, {{3, 0}, {4, 3}, {5, 3}, {7, 1}}},
        {"sine distortion of amplitude 0", 13, {{3, 0}, {4, 0}, {5, 4}, {6, 4}, {9, 1}}},
        {"waves of amplitude 0", 16, {{3, 100}, {4, 0}, {5, 1}}},
        {"divider of one panel", 17, {{3, 1}, {4, 1}}},
        {"carpet of one whole tile", 18, {{3, 61}, {4, 47}}},
        {"clear glass", 39, {{3, 5}, {4, 10}, {5, 0}}},
        {"zoom 1000 off centre", 50, {{3, 1000}, {4, 700}, {5, -300}}},
        {"rotate 0 at 100 %", 51, {{3, 0}, {4, 100}}},
        {"rotate 360 at 100 %", 51, {{3, 360}, {4, 100}}},
        {"seamless of width 0", 52, {{3, 0}}},
        {"tilt 0", 54, {{3, 0}, {4, 0}}},
        {"no scratches", 56, {{3, 9}, {4, 0}, {5, 100}}},
    };
    const Picture original = Sample(61, 47);
    for (const Case& c : cases) {
        Picture p = original;
        ASSERT_TRUE(RunNumbered(c.number, c.slots, p)) << c.what;
        EXPECT_LE(LargestDifference(p, original), 1) << c.what;
    }
}

// Each case draws one white pixel on black and expects red of at least 180 where it lands and, if
// it moved, at most 60 where it was, leaving room for the spot to spread. Rotate 90 sends (30,
// 20), 10 right of the centre, to (20, 30), 10 below it. Zoom 500 sends (20, 14), 6 above the
// centre, to (20, 8), 12 above it.
TEST(ScriptDistortionsTest, KnownPixelsLandWhereTheMapSends) {
    // A single bright pixel on black, 41 x 41, the centre at (20, 20).
    struct Case {
        const char* what;
        int32_t number;
        Slots slots;
        int32_t fromX, fromY, toX, toY;
    };
    const Case cases[] = {
        {"rotate 90 turns right to down (clockwise)", 51, {{3, 90}, {4, 100}}, 30, 20, 20, 30},
        {"rotate -90 turns right to up", 51, {{3, -90}, {4, 100}}, 30, 20, 20, 10},
        {"rotate at 200 % doubles the distance", 51, {{3, 0}, {4, 200}}, 25, 20, 30, 20},
        {"zoom 500 doubles the distance from the middle", 50, {{3, 500}}, 20, 14, 20, 8},
        {"zoom about the right edge", 50, {{3, 500}, {4, 1000}}, 35, 20, 30, 20},
        {"divider mirrors the second panel", 17, {{3, 2}, {4, 1}}, 22, 5, 38, 5},
        {"divider mirrors the second row of panels", 17, {{3, 1}, {4, 2}}, 3, 40, 3, 20},
        // The rows shift by amplitude x sin(phase) with no waves: phase of a quarter width.
        {"sine distortion shifts the rows", 13, {{3, 4}, {5, 0}, {7, 41 / 4 + 1}}, 20, 20, 16, 20},
        {"sine distortion shifts the columns", 13, {{4, -3}, {6, 0}, {8, 41 / 4 + 1}}, 20, 20, 20, 23},
    };
    for (const Case& c : cases) {
        Picture p = Drawn(41, 41, [&](int32_t x, int32_t y) { return x == c.fromX && y == c.fromY ? 255 : 0; });
        ASSERT_TRUE(RunNumbered(c.number, c.slots, p)) << c.what;
        EXPECT_GE(p.channel(c.toX, c.toY, 0), 180) << c.what;
        if (c.toX != c.fromX || c.toY != c.fromY) {
            EXPECT_LE(p.channel(c.fromX, c.fromY, 0), 60) << c.what;
        }
    }
}

// Alpha 0 at the corners after a 45 degree turn, and near the edges after zoom 2000, shows that
// pixels taken from outside the source come out fully transparent, while the centre keeps some
// cover.
TEST(ScriptDistortionsTest, RotateAndZoomOutLeaveWhatCameFromOutsideClear) {
    Picture turned = Sample(40, 40);
    ASSERT_TRUE(RunNumbered(51, {{3, 45}, {4, 100}}, turned));
    EXPECT_EQ(turned.channel(0, 0, 3), 0);
    EXPECT_EQ(turned.channel(39, 39, 3), 0);
    EXPECT_GT(turned.channel(20, 20, 3), 0);
    Picture shrunk = Sample(40, 40);
    ASSERT_TRUE(RunNumbered(50, {{3, 2000}}, shrunk));
    EXPECT_EQ(shrunk.channel(2, 20, 3), 0);
    EXPECT_EQ(shrunk.channel(20, 37, 3), 0);
}

TEST(ScriptDistortionsTest, TwirlTurnsEachCellAboutItsCentreAndAlternates) {
    // Rings about the centre are only turned, so they stay rings; a picture with an edge
    // through the centre is visibly turned.
    auto rings = [](int32_t x, int32_t y) { return int(std::hypot(x - 30, y - 30) * 8) % 256; };
    // Grey rises by 8 per unit of distance from (30, 30) and wraps every 32, so ring edges are
    // steep: near radius 32 the grey drops from about 255 to 0.
    Picture p = Drawn(61, 61, rings);
    const Picture original = p;
    ASSERT_TRUE(RunNumbered(6, {{3, 300}, {4, 1}, {5, 1}}, p));
    int most = 0;
    // Only the band of radius 3 to 27 is compared, away from the centre and the corners.
    for (int32_t y = 0; y < 61; ++y)
        for (int32_t x = 0; x < 61; ++x)
            if (std::abs(std::hypot(x - 30, y - 30) - 15) < 12)
                most = std::max(most, std::abs(p.channel(x, y, 0) - rings(x, y)));
    EXPECT_LE(most, 40) << "rings stay rings (up to resampling of their steep edges)";
    Picture halves = Drawn(61, 61, [](int32_t, int32_t y) { return y < 30 ? 0 : 255; });
    ASSERT_TRUE(RunNumbered(6, {{3, 300}, {4, 1}, {5, 1}}, halves));
    // (30, 22) is 8 above the centre, in the black half before the twirl.
    EXPECT_GT(halves.channel(30, 22, 0), 200) << "near the centre the bottom half is turned up";
    EXPECT_EQ(halves.channel(3, 3, 0), 0) << "outside the cell's ellipse nothing moves";

    // Two cells side by side on a picture symmetric left to right: turning both the same
    // way breaks the symmetry; alternating keeps it as a mirror image.
    auto bars = [](int32_t x, int32_t y) { return (std::abs(x - 40) / 4 + y / 5) % 2 ? 255 : 0; };
    // bars depends on |x - 40|, so the 81-wide picture mirrors about column 40, and the loop
    // compares each left column x with 80 - x.
    for (int alternate : {0, 1}) {
        Picture q = Drawn(81, 40, bars);
        ASSERT_TRUE(RunNumbered(6, {{3, 200}, {4, 2}, {5, 1}, {7, alternate}}, q));
        int asymmetry = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 40; ++x)
                asymmetry = std::max(asymmetry, std::abs(q.channel(x, y, 0) - q.channel(80 - x, y, 0)));
        if (alternate) {
            EXPECT_LE(asymmetry, 3);
        } else {
            EXPECT_GT(asymmetry, 100);
        }
    }
}

TEST(ScriptDistortionsTest, KaleidoscopeRepeatsMirroredWedges) {
    // Four wedges about the middle: boundaries across and down, so the result is its own
    // mirror image left to right and top to bottom.
    Picture p = Sample(41, 41);
    // Every channel is compared with both mirror images, across column 20 and row 20, with a
    // tolerance of 3.
    ASSERT_TRUE(RunNumbered(49, {{3, 20}, {4, 20}, {5, 4}, {6, 0}}, p));
    int most = 0;
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x)
            for (int c = 0; c < 4; ++c) {
                most = std::max(most, std::abs(p.channel(x, y, c) - p.channel(40 - x, y, c)));
                most = std::max(most, std::abs(p.channel(x, y, c) - p.channel(x, 40 - y, c)));
            }
    EXPECT_LE(most, 3);
    // From a corner, two wedges mirror the picture about its diagonal.
    Picture corner = Sample(41, 41);
    ASSERT_TRUE(RunNumbered(49, {{3, 0}, {4, 0}, {5, 2}}, corner));
    most = 0;
    for (int32_t y = 0; y < 41; ++y)
        for (int32_t x = 0; x < 41; ++x)
            most = std::max(most, std::abs(corner.channel(x, y, 1) - corner.channel(y, x, 1)));
    EXPECT_LE(most, 3);
    // Wedge counts below 2 are raised to 2: a mirror about one line through the centre.
    Picture one = Sample(41, 41), two = Sample(41, 41);
    ASSERT_TRUE(RunNumbered(49, {{3, 20}, {4, 20}, {5, 1}}, one));
    ASSERT_TRUE(RunNumbered(49, {{3, 20}, {4, 20}, {5, 2}}, two));
    // A count of 1 must give the same bytes as 2, and 2 must change the sample by more than 50
    // somewhere, so the match is not between two identities.
    EXPECT_EQ(LargestDifference(one, two), 0);
    EXPECT_GT(LargestDifference(two, Sample(41, 41)), 50);
}

TEST(ScriptDistortionsTest, WavesPushAcrossTheirDirection) {
    // Parallel waves running left to right push pixels up and down: vertical stripes stay.
    Picture stripes = Drawn(64, 64, [](int32_t x, int32_t) { return x % 8 < 4 ? 0 : 255; });
    const Picture before = stripes;
    // Stripes that vary only with x survive the up-and-down pushes within 1, while horizontal
    // bands under the same settings change by more than 100.
    ASSERT_TRUE(RunNumbered(16, {{3, 32}, {4, 200}, {5, 1}, {6, 0}}, stripes));
    EXPECT_LE(LargestDifference(stripes, before), 1);
    Picture bands = Drawn(64, 64, [](int32_t, int32_t y) { return y % 8 < 4 ? 0 : 255; });
    const Picture flat = bands;
    ASSERT_TRUE(RunNumbered(16, {{3, 32}, {4, 200}, {5, 1}, {6, 0}}, bands));
    EXPECT_GT(LargestDifference(bands, flat), 100);
    // Rings push along the radius: a picture that changes only with the angle stays.
    Picture rays = Drawn(65, 65, [](int32_t x, int32_t y) { return int((std::atan2(y - 32, x - 32) + 3.2) * 40); });
    const Picture straight = rays;
    ASSERT_TRUE(RunNumbered(16, {{3, 16}, {4, 300}, {5, 0}}, rays));
    int most = 0;
    // The loop skips the 8-pixel border, the disc of radius 6 about the centre, and the seam left
    // of it where the angle jumps from pi to -pi.
    for (int32_t y = 8; y < 57; ++y)
        for (int32_t x = 8; x < 57; ++x)
            if (std::hypot(x - 32, y - 32) > 6 &&
                !(x < 32 && std::abs(y - 32) < 3))  // away from the centre and the angle's seam
                most = std::max(most, std::abs(rays.channel(x, y, 0) - straight.channel(x, y, 0)));
    EXPECT_LE(most, 3);
}

TEST(ScriptDistortionsTest, CarpetRepeatsTheShrunkPicture) {
    Picture p = Sample(64, 48);
    ASSERT_TRUE(RunNumbered(18, {{3, 16}, {4, 12}}, p));
    // With 16 by 12 tiles on a 64 by 48 picture, every pixel must equal, byte for byte, the one a
    // tile right and a tile down.
    for (int32_t y = 0; y + 12 < 48; ++y)
        for (int32_t x = 0; x + 16 < 64; ++x)
            for (int c = 0; c < 4; ++c) ASSERT_EQ(p.channel(x, y, c), p.channel(x + 16, y + 12, c)) << x << "," << y;
    // Each tile is the whole picture shrunk: black left half, white right half.
    Picture halves = Drawn(64, 48, [](int32_t x, int32_t) { return x < 32 ? 0 : 255; });
    ASSERT_TRUE(RunNumbered(18, {{3, 16}, {4, 12}}, halves));
    // Each 16-wide tile holds the picture shrunk by four, black in its first 8 columns; 3, 19 and
    // 51 lie 3 columns into a tile, and 12, 28 and 60 lie 12 columns in.
    for (int32_t x : {3, 19, 51}) EXPECT_EQ(halves.channel(x, 30, 0), 0) << x;
    for (int32_t x : {12, 28, 60}) EXPECT_EQ(halves.channel(x, 30, 0), 255) << x;
}

TEST(ScriptDistortionsTest, SeamlessMakesOppositeEdgesMeet) {
    // A ramp from black at the left to white at the right, tiled, has a hard seam; after
    // the blend the two edges nearly meet, and the middle is still the ramp.
    Picture p = Drawn(100, 40, [](int32_t x, int32_t y) { return x * 200 / 99 + y; });
    const Picture before = p;
    ASSERT_TRUE(RunNumbered(52, {{3, 150}}, p));
    for (int32_t y = 0; y < 40; ++y) {
        // Left against right and top against bottom must end within 12 of each other, while (50,
        // 20) keeps its exact value.
        EXPECT_LE(std::abs(p.channel(0, y, 0) - p.channel(99, y, 0)), 12) << y;
        EXPECT_LE(std::abs(p.channel(y, 0, 0) - p.channel(y, 39, 0)), 12) << y;
    }
    EXPECT_EQ(p.channel(50, 20, 0), before.channel(50, 20, 0));
}

TEST(ScriptDistortionsTest, TiltKeepsTheFarEdgeAndMagnifiesTheNearOne) {
    const Picture original = Sample(60, 40);
    Picture p = original;
    // Green along column 59 must stay within 2 of the original, and column 0 must differ by more
    // than 20 somewhere.
    ASSERT_TRUE(RunNumbered(54, {{3, 1000}, {4, 0}}, p));
    int farSide = 0, nearSide = 0;
    for (int32_t y = 0; y < 40; ++y) {
        farSide = std::max(farSide, std::abs(p.channel(59, y, 1) - original.channel(59, y, 1)));
        nearSide = std::max(nearSide, std::abs(p.channel(0, y, 1) - original.channel(0, y, 1)));
    }
    EXPECT_LE(farSide, 2);
    EXPECT_GT(nearSide, 20);
}

TEST(ScriptDistortionsTest, VoxelMakesBevelledBlocksAndKeepsBlackAndWhite) {
    // A uniform grey: the inside of each block keeps it, the top left rim is lighter, the
    // bottom right rim darker.
    Picture grey = Drawn(24, 24, [](int32_t, int32_t) { return 128; });
    // With blocks of 12, (6, 6) is inside the first block, (12, 18) is on the left rim of the
    // block starting at x 12, and (23, 18) is on that block's right rim.
    ASSERT_TRUE(RunNumbered(22, {{3, 12}}, grey));
    EXPECT_EQ(grey.channel(6, 6, 0), 128);
    EXPECT_GT(grey.channel(12, 18, 0), 150);
    EXPECT_LT(grey.channel(23, 18, 0), 110);
    // Each block takes its mean; pure black and white blocks stay so, bevels and all (an
    // alpha carried in a colour channel keeps full and empty).
    Picture chequer = Drawn(24, 24, [](int32_t x, int32_t y) { return (x / 12 + y / 12) % 2 ? 255 : 0; });
    const Picture before = chequer;
    ASSERT_TRUE(RunNumbered(22, {{3, 12}}, chequer));
    // 12 by 12 blocks of pure 0 or 255 come out byte for byte.
    EXPECT_EQ(LargestDifference(chequer, before), 0);
    Picture halves = Drawn(8, 8, [](int32_t x, int32_t) { return x < 4 ? 0 : 200; });
    ASSERT_TRUE(RunNumbered(22, {{3, 8}}, halves));
    // A single 8 by 8 block, half 0 and half 200, takes the mean of 100.
    EXPECT_EQ(halves.channel(4, 4, 0), 100);
}

TEST(ScriptDistortionsTest, RandomEffectsFollowTheirSeed) {
    // For each seeded effect, seed 11 run twice must give equal bytes, seed 12 must give different
    // bytes, and the result must not equal the untouched sample.
    for (const auto& [what, number, slots] :
         std::initializer_list<std::tuple<const char*, int32_t, std::vector<std::pair<int32_t, int32_t>>>>{
             {"glass", 39, {{4, 12}, {5, 20}}},
             {"scratch", 56, {{4, 40}, {5, 60}, {6, 30}}},
         }) {
        // Init-captures copy number and bind slots because structured bindings cannot be captured
        // by a lambda in C++17; slot 3 takes the seed before the listed slots are set.
        auto make = [&, number = number, &slots = slots](int32_t seed) {
            Picture p = Sample(80, 60);
            ScriptRun script;
            script.add(number);
            script.set(3, seed);
            for (auto [slot, value] : slots) script.set(slot, value);
            // This uses EXPECT rather than ASSERT because ASSERT_* needs a function returning
            // void, and this lambda returns the picture.
            EXPECT_TRUE(script.execute(BytePicture::packed(p.rgba.data(), p.width, p.height, 4)));
            return p;
        };
        const Picture a = make(11), again = make(11), other = make(12);
        EXPECT_EQ(a.rgba, again.rgba) << what;
        EXPECT_NE(a.rgba, other.rgba) << what;
        EXPECT_NE(a.rgba, Sample(80, 60).rgba) << what;
    }
}

TEST(ScriptDistortionsTest, ScratchesLightenOrDarkenAndKeepAlpha) {
    // Alpha bytes must match exactly, colour bytes may only fall when dark is 1 and only rise when
    // it is 0, and more than 300 colour bytes must change.
    for (int dark : {0, 1}) {
        const Picture original = Sample(80, 60);
        Picture p = original;
        ASSERT_TRUE(RunNumbered(56, {{3, 4}, {4, 30}, {5, 50}, {6, 45}, {7, dark}, {9, 1}}, p));
        int changed = 0;
        for (size_t i = 0; i < p.rgba.size(); ++i) {
            if (i % 4 == 3) {
                ASSERT_EQ(p.rgba[i], original.rgba[i]);
                continue;
            }
            if (dark)
                ASSERT_LE(p.rgba[i], original.rgba[i]);
            else
                ASSERT_GE(p.rgba[i], original.rgba[i]);
            changed += p.rgba[i] != original.rgba[i];
        }
        EXPECT_GT(changed, 300) << dark;
    }
}

TEST(ScriptDistortionsTest, ARefusedCopyLeavesThePictureAsItWas) {
    // With FailBlocksForTesting(0, 1) in force, each listed effect must return false and leave
    // every byte as it was.
    for (int32_t number : {6, 13, 16, 17, 39, 49, 50, 52, 54}) {
        const Picture original = Sample(30, 20);
        Picture p = original;
        FailBlocksForTesting(0, 1);
        EXPECT_FALSE(RunNumbered(number, {{3, 45}, {4, 3}, {5, 3}, {6, 3}}, p)) << number;
        // The reset comes before the comparison, and EXPECT_FALSE does not return, so this line is
        // reached even when the check above fails.
        FailBlocksForTesting(0, 0);
        EXPECT_EQ(p.rgba, original.rgba) << number;
    }
}

// Runs every effect with each of four extreme values in all slots from 3 up, on pictures of 1 by
// 1, 2 by 3 and 17 by 5. execute's result is ignored, so the test fails only by crashing or never
// ending.
TEST(ScriptDistortionsTest, WildSlotsNeitherCrashNorHang) {
    const int32_t numbers[] = {6, 13, 16, 17, 18, 22, 39, 49, 50, 51, 52, 54, 56};
    const int32_t wild[] = {INT_MIN, INT_MAX, -1, 0};
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 3}, {17, 5}};
    for (int32_t number : numbers)
        for (int32_t value : wild)
            for (auto [w, h] : sizes) {
                Picture p = Sample(w, h);
                ScriptRun script;
                ASSERT_TRUE(script.add(number));
                for (int32_t slot = 3; slot < kScriptSlotCount; ++slot) script.set(slot, value);
                script.execute(BytePicture::packed(p.rgba.data(), w, h, 4));
                // Mixed extremes: each slot its own.
                Picture q = Sample(w, h);
                // The same script runs again on a fresh sample with odd slots at INT_MIN and even
                // slots at INT_MAX.
                for (int32_t slot = 3; slot < kScriptSlotCount; ++slot) script.set(slot, slot % 2 ? INT_MIN : INT_MAX);
                script.execute(BytePicture::packed(q.rgba.data(), w, h, 4));
            }
}

}  // namespace
}  // namespace calv
