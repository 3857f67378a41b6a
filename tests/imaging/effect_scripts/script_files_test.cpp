/*
 * Checks the text script pipeline: a script starting with a "calvscript W H" header is parsed into
 * a Script, then rendered into a packed four-byte-per-pixel picture of exactly that size. The
 * tests cover where shapes, gradients, noise, tiling, blur, levels and layer blends land and the
 * numbered effect command. They also check that malformed text is refused with a one-based line
 * and column, that limits on size, command count, work and file length hold, and that every
 * bundled sample renders the same way twice. The Render helper is the shared path: parse, size a
 * buffer from the header, render.
 */
#include "imaging/effect_scripts/script_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {
namespace {

namespace fs = std::filesystem;

// The pixels are packed row by row, four bytes each. ok stays false when parsing or rendering
// fails. at finds a pixel's first byte as (y * w + x) * 4; for example, on a 20-wide picture (19,
// 9) starts at byte 796.
struct Rendered {
    bool ok = false;
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px;
    const uint8_t* at(int32_t x, int32_t y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    std::vector<uint8_t> pixel(int32_t x, int32_t y) const { return {at(x, y), at(x, y) + 4}; }
};

// A parse failure is recorded as a non-fatal test failure showing the error and the script. It
// returns ok false with no pixels, so each caller's ASSERT_TRUE(r.ok) stops before indexing an
// empty buffer.
Rendered Render(const std::string& text) {
    Script script;
    ScriptError error;
    Rendered r;
    if (!ParseScript(text, script, error)) {
        ADD_FAILURE() << error.text() << "\n" << text;
        return r;
    }
    r.w = script.width, r.h = script.height;
    // The buffer is filled with 77 first, so a pixel the render never writes stays 77 and fails
    // the exact-colour checks. Its size comes from the header because RenderScript refuses a
    // picture of any other size.
    r.px.assign(size_t(r.w) * size_t(r.h) * 4, 77);
    r.ok = RenderScript(script, BytePicture::packed(r.px.data(), r.w, r.h, 4));
    return r;
}

using Px = std::vector<uint8_t>;

// Shape coordinates are percentages of the picture. On 20 x 10, "rect 0 0 50 100" covers columns 0
// to 9, and the square "40 40 20 20" covers columns 8 to 11 and rows 4 to 5. The tab, the extra
// spaces and the "\r\n" on the last line must all be accepted.
TEST(ScriptFilesTest, ShapesAndGradientsLandWhereTheyAreAsked) {
    // Red ground, the left half blue, a half-transparent white square over its centre.
    const Rendered r = Render(
        "calvscript 20 10\n"
        "# a comment, then a blank line\n"
        "\n"
        "fill #ff0000\n"
        "rect 0 0 50 100 #0000ff\n"
        "\trect 40 40 20 20   #ffffff80\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.pixel(19, 9), (Px{255, 0, 0, 255}));
    EXPECT_EQ(r.pixel(0, 0), (Px{0, 0, 255, 255}));
    EXPECT_EQ(r.pixel(9, 5), (Px{128, 128, 255, 255}));   // white at 128/255 over blue
    EXPECT_EQ(r.pixel(10, 5), (Px{255, 128, 128, 255}));  // and over red
    // Row 1 lies above the square's rows 4 to 5, so the red ground shows there.
    EXPECT_EQ(r.pixel(10, 1), (Px{255, 0, 0, 255}));      // outside the square

    // A horizontal gradient: its ends, and rising in between.
    const Rendered g = Render("calvscript 101 3\nlinear 0 0 100 0 #000000 #ffffff\n");
    ASSERT_TRUE(g.ok);
    // The end pixels come out one level short of black and white, so these exact values pin down
    // where along the gradient each pixel is sampled.
    EXPECT_EQ(g.pixel(0, 1), (Px{1, 1, 1, 255}));
    EXPECT_EQ(g.pixel(100, 1), (Px{254, 254, 254, 255}));
    // A strict rise over 101 pixels means every column steps up at least one level.
    for (int32_t x = 1; x < 101; ++x) EXPECT_GT(g.at(x, 1)[0], g.at(x - 1, 1)[0]) << x;

    // A radial gradient: its colour at the centre, the far colour past the radius (pad).
    const Rendered c = Render("calvscript 41 41\nradial 50 50 25 25 #ffffff #000000\n");
    ASSERT_TRUE(c.ok);
    // The radius is 25 percent of 41, about 10 pixels, so the corner (0, 0) is well past it and
    // takes the far colour.
    EXPECT_GE(c.at(20, 20)[0], 250);
    EXPECT_EQ(c.pixel(0, 0), (Px{0, 0, 0, 255}));
    EXPECT_EQ(c.pixel(10, 20), c.pixel(30, 20));  // round about the centre
    EXPECT_EQ(c.pixel(20, 10), c.pixel(20, 30));

    // An ellipse: inside, outside, and an edge between.
    const Rendered e = Render("calvscript 40 20\nfill #000000\nellipse 50 50 25 25 #ffffff\n");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.at(20, 10)[0], 255);
    EXPECT_EQ(e.at(20, 1)[0], 0);  // 10 px across but only 5 down
    EXPECT_EQ(e.at(2, 10)[0], 0);
}

// On 40 pixels, "linear 0 0 25 0" spans 10 pixels. Repeat therefore recurs every 10 pixels. Mirror
// runs forward and back, so its period is 20, and inside one period x matches 19 - x.
TEST(ScriptFilesTest, GradientSpreadsRepeatAndMirror) {
    // A 10-pixel period across 40 pixels.
    for (const char* spread : {"repeat", "mirror"}) {
        const Rendered r = Render(std::string("calvscript 40 2\nlinear 0 0 25 0 #000000 #ffffff ") + spread + "\n");
        ASSERT_TRUE(r.ok) << spread;
        const int32_t period = std::string(spread) == "repeat" ? 10 : 20;
        for (int32_t x = 0; x + period < 40; ++x)
            EXPECT_EQ(r.pixel(x, 0), r.pixel(x + period, 0)) << spread << " " << x;
        if (period == 20) {
            for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(r.pixel(x, 0), r.pixel(19 - x, 0)) << "mirrored at " << x;
        }
    }
}

// For every kind, the same seed must give the same pixels and another seed different ones. The
// output must span most of the range between black and white, and it must wrap around without a
// visible seam.
TEST(ScriptFilesTest, NoiseIsSeededAndRepeatsWithoutASeam) {
    const auto noise = [](int32_t seed, const char* kind) {
        return Render("calvscript 64 48\nnoise " + std::string(kind) + " " + std::to_string(seed) +
                      " 6 4 3 50 #000000 #ffffff\n");
    };
    for (const char* kind : {"smooth", "ridged", "bands"}) {
        const Rendered a = noise(5, kind), b = noise(5, kind), c = noise(6, kind);
        ASSERT_TRUE(a.ok && b.ok && c.ok) << kind;
        EXPECT_EQ(a.px, b.px) << kind;
        EXPECT_NE(a.px, c.px) << kind;
        // Uses the range between its colours.
        uint8_t low = 255, high = 0;
        for (size_t i = 0; i < a.px.size(); i += 4) low = std::min(low, a.px[i]), high = std::max(high, a.px[i]);
        EXPECT_LT(low, 60) << kind;
        EXPECT_GT(high, 195) << kind;
        // Seamless: stepping from the last column to the first (and the last row to the
        // first) changes a pixel about as much as stepping between neighbours inside.
        const auto step = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            return std::abs(int(a.at(x0, y0)[0]) - int(a.at(x1, y1)[0]));
        };
        double inside = 0, seam = 0;
        for (int32_t y = 1; y < 48; ++y)
            for (int32_t x = 1; x < 64; ++x) inside += step(x - 1, y, x, y) + step(x, y - 1, x, y);
        for (int32_t y = 0; y < 48; ++y) seam += step(63, y, 0, y);
        for (int32_t x = 0; x < 64; ++x) seam += step(x, 47, x, 0);
        // The seam holds 48 + 64 steps and the inside holds 2 * 47 * 63. The average step across
        // the seam may be at most twice the average inside.
        EXPECT_LE(seam / (48 + 64), 2 * inside / (2 * 47 * 63)) << kind;
    }
}

TEST(ScriptFilesTest, TileBlurLevelsAndLayers) {
    // tile: the picture shrunk and repeated.
    const Rendered t = Render("calvscript 40 20\nlinear 0 0 100 0 #000000 #ffffff\ntile 2 2\n");
    ASSERT_TRUE(t.ok);
    // "tile 2 2" on 40 x 20 makes 20 x 10 copies, so a pixel matches the one 20 right and 10 down.
    // The check after this one shows the gradient still rises within a copy.
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(t.pixel(x, 3), t.pixel(x + 20, 13)) << x;
    EXPECT_LT(t.at(0, 0)[0], t.at(19, 0)[0]);

    // blur wraps around the edges: a white first column lights the last one as much as the second.
    const Rendered b = Render("calvscript 20 4\nfill #000000\nrect 0 0 5 100 #ffffff\nblur 2\n");
    ASSERT_TRUE(b.ok);
    EXPECT_GT(b.at(19, 2)[0], 0);
    EXPECT_EQ(b.at(19, 2)[0], b.at(1, 2)[0]);
    EXPECT_LT(b.at(0, 2)[0], 255);

    // levels: stretched, and reversed when low is above high; alpha on its own.
    const Rendered l = Render(
        "calvscript 2 1\nfill #4080c0\nlevels 64 192\n"
        "layer\nrect 50 0 50 100 #40404080\nlevels 255 0\nlevels 0 128 alpha\nblend normal 100\n");
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.pixel(0, 0), (Px{0, 128, 255, 255}));
    EXPECT_EQ(l.pixel(1, 0), (Px{191, 191, 191, 255}));  // the layer's grey reversed, at full alpha

    struct Case {
        const char* mode;
        Px expected;
    };
    // Grey 128 on the layer over a ground of 64 / 200 / 255.
    const Case cases[] = {
        {"normal 100", {128, 128, 128, 255}},   {"normal 50", {96, 164, 192, 255}},
        {"multiply 100", {32, 100, 128, 255}},  {"screen 100", {160, 228, 255, 255}},
        {"darken 100", {64, 128, 128, 255}},    {"lighten 100", {128, 200, 255, 255}},
        {"add 100", {192, 255, 255, 255}},      {"subtract 100", {0, 72, 127, 255}},
        {"difference 100", {64, 72, 127, 255}}, {"overlay 100", {64, 200, 255, 255}},
        {"normal 0", {64, 200, 255, 255}},
    };
    for (const Case& c : cases) {
        const Rendered r =
            Render(std::string("calvscript 3 3\nfill #40c8ff\nlayer\nfill #808080\nblend ") + c.mode + "\n");
        ASSERT_TRUE(r.ok) << c.mode;
        Px got = r.pixel(1, 1);
        for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.expected[k], 1) << c.mode << " channel " << k;
    }
    // A transparent layer leaves what is under it; a layer on a transparent ground keeps its own colour.
    const Rendered keep = Render("calvscript 2 2\nfill #123456\nlayer\nblend multiply 100\n");
    ASSERT_TRUE(keep.ok);
    EXPECT_EQ(keep.pixel(0, 0), (Px{0x12, 0x34, 0x56, 255}));
    // The buffer was filled with 77 yet the layer's own colour comes out. So the render starts
    // from its own transparent ground, not from the buffer's old contents.
    const Rendered own = Render("calvscript 2 2\nlayer\nfill #123456\nblend multiply 100\n");
    ASSERT_TRUE(own.ok);
    EXPECT_EQ(own.pixel(0, 0), (Px{0x12, 0x34, 0x56, 255}));
}

// The same effect runs directly through ScriptRun on a copy of the same ground. The script must
// succeed exactly when the direct run does, and when it does, both must give identical pixels.
TEST(ScriptFilesTest, EffectCommandRunsTheNumberedEffectAndItsFailureFailsTheRender) {
    // Whatever the effect does (or cannot do yet), the render does just that.
    const std::string ground = "calvscript 24 16\nfill #204060\nrect 0 0 30 100 #ffffff\n";
    const Rendered base = Render(ground);
    ASSERT_TRUE(base.ok);
    std::vector<uint8_t> direct = base.px;
    ScriptRun run;
    ASSERT_TRUE(run.add(51));
    run.set(3, 90);
    run.set(4, 100);
    const bool ran = run.execute(BytePicture::packed(direct.data(), 24, 16, 4));
    const Rendered withEffect = Render(ground + "effect 51 3=90 4=100\n");
    EXPECT_EQ(withEffect.ok, ran);
    if (ran) {
        EXPECT_EQ(withEffect.px, direct);
    }
}

struct BadScript {
    const char* text;
    int32_t line, column;
    const char* says;
};

TEST(ScriptFilesTest, MalformedScriptsAreRefusedWithTheirPlace) {
    // A 302-character comment line fails at column 257, so a line may hold 256 characters.
    const std::string longLine = "calvscript 10 10\n# " + std::string(300, 'x') + "\n";
    const std::string tooManyLayers = "calvscript 10 10\nlayer\nlayer\nlayer\nlayer\nlayer\n";
    // The column points at the offending token. In "calvscript 10\n" a missing value points just
    // past the last token, at 14. In the seventeen-slot effect line, an eighteenth slot=value pair
    // is unexpected at column 89.
    const BadScript cases[] = {
        {"", 0, 0, "empty"},
        {"calvscrip 10 10\n", 1, 1, "starts with"},
        {"\ncalvscript 10 10\n", 1, 1, "starts with"},
        {"calvscript 0 10\n", 1, 12, "out of range"},
        {"calvscript 10 -5\n", 1, 15, "out of range"},
        {"calvscript 5000 10\n", 1, 12, "out of range"},
        {"calvscript 4096 4096\n", 1, 12, "larger than"},
        {"calvscript 10\n", 1, 14, "too few"},
        {"calvscript 10 10 10\n", 1, 18, "unexpected"},
        {"calvscript 1e3 10\n", 1, 12, "not a whole number"},
        {"calvscript 10 10\nfill #ff00zz\n", 2, 6, "not a colour"},
        {"calvscript 10 10\nfill ff0000\n", 2, 6, "not a colour"},
        {"calvscript 10 10\n\n  fil #ffffff\n", 3, 3, "unknown command"},
        {"calvscript 10 10\nfill #ffffff extra\n", 2, 14, "unexpected"},
        {"calvscript 10 10\nrect 0 0 10\n", 2, 12, "too few"},
        {"calvscript 10 10\nrect 0 0 10 1001 #ffffff\n", 2, 13, "out of range"},
        {"calvscript 10 10\nrect 0 0 10 .5 #ffffff\n", 2, 13, "not a number"},
        {"calvscript 10 10\nrect 0 0 10 5. #ffffff\n", 2, 13, "not a number"},
        {"calvscript 10 10\nlinear 0 0 100 0 #000000 #ffffff sideways\n", 2, 34, "not one of"},
        {"calvscript 10 10\nlinear 20 20 20 20 #000000 #ffffff\n", 2, 8, "starts where it ends"},
        {"calvscript 10 10\nradial 50 50 0 10 #000000 #ffffff\n", 2, 14, "out of range"},
        {"calvscript 10 10\nnoise smooth 1 0 4 1 50 #000000 #ffffff\n", 2, 16, "out of range"},
        {"calvscript 10 10\nnoise plain 1 4 4 1 50 #000000 #ffffff\n", 2, 7, "not one of"},
        {"calvscript 10 10\nnoise smooth 1 4 4 9 50 #000000 #ffffff\n", 2, 20, "out of range"},
        {"calvscript 10 10\nblur 1.5\n", 2, 6, "not a whole number"},
        {"calvscript 10 10\ntile 0 2\n", 2, 6, "out of range"},
        {"calvscript 10 10\nlevels 9 9\n", 2, 10, "the same"},
        {"calvscript 10 10\nblend normal 100\n", 2, 1, "without a layer"},
        {"calvscript 10 10\nlayer\nblend darker 100\n", 3, 7, "not one of"},
        {"calvscript 10 10\nlayer\nfill #ffffff\n", 4, 1, "not blended"},
        {tooManyLayers.c_str(), 6, 1, "layers open"},
        {"calvscript 10 10\neffect 7\n", 2, 8, "no effect 7"},
        {"calvscript 10 10\neffect 51 3=1 3=2\n", 2, 15, "set twice"},
        {"calvscript 10 10\neffect 51 20=1\n", 2, 11, "out of range"},
        {"calvscript 10 10\neffect 51 3=2147483648\n", 2, 13, "out of range"},
        {"calvscript 10 10\neffect 51 3=-2147483649\n", 2, 13, "out of range"},
        {"calvscript 10 10\neffect 51 3=\n", 2, 11, "slot=value"},
        {"calvscript 10 10\neffect 51 3=0 4=0 5=0 6=0 7=0 8=0 9=0 10=0 11=0 12=0 13=0 14=0 15=0 16=0 17=0 18=0 19=0 "
         "3=1\n",
         2, 89, "unexpected"},
        {"calvscript 10 10\nfill #ffffff\x01\n", 2, 13, "no place"},
        {"calvscript 10 10\nfill #ffffff\n\xc3\xa9\n", 3, 1, "no place"},
        {longLine.c_str(), 2, 257, "longer than"},
    };
    for (const BadScript& c : cases) {
        Script script;
        ScriptError error;
        EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << ": " << error.text();
        EXPECT_EQ(error.column, c.column) << c.text << ": " << error.text();
        EXPECT_NE(error.message.find(c.says), std::string::npos) << c.text << ": " << error.text();
        if (c.line > 0) {
            // For located errors, text() must begin with "line N, column ".
            EXPECT_EQ(error.text().rfind("line " + std::to_string(c.line) + ", column ", 0), 0u);
        }
    }
}

// 4096 x 1024 and 1 x 4096 are accepted, while 4096 x 4096 is refused above as larger than
// allowed. An effect takes all 17 slots, 3 to 19, including the most negative int32 value.
TEST(ScriptFilesTest, LimitsOnSizeCommandsAndWork) {
    Script script;
    ScriptError error;
    // The largest pictures a script may draw: a full side, and the largest area.
    EXPECT_TRUE(ParseScript("calvscript 4096 1024\n", script, error)) << error.text();
    EXPECT_TRUE(ParseScript("calvscript 1 4096\n", script, error)) << error.text();
    // Every slot of an effect may be set.
    EXPECT_TRUE(
        ParseScript("calvscript 4 4\neffect 51 3=0 4=0 5=0 6=0 7=0 8=0 9=0 10=0 11=0 12=0 13=0 14=0 15=0 16=0 "
                    "17=0 18=0 19=-2147483648\n",
                    script, error))
        << error.text();
    EXPECT_EQ(script.commands.at(0).slots.size(), 17u);
    // Commands: 256 and no more.
    std::string text = "calvscript 4 4\n";
    for (int i = 0; i < kMaxScriptCommands; ++i) text += "fill #010203\n";
    EXPECT_TRUE(ParseScript(text, script, error)) << error.text();
    text += "fill #010203\n";
    EXPECT_FALSE(ParseScript(text, script, error));
    EXPECT_EQ(error.line, kMaxScriptCommands + 2);
    // Work: on the largest picture, one noise of eight octaves is all a script may do.
    std::string heavy = "calvscript 4096 1024\nnoise smooth 1 256 256 8 50 #000000 #ffffff\n";
    EXPECT_TRUE(ParseScript(heavy, script, error)) << error.text();
    heavy += "fill #000000\nnoise smooth 1 256 256 8 50 #000000 #ffffff\n";
    EXPECT_FALSE(ParseScript(heavy, script, error));
    EXPECT_EQ(error.line, 4);
    EXPECT_NE(error.message.find("too much work"), std::string::npos);
    // Size of the whole text.
    const std::string big = "calvscript 4 4\n" + std::string(kMaxScriptFileBytes, '\n');
    EXPECT_FALSE(ParseScript(big, script, error));
    EXPECT_NE(error.message.find("larger than"), std::string::npos);

    // A file is read no further than the limit; a missing one is refused.
    const fs::path file = fs::temp_directory_path() / ("calv_script_" + std::to_string(::getpid()) + ".script");
    {
        std::ofstream out(file, std::ios::binary);
        // The file holds twice the byte limit, so a load that stops at the limit must still report
        // it as too large.
        out << "calvscript 4 4\nfill #ffffff\n" << std::string(2 * kMaxScriptFileBytes, ' ');
    }
    EXPECT_FALSE(LoadScriptFile(file.string().c_str(), script, error));
    EXPECT_NE(error.message.find("larger than"), std::string::npos);
    fs::remove(file);
    EXPECT_FALSE(LoadScriptFile(file.string().c_str(), script, error));
    EXPECT_FALSE(LoadScriptFile(nullptr, script, error));
    // A directory and an endless device must both be refused rather than read.
    EXPECT_FALSE(LoadScriptFile(fs::temp_directory_path().string().c_str(), script, error));
    EXPECT_FALSE(LoadScriptFile("/dev/zero", script, error));

    // A picture of another size than the header's is not rendered into.
    ASSERT_TRUE(ParseScript("calvscript 4 4\nfill #ffffff\n", script, error));
    std::vector<uint8_t> px(4 * 5 * 4, 9);
    EXPECT_FALSE(RenderScript(script, BytePicture::packed(px.data(), 4, 5, 4)));
    EXPECT_FALSE(RenderScript(script, BytePicture::packed(px.data(), 5, 4, 4)));
    EXPECT_FALSE(RenderScript(script, BytePicture::packed(nullptr, 4, 4, 4)));
    // Refusals for a wrong width, a wrong height or a null buffer must leave every byte at 9.
    EXPECT_EQ(px, std::vector<uint8_t>(4 * 5 * 4, 9));
}

// Every ".script" file under the source tree's data/scripts is rendered twice through
// RenderScriptFile. The two results must be byte-identical and fully opaque, and at least one
// sample must exist.
TEST(ScriptFilesTest, EverySampleParsesAndRendersTheSameTwice) {
    const fs::path root = fs::path(CALV_SOURCE_DIR) / "data" / "scripts";
    int32_t samples = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".script") continue;
        ++samples;
        const std::string path = entry.path().string();
        std::vector<uint8_t> first, second;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(RenderScriptFile(path.c_str(), first, w, h)) << path;
        ASSERT_TRUE(RenderScriptFile(path.c_str(), second, w, h)) << path;
        EXPECT_EQ(first, second) << path;
        // Each is a whole picture: no pixel left transparent.
        for (size_t i = 3; i < first.size(); i += 4) ASSERT_EQ(first[i], 255) << path << " pixel " << i / 4;
    }
    EXPECT_GT(samples, 0) << "no samples under " << root;
}

}  // namespace
}  // namespace calv
