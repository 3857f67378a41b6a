// Text through the exports on small canvases, in the DejaVu fonts: where the ink lands, its
// colour and edges, the mask, the font's fallback and the texts that draw nothing; and the
// shaping seen through the measured width of a line.
#include <algorithm>
#include <string>

#include "effects/text/text_effects.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

constexpr RGBA32 kWhite{255, 255, 255, 255};

// The box of the pixels that differ between two pictures of one size (right and bottom
// inclusive); empty when none do.
struct Ink {
    int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int64_t pixels = 0;
    bool empty() const { return pixels == 0; }
};

class TextTest : public EffectTest {
protected:
    void canvas(int32_t w, int32_t h, RGBA32 colour = kWhite) {
        makeFlatCanvas(w, h, colour);
        fillMask(65535);
        width = w;
        before = layer();
    }
    static void font(const char* family, int32_t size, int32_t weight = 400, int32_t slant = 0) {
        ASSERT_EQ(CVX_SetFont(family, size, weight, slant), 1) << family;
    }
    static void text(const char* s, int32_t x, int32_t y, bool smooth = true, RGB24 c = {0, 0, 0}) {
        CVX_IPLText(c.r, c.g, c.b, x, y, 0, 0, 0, 0, s, smooth ? 1 : 0);
    }
    RGBA32 at(const std::vector<uint8_t>& p, int32_t x, int32_t y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[i], p[i + 1], p[i + 2], p[i + 3]};
    }
    Ink ink() const {
        const std::vector<uint8_t> after = layer();
        Ink k;
        const int32_t h = int32_t(after.size() / 4 / size_t(width));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (at(after, x, y) != at(before, x, y)) {
                    k.left = std::min(k.left, x), k.right = std::max(k.right, x);
                    k.top = std::min(k.top, y), k.bottom = std::max(k.bottom, y);
                    ++k.pixels;
                }
        return k;
    }
    static const TextFont& face() { return *RecordFace(engine().effects.font); }
    static int64_t advance(const std::string& s) { return TextAdvance(face(), s.data(), s.size()); }

    int32_t width = 0;
    std::vector<uint8_t> before;
};

// The ink of a word lies in the box from the point to the word's advance and one line
// below it, starting within a few pixels of the point; clipped at the canvas's left and
// top edges when the point lies beyond them. A second line lands one line height lower.
TEST_F(TextTest, InkLandsInTheBoxOfThePoint) {
    struct Case {
        const char* text;
        int32_t x, y;
    };
    const Case cases[] = {{"Hello", 10, 8}, {"Hello", 120, 50}, {"Hello", -12, 8}, {"Hello", 20, -6},
                          {"Hi\nHi", 30, 4}};
    for (const Case& c : cases) {
        canvas(200, 100);
        font("DejaVu Sans", 20);
        text(c.text, c.x, c.y);
        const Ink k = ink();
        const std::string first = std::string(c.text).substr(0, std::string(c.text).find('\n'));
        const int32_t lines = std::string(c.text).find('\n') == std::string::npos ? 1 : 2;
        const int32_t lineHeight = face().lineHeight();
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_FALSE(k.empty());
        EXPECT_GE(k.left, std::max(c.x, 0));
        EXPECT_LE(k.left, std::max(c.x, 0) + 4);
        EXPECT_LE(k.right, c.x + advance(first) + 1);
        EXPECT_GE(k.top, std::max(c.y, 0));
        EXPECT_LE(k.top, std::max(c.y, 0) + 8);
        EXPECT_LE(k.bottom, c.y + lines * lineHeight);
        EXPECT_GT(k.bottom, c.y + (lines - 1) * lineHeight + 10);
    }
}

// Smoothed edges have partial coverage in the colour's hue, hard edges none: every pixel
// the ink touches is then the colour itself.
TEST_F(TextTest, SmoothedEdgesArePartialHardEdgesAreNot) {
    for (const bool smooth : {true, false}) {
        canvas(160, 40);
        font("DejaVu Sans", 24);
        text("Sample", 4, 4, smooth, {255, 0, 0});
        const std::vector<uint8_t> after = layer();
        int64_t full = 0, partial = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 160; ++x) {
                const RGBA32 p = at(after, x, y);
                if (p == kWhite) continue;
                // Red over white: red stays full, green and blue fall together.
                ASSERT_EQ(p.r, 255) << x << ", " << y;
                ASSERT_EQ(p.g, p.b) << x << ", " << y;
                ASSERT_EQ(p.a, 255) << x << ", " << y;
                (p.g == 0 ? full : partial) += 1;
            }
        EXPECT_GT(full, 50) << "smooth " << smooth;
        if (smooth)
            EXPECT_GT(partial, 20);
        else
            EXPECT_EQ(partial, 0);
    }
}

// Over a fully transparent layer, smoothed edges keep the text's colour with partial alpha:
// nothing of the colour the transparent pixels held comes through.
TEST_F(TextTest, SmoothedTextOverTransparencyTakesNothingOfTheOldColour) {
    canvas(120, 40, {255, 255, 255, 0});
    font("DejaVu Sans", 24);
    text("Wave", 4, 4, true, {200, 0, 0});
    const std::vector<uint8_t> after = layer();
    int64_t partial = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const RGBA32 p = at(after, x, y);
            if (p.a == 0) continue;
            ASSERT_EQ(p.g, 0) << x << ", " << y;
            ASSERT_EQ(p.b, 0) << x << ", " << y;
            // Faint edges carry the colour at 8 bits premultiplied: 255 / alpha steps apart.
            ASSERT_NEAR(p.r, 200, 1 + 255 / p.a) << x << ", " << y << " alpha " << +p.a;
            partial += p.a < 255;
        }
    EXPECT_GT(partial, 20);
}

// Bold draws more ink than regular, and a family that is not installed falls back to a
// face that draws: the font record reaches the drawing.
TEST_F(TextTest, FontFollowsTheRecordAndMissingFamiliesFallBack) {
    auto inkOf = [&](const char* family, int32_t weight) {
        canvas(200, 50);
        font(family, 24, weight);
        text("Fallback", 2, 2);
        return ink().pixels;
    };
    const int64_t regular = inkOf("DejaVu Sans", 400), bold = inkOf("DejaVu Sans", 700);
    EXPECT_GT(bold, regular + regular / 8);
    EXPECT_GT(inkOf("No Such Family Qzx", 400), regular / 2);
    EXPECT_FALSE(platform::FindFontFile("No Such Family Qzx", 400, platform::FontSlant::Roman).path.empty());
    EXPECT_NE(CVX_ChooseFont(), 0);
}

// Texts that draw nothing leave the layer as it was, bit for bit; so does any text with the
// mask closed or without the source work image.
TEST_F(TextTest, NothingDrawnLeavesTheLayer) {
    const char* nothing[] = {nullptr, "", "\xff", "ab\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"};
    for (const char* s : nothing) {
        canvas(60, 30, {10, 200, 30, 128});
        text(s, 2, 2);
        EXPECT_TRUE(ink().empty()) << (s ? s : "null");
    }
    canvas(60, 30);
    fillMask(0);
    text("Shut", 2, 2);
    EXPECT_TRUE(ink().empty()) << "closed mask";
    canvas(60, 30);
    CVX_IPLFreeSrcBuffer32();
    text("Gone", 2, 2);
    EXPECT_TRUE(ink().empty()) << "no source image";
}

TEST(TextUtf8, WellFormedOnly) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},           {"\xc3\xa9t\xc3\xa9", true},  {"\xe2\x82\xac", true},
        {"\xf0\x9d\x84\x9e", true}, {"\xc3", false},               {"\xc0\xaf", false},
        {"\xe0\x80\xaf", false},   {"\xed\xa0\x80", false},       {"\xf4\x90\x80\x80", false},
        {"\x80", false},           {"a\xe2\x82", false},          {"\xf8\x88\x80\x80\x80", false},
    };
    for (const Case& c : cases) {
        const std::string s = c.bytes;
        EXPECT_EQ(ValidUtf8(s.data(), s.size()), c.valid) << s;
    }
}

// Shaping: "AV" is kerned tighter than its letters apart, and a combining accent adds no
// width to its base letter.
TEST_F(TextTest, ShapingKernsAndPlacesMarks) {
    font("DejaVu Sans", 40);
    EXPECT_LT(advance("AV"), advance("A") + advance("V"));
    EXPECT_EQ(advance("e\xcc\x81"), advance("e"));
    EXPECT_GT(advance("e"), 0);
}

// The coverage buffer: smoothed ink has values between 0 and 255, hard-edged ink none.
TEST_F(TextTest, CoverageBufferEdges) {
    font("DejaVu Sans", 24);
    for (const bool smooth : {true, false}) {
        std::vector<uint8_t> cov(100 * 40, 0);
        ASSERT_TRUE(DrawTextCoverage(face(), {cov.data(), 100, 40, 100}, 3, 3, "Ink", 3, smooth));
        const auto partial = std::count_if(cov.begin(), cov.end(), [](uint8_t v) { return v > 0 && v < 255; });
        EXPECT_GT(std::count(cov.begin(), cov.end(), uint8_t(255)), 40);
        EXPECT_EQ(partial > 0, smooth);
    }
}

}  // namespace
}  // namespace calv::test
