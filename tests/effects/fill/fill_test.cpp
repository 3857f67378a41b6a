// The fill bucket, the magic wand and the mask shapes, driven as a host drives them, and
// the scanline fill against a plain breadth-first model.
#include <array>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "effects/fill/fill_effects.h"
#include "effects/fill/flood_fill.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

constexpr RGBA32 kGround{0, 0, 200, 255}, kPatch{200, 0, 0, 255}, kClear{0, 0, 0, 0}, kHalf{50, 50, 50, 128};
constexpr RGBA32 kPaint{0, 220, 0, 255};

RGBA32 ColourOf(char c) {
    switch (c) {
    case 'r': return kPatch;
    case '.': return kClear;
    case 'h': return kHalf;
    default: return kGround;
    }
}

// Two separated patches of one colour on a ground: patch A at x 1..2, patch B at x 5..6.
const std::vector<std::string> kTwoPatches = {
    "bbbbbbbb",
    "brrbbrrb",
    "brrbbrrb",
    "bbbbbbbb",
};
// The same shape in alpha: two half-transparent patches in a transparent layer.
const std::vector<std::string> kTwoAlphaPatches = {
    "........",
    ".hh..hh.",
    ".hh..hh.",
    "........",
};

class FillTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        makeCanvas(8, 4);
        load(1, kTwoPatches);
        load(2, kTwoPatches);
    }
    static void load(int32_t slot, const std::vector<std::string>& rows) {
        std::vector<uint8_t> p;
        for (const std::string& row : rows)
            for (char c : row) {
                const RGBA32 v = ColourOf(c);
                p.insert(p.end(), {v.r, v.g, v.b, v.a});
            }
        const int32_t w = int32_t(rows[0].size()), h = int32_t(rows.size());
        CVX_LoadRGBA32Layer(p.data(), w * 4, slot, 0, 0, w, h, 0);
    }
    // The 8-bit picture of a slot.
    static RGBA32 at(int32_t slot, int32_t x, int32_t y) {
        const RGBA64 p = pixel(slot, x, y);
        return {uint8_t(p.r >> 8), uint8_t(p.g >> 8), uint8_t(p.b >> 8), uint8_t(p.a >> 8)};
    }
    static bool same(RGBA32 a, RGBA32 b) { return std::memcmp(&a, &b, 4) == 0; }
    static bool inPatchA(int32_t x, int32_t y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2; }
    static bool inPatchB(int32_t x, int32_t y) { return x >= 5 && x <= 6 && y >= 1 && y <= 2; }
    static void fill(const char* mode, int32_t x = 1, int32_t y = 1, int32_t tolerance = 0) {
        CVX_IPLFloodFill(kPaint.r, kPaint.g, kPaint.b, x, y, tolerance, mode);
    }
};

// What happens to each patch: painted, made transparent, or left.
enum class Outcome { Left, Painted, Erased };

TEST_F(FillTest, ConnectedModesReachOnlyTheClickedPatch) {
    struct Case {
        const char* mode;
        int32_t slot;
        Outcome a, b;
    } cases[] = {
        {"Paint Connected", 2, Outcome::Painted, Outcome::Left},
        {"Paint Non-connected", 2, Outcome::Painted, Outcome::Painted},
        {"Erase Connected", 2, Outcome::Erased, Outcome::Left},
        {"Erase Non-connected", 2, Outcome::Erased, Outcome::Erased},
        // The background cannot be erased: it is painted.
        {"Erase Connected", 1, Outcome::Painted, Outcome::Left},
        {"Erase Non-connected", 1, Outcome::Painted, Outcome::Painted},
        // Names are matched exactly.
        {"Paint connected", 2, Outcome::Left, Outcome::Left},
        {"Paint Non-Connected", 2, Outcome::Left, Outcome::Left},
    };
    for (const Case& c : cases) {
        load(c.slot, kTwoPatches);
        CVX_SetLayer(c.slot);
        fill(c.mode);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const Outcome o = inPatchA(x, y) ? c.a : inPatchB(x, y) ? c.b : Outcome::Left;
                const RGBA32 want = o == Outcome::Painted  ? kPaint
                                    : o == Outcome::Erased ? RGBA32{}
                                                           : ColourOf(inPatchA(x, y) || inPatchB(x, y) ? 'r' : 'b');
                const RGBA32 got = at(c.slot, x, y);
                if (o == Outcome::Erased)
                    EXPECT_EQ(got.a, 0) << c.mode << " slot " << c.slot << " at " << x << "," << y;
                else
                    EXPECT_TRUE(same(got, want))
                        << c.mode << " slot " << c.slot << " at " << x << "," << y << ": " << int(got.r) << " "
                        << int(got.g) << " " << int(got.b) << " " << int(got.a);
            }
    }
}

// The paint goes through the mask: a protected pixel of the region keeps its colour.
TEST_F(FillTest, FillWritesThroughTheMask) {
    engine().mask.plane.at(2, 2) = 0;
    CVX_EnableMask(1);
    fill("Paint Connected");
    EXPECT_TRUE(same(at(2, 1, 1), kPaint));
    EXPECT_TRUE(same(at(2, 2, 2), kPatch));
}

// A connected fill writes its region's pixels and no others: every other pixel keeps its
// 16-bit value, even inside the region's bounding box. The wand writes no pixel.
TEST_F(FillTest, ConnectedFillWritesOnlyTheRegion) {
    const RGBA64 ground16{0x0011, 0x0022, 0xC833, 0xFF44}, patch16{0xC855, 0x0066, 0x0077, 0xFF88};
    CVX_SetLayer(2);
    // Patch B less its bottom-right pixel: an L whose box holds one pixel of the ground,
    // which keeps its 16-bit value as every pixel outside the region does.
    auto inRegion = [](int32_t x, int32_t y) { return inPatchB(x, y) && !(x == 6 && y == 2); };
    struct Case {
        const char* what;
        bool wand;
    } cases[] = {{"Paint Connected", false}, {"Connected", true}};
    for (const Case& c : cases) {
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) setPixel(2, x, y, inPatchA(x, y) || inRegion(x, y) ? patch16 : ground16);
        fillMask(c.wand ? 7 : 65535);  // open for the fill, a mark of its own for the wand
        if (c.wand) {
            CVX_IPLMaskWand(5, 1, 0, 100, c.what);
        } else {
            fill(c.what, 5, 1);
        }
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const RGBA64 held = inPatchA(x, y) || inRegion(x, y) ? patch16 : ground16;
                const RGBA64 got = pixel(2, x, y);
                if (c.wand || !inRegion(x, y)) {
                    EXPECT_EQ(got, held) << c.what << " at " << x << "," << y;
                } else {
                    EXPECT_TRUE(same(at(2, x, y), kPaint)) << c.what << " at " << x << "," << y;
                    EXPECT_EQ(got.r & 0xFF, 0) << c.what << " at " << x << "," << y;
                }
            }
        if (c.wand) {
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 8; ++x)
                    EXPECT_EQ(engine().mask.plane.at(x, y), inRegion(x, y) ? 0 : 7) << x << "," << y;
        }
    }
}

// Squared RGB distance against trunc(tolerance x 0.00002 x 195075): 26 gives 101, which
// takes (10, 1, 0) away (101) and not (10, 1, 1) away (102).
TEST_F(FillTest, ToleranceEdges) {
    struct Case {
        int32_t tolerance;
        int64_t distance;
        bool near, far, other;
    } cases[] = {
        {0, 0, false, false, false},
        {26, 101, true, false, false},
        {25, 97, false, false, false},
        {50000, 195075, true, true, true},
    };
    const uint8_t seed[4] = {100, 100, 100, 255}, near[4] = {110, 101, 100, 255}, far[4] = {110, 101, 101, 255},
                  other[4] = {255, 0, 0, 255};
    for (const Case& c : cases) {
        EXPECT_EQ(FillDistance(c.tolerance), c.distance) << c.tolerance;
        for (const char* mode : {"Paint Non-connected", "Paint Connected"}) {
            std::vector<uint8_t> row;
            for (const uint8_t* p : {seed, near, far, other}) row.insert(row.end(), p, p + 4);
            CVX_LoadRGBA32Layer(row.data(), 16, 2, 0, 0, 4, 1, 0);
            fill(mode, 0, 0, c.tolerance);
            EXPECT_TRUE(same(at(2, 0, 0), kPaint)) << mode;
            EXPECT_EQ(same(at(2, 1, 0), kPaint), c.near) << mode << " " << c.tolerance;
            EXPECT_EQ(same(at(2, 2, 0), kPaint), c.far) << mode << " " << c.tolerance;
            EXPECT_EQ(same(at(2, 3, 0), kPaint), c.other) << mode << " " << c.tolerance;
        }
    }
}

// A layer holding every red with green = blue = 0 takes the key (0, 1, 0); a key of red
// 256 wrapped to (0, 0, 0) would erase the black pixel too.
TEST_F(FillTest, KeyColourWhenEveryRedIsHeld) {
    CVX_DeleteImage();
    makeCanvas(256, 2);
    std::vector<uint8_t> p;
    for (int x = 0; x < 256; ++x) p.insert(p.end(), {uint8_t(x), 0, 0, 255});
    for (int x = 0; x < 256; ++x) p.insert(p.end(), {10, 0, 0, 255});
    EXPECT_EQ(FirstAbsentColour(p.data(), 512), 0x000100u);
    CVX_LoadRGBA32Layer(p.data(), 256 * 4, 2, 0, 0, 256, 2, 0);
    CVX_IPLFloodFill(0, 255, 0, 3, 1, 0, "Erase Connected");
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const RGBA64 q = pixel(2, x, y);
            const bool region = y == 1 || x == 10;
            if (region) {
                EXPECT_EQ(q.a, 0) << x << "," << y;
            } else {
                EXPECT_EQ(q.r >> 8, x) << x << "," << y;
                EXPECT_GT(q.a, 0) << x << "," << y;
            }
        }
}

TEST(FirstAbsentColour, SearchesBlueThenGreenThenRed) {
    struct Case {
        std::vector<uint32_t> held;  // packed colours besides every red of green = blue = 0
        bool allReds;
        uint32_t key;
    } cases[] = {
        {{}, false, 0},
        {{0x000000, 0x000001, 0x000003}, false, 2},
        {{}, true, 0x000100},
        {{0x000100, 0x000101}, true, 0x000102},
        {{0x010000}, true, 0x000100},  // blue 1 comes after green 1
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> p;
        auto add = [&](uint32_t v) { p.insert(p.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0}); };
        if (c.allReds)
            for (uint32_t r = 255; r + 1 > 0; --r) add(r);
        for (uint32_t v : c.held) add(v);
        EXPECT_EQ(FirstAbsentColour(p.data(), p.size() / 4), c.key);
    }
}

TEST_F(FillTest, AlphaModesFollowAlphaAndSkipTheBackground) {
    struct Case {
        const char* mode;
        int32_t slot;
        bool a, b;
    } cases[] = {
        {"Paint Alpha Connected", 2, true, false},
        {"Paint Alpha Non-Connected", 2, true, true},
        {"Paint Alpha Non-connected", 2, false, false},
        {"Paint Alpha Connected", 1, false, false},
    };
    for (const Case& c : cases) {
        load(c.slot, kTwoAlphaPatches);
        CVX_SetLayer(c.slot);
        fill(c.mode);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool painted = inPatchA(x, y) ? c.a : inPatchB(x, y) ? c.b : false;
                const RGBA32 want = painted ? kPaint : ColourOf(inPatchA(x, y) || inPatchB(x, y) ? 'h' : '.');
                EXPECT_TRUE(same(at(c.slot, x, y), want)) << c.mode << " slot " << c.slot << " at " << x << "," << y;
            }
    }
}

// Wand modes against the two patches; matching pixels take the level, the rest keep 7.
TEST_F(FillTest, WandSelectsAtTheMaskLevel) {
    constexpr uint16_t kKept = 7;
    struct Case {
        const char* mode;
        int32_t level;
        bool alphaPicture;
        uint16_t value;
        bool a, b, ground;
    } cases[] = {
        {"Connected", 100, false, 0, true, false, false},
        {"Connected", 50, false, 0x8000, true, false, false},  // trunc(50 x 2.559) = 127
        {"Connected", 0, false, 0xFF00, true, false, false},
        {"Non-connected", 100, false, 0, true, true, false},
        {"Color Range", 100, false, 0, true, true, false},
        {"Alpha Connected", 100, true, 0, true, false, false},
        {"Alpha Non-connected", 100, true, 0, true, true, false},
        {"connected", 100, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        load(2, c.alphaPicture ? kTwoAlphaPatches : kTwoPatches);
        fillMask(kKept);
        CVX_IPLMaskWand(1, 1, 0, c.level, c.mode);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                const bool selected = inPatchA(x, y) ? c.a : inPatchB(x, y) ? c.b : c.ground;
                EXPECT_EQ(engine().mask.plane.at(x, y), selected ? c.value : kKept)
                    << c.mode << " " << c.level << " at " << x << "," << y;
            }
        EXPECT_TRUE(same(at(2, 1, 1), ColourOf(c.alphaPicture ? 'h' : 'r'))) << c.mode;  // the layer is left
    }
    // On the background the alpha wand selects nothing.
    CVX_SetLayer(1);
    fillMask(kKept);
    CVX_IPLMaskWand(1, 1, 0, 100, "Alpha Connected");
    for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(engine().mask.plane.data()[i], kKept) << i;
}

// Seeds off the canvas do nothing, the source image kept; any other call leaves it freed,
// so that the effect entry refuses to run until the host allocates it again.
TEST_F(FillTest, SourceImageAfterAClick) {
    struct Case {
        int32_t x, y;
        bool fill;
        const char* mode;
        bool sourceKept;
    } cases[] = {
        {-1, 0, true, "Paint Connected", true}, {0, -1, true, "Paint Connected", true},
        {8, 0, true, "Paint Connected", true},  {0, 4, false, "Connected", true},
        {-1, 0, false, "Connected", true},      {1, 1, true, "Paint Connected", false},
        {1, 1, true, "No Such Mode", false},    {1, 1, false, "Connected", false},
        {1, 1, false, "HSL Range", false},
    };
    for (const Case& c : cases) {
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        fillMask(65535);
        if (c.fill)
            fill(c.mode, c.x, c.y);
        else
            CVX_IPLMaskWand(c.x, c.y, 0, 100, c.mode);
        if (c.sourceKept) {
            EXPECT_TRUE(same(at(2, 1, 1), kPatch)) << c.mode << " " << c.x << "," << c.y;
            EXPECT_EQ(engine().mask.plane.at(1, 1), 65535) << c.mode << " " << c.x << "," << c.y;
        }
        EXPECT_EQ(!engine().effects.source32.empty(), c.sourceKept) << c.mode << " " << c.x << "," << c.y;
        const int32_t ran =
            CVX_IPLImageProcess(0, "Blur More", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
        EXPECT_EQ(ran, c.sourceKept ? 1 : 0) << c.mode << " " << c.x << "," << c.y;
        load(2, kTwoPatches);
    }
}

TEST_F(FillTest, FloodMaskColoursOnlyFlagOne) {
    std::vector<uint8_t> image(8 * 4 * 4, 9), flags(8 * 4, 0);
    const uint8_t values[] = {0, 1, 2, 255, 1};
    for (size_t i = 0; i < std::size(values); ++i) flags[i] = values[i];
    EXPECT_EQ(CVX_ColorRGBA32FromFloodMask(image.data(), flags.data(), 1, 2, 3 + 256, 4), 4);
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::array<uint8_t, 4> want =
            values[i] == 1 ? std::array<uint8_t, 4>{1, 2, 3, 4} : std::array<uint8_t, 4>{9, 9, 9, 9};
        EXPECT_EQ(0, std::memcmp(&image[i * 4], want.data(), 4)) << i;
    }
    EXPECT_EQ(CVX_ColorRGBA32FromFloodMask(nullptr, flags.data(), 1, 2, 3, 4), 0);
}

// Shapes as grey levels: 100 % protects fully (0), 0 % leaves the mask open, 50 % gives
// grey 127; outside the shape the mask is unchanged.
TEST_F(FillTest, MaskShapesAtTheirLevel) {
    CVX_DeleteImage();
    makeCanvas(9, 7);
    struct Case {
        bool ellipse;
        int32_t x1, y1, x2, y2, level;
        uint16_t inside;
        std::vector<std::array<int32_t, 2>> in, out;
    } cases[] = {
        {false, 3, 2, 1, 1, 100, 0, {{1, 1}, {3, 2}, {2, 1}}, {{0, 0}, {4, 2}, {1, 3}}},
        {false, 1, 1, 3, 2, 50, 128 * 256, {{1, 1}, {3, 2}}, {{0, 1}}},
        {false, 1, 1, 3, 2, 0, 65535, {{1, 1}}, {}},
        {false, -100000, -5, 2000000000, 0, 100, 0, {{0, 0}, {8, 0}}, {{0, 1}}},
        // Box 0..8 x 0..6: half-axes 4 and 3 about (4, 3).
        {true, 0, 0, 8, 6, 100, 0, {{4, 3}, {0, 3}, {8, 3}, {4, 0}, {4, 6}}, {{0, 0}, {8, 6}, {1, 1}}},
        // A box of one pixel still draws half-axes of 2 from its corner.
        {true, 4, 3, 4, 3, 100, 0, {{6, 5}, {8, 5}, {6, 3}}, {{4, 3}, {3, 5}}},
    };
    for (const Case& c : cases) {
        fillMask(65535);
        if (c.ellipse)
            CVX_IPLMaskEllipse(c.x1, c.y1, c.x2, c.y2, c.level);
        else
            CVX_IPLMaskRectangle(c.x1, c.y1, c.x2, c.y2, c.level);
        for (const auto& p : c.in)
            EXPECT_EQ(engine().mask.plane.at(p[0], p[1]), c.inside) << c.level << " in " << p[0] << "," << p[1];
        for (const auto& p : c.out)
            EXPECT_EQ(engine().mask.plane.at(p[0], p[1]), 65535) << c.level << " out " << p[0] << "," << p[1];
    }
}

// The scanline fill marks exactly the 4-connected region a breadth-first walk finds, on
// random pictures of few colours, RGBA32 and RGB24, with tolerances that join some; the
// RGBA32 fill paints that region whether or not its colour marks it.
TEST(FloodFlags, MatchesABreadthFirstWalk) {
    std::mt19937 random(12345);
    std::vector<FillSpan> spans;
    for (int round = 0; round < 300; ++round) {
        const int32_t w = 1 + int32_t(random() % 23), h = 1 + int32_t(random() % 17);
        const int32_t channels = round % 2 ? 3 : 4, stride = w * channels + int32_t(round % 3);
        const int64_t tolerance = int64_t(random() % 3) * 50;
        std::vector<uint8_t> picture(size_t(stride) * size_t(h));
        for (uint8_t& v : picture) v = uint8_t((random() % 3) * 5);
        const int32_t sx = int32_t(random() % uint32_t(w)), sy = int32_t(random() % uint32_t(h));
        std::vector<uint8_t> flags(size_t(w) * size_t(h), 0), model(flags.size(), 0);
        ASSERT_TRUE(FloodFlags(ConstBytePicture(picture.data(), w, h, channels, stride), sx, sy, tolerance,
                               flags.data(), spans));

        auto px = [&](int32_t x, int32_t y) { return &picture[size_t(y) * size_t(stride) + size_t(x * channels)]; };
        const uint8_t* s = px(sx, sy);
        const uint32_t seed = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
        std::deque<std::array<int32_t, 2>> queue{{sx, sy}};
        model[size_t(sy * w + sx)] = 1;
        while (!queue.empty()) {
            const auto [x, y] = queue.front();
            queue.pop_front();
            const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h || model[size_t(n[1] * w + n[0])]) continue;
                if (SquaredDistance(px(n[0], n[1]), seed) > tolerance) continue;
                model[size_t(n[1] * w + n[0])] = 1;
                queue.push_back({n[0], n[1]});
            }
        }
        ASSERT_EQ(flags, model) << "round " << round << " " << w << " x " << h << " seed " << sx << "," << sy;
        if (channels == 3) continue;
        // The same picture widened to 16 bits with noise in the low bytes: the bit plane of
        // the in-place fill marks the model's region, and its box bounds exactly that region.
        const int32_t stride64 = w + int32_t(round % 3);
        std::vector<RGBA64> wide(size_t(stride64) * size_t(h));
        FillBox modelBox;
        modelBox.left = w;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* q = px(x, y);
                auto noisy = [&](uint8_t v) { return uint16_t(v << 8 | (random() & 0xFF)); };
                wide[size_t(y * stride64 + x)] = {noisy(q[0]), noisy(q[1]), noisy(q[2]), noisy(q[3])};
                if (!model[size_t(y * w + x)]) continue;
                if (modelBox.empty()) modelBox.top = y;
                modelBox.bottom = y;
                modelBox.left = std::min(modelBox.left, x), modelBox.right = std::max(modelBox.right, x);
            }
        const int32_t words = FloodBitWords(w);
        std::vector<uint64_t> bits(size_t(words) * size_t(h), 0);
        ASSERT_TRUE(FloodBits64({wide.data(), w, h, stride64}, sx, sy, tolerance, bits.data(), spans));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                ASSERT_EQ(FloodBit(&bits[size_t(y * words)], x), model[size_t(y * w + x)] != 0)
                    << "round " << round << " bit at " << x << "," << y;
        const FillBox box = MarkedBox(bits.data(), w, h);
        const std::array<int32_t, 4> marked{box.left, box.top, box.right, box.bottom},
            bounds{modelBox.left, modelBox.top, modelBox.right, modelBox.bottom};
        EXPECT_EQ(marked, bounds) << "round " << round;
        // Painting the region: through flags, and marked by a colour the picture does not
        // hold (its bytes are multiples of 5); both paint exactly the model's region.
        for (FillColour how : {FillColour::MayBeHeld, FillColour::Absent}) {
            std::vector<uint8_t> painted = picture;
            ASSERT_TRUE(FloodFillRGBA32({painted.data(), w, h, 4, stride}, sx, sy, 0x030201, tolerance, how));
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) {
                    const size_t i = size_t(y) * size_t(stride) + size_t(x * 4);
                    const bool in = model[size_t(y * w + x)] != 0;
                    const uint8_t want[4] = {in ? uint8_t(1) : picture[i], in ? uint8_t(2) : picture[i + 1],
                                             in ? uint8_t(3) : picture[i + 2], picture[i + 3]};
                    ASSERT_EQ(0, std::memcmp(&painted[i], want, 4)) << "round " << round << " at " << x << "," << y;
                }
        }
    }
    // A seed off the picture marks nothing.
    std::vector<uint8_t> picture(12, 0), flags(3, 0);
    EXPECT_FALSE(FloodFlags(ConstBytePicture::packed(picture.data(), 3, 1, 4), -1, 0, 0, flags.data(), spans));
    EXPECT_EQ(flags, std::vector<uint8_t>(3, 0));
}

}  // namespace
}  // namespace calv::test
