// The paint-script player: records land on the canvas where and how the file says, and
// no file, however broken, stops it or goes unreported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "host/paint_script.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

constexpr int32_t W = 200, H = 150;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Fixture() { return ReadFile(std::string(CALV_SOURCE_DIR) + "/data/paint/strokes.srp"); }

// A paint script of the header and the given lines, CR LF ended as the writer makes them.
std::string JoinScript(std::initializer_list<const char*> lines) {
    std::string text = "1554\r\nDescription\r\n1\r\n \r\nRandomSeed\r\n1\r\n";
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

struct Colour {
    int r, g, b;
};

Colour At(int32_t x, int32_t y) {
    const uint32_t p = CVX_GetRGBAAtLayer(x, y, 1);
    return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
}

bool Near(Colour c, Colour want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

bool Paper(Colour c) { return c.r == 255 && c.g == 255 && c.b == 255; }

std::string DescribeColour(Colour c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class PaintPlayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(paint::CreatePlayerCanvas(W, H));
    }
    static std::vector<std::string> play(const std::string& text) { return paint::PlayPaintScript(text, W, H); }
};

TEST_F(PaintPlayerTest, FixtureStrokesLandWhereTheFilePutsThem) {
    ASSERT_EQ(play(Fixture()), std::vector<std::string>{});
    const Colour red{200, 30, 30}, blue{30, 60, 200}, green{0, 150, 0};
    struct Probe {
        int32_t x, y;
        const char* what;
        Colour want;  // r < 0: untouched paper
    } probes[] = {
        // The smoothed stroke at y = 30 from x = 20 to 180, 12 pixels wide.
        {20, 30, "stroke start", red},
        {100, 30, "stroke middle", red},
        {180, 30, "stroke end", red},
        {100, 25, "stroke's upper edge", red},
        {100, 35, "stroke's lower edge", red},
        {100, 22, "above the stroke", {-1, 0, 0}},
        {100, 38, "below the stroke", {-1, 0, 0}},
        {10, 30, "before the stroke's start", {-1, 0, 0}},
        {190, 30, "after the stroke's end", {-1, 0, 0}},
        // The vertical line at x = 100 from y = 60 to 140.
        {100, 62, "line start", blue},
        {100, 100, "line middle", blue},
        {100, 138, "line end", blue},
        {92, 100, "left of the line", {-1, 0, 0}},
        {107, 100, "right of the line", {-1, 0, 0}},
        // The 20-pixel dab at (40, 110).
        {40, 110, "dab centre", green},
        {32, 110, "dab's left side", green},
        {40, 122, "below the dab", {-1, 0, 0}},
        // Paper far from everything.
        {60, 70, "open paper", {-1, 0, 0}},
        {190, 5, "top right corner", {-1, 0, 0}},
    };
    for (const Probe& p : probes) {
        const Colour c = At(p.x, p.y);
        if (p.want.r < 0)
            EXPECT_TRUE(Paper(c)) << p.what << " at (" << p.x << ", " << p.y << ") is " << DescribeColour(c);
        else
            EXPECT_TRUE(Near(c, p.want, 1)) << p.what << " at (" << p.x << ", " << p.y << ") is " << DescribeColour(c);
    }
    // The soft yellow curve at half opacity: its crown (156, 110) is yellow half laid over
    // white, so blue sits near the middle of its range; the space under the arch is paper.
    const Colour crown = At(156, 110);
    EXPECT_TRUE(Near(crown, {247, 227, 128}, 12)) << DescribeColour(crown);
    EXPECT_TRUE(Paper(At(157, 135)));
}

// Pressure scales the dab: a stroke from full pressure down to a quarter narrows from the
// brush's side to a quarter of it.
TEST_F(PaintPlayerTest, PressureNarrowsTheStroke) {
    ASSERT_EQ(
        play(JoinScript({"SetBrushSize", "40", "DrawStart", "20", "75", "-1", "SmoothPlot2", "0",   "0",  "0",    "1", "0",
                     "SmoothPlot2",  "20", "75",        "1",  "0",  "0",  "SmoothPlot2", "180", "75", "0.25", "0", "0",
                     "SmoothPlot2",  "0",  "0",         "0",  "0",  "1",  "DrawStop",    "1"})),
        std::vector<std::string>{});
    auto thickness = [](int32_t x) {
        int n = 0;
        for (int32_t y = 0; y < H; ++y) n += !Paper(At(x, y));
        return n;
    };
    EXPECT_NEAR(thickness(22), 40, 3);
    EXPECT_NEAR(thickness(100), 25, 3);  // pressure 0.625 halfway
    EXPECT_NEAR(thickness(176), 11, 3);
}

// Brush records reach the engine: opacity, mix modes, colour banks, density.
TEST_F(PaintPlayerTest, BrushRecordsChangeWhatADabLays) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        Colour want;  // at (100, 75); r = -1: paper, r = -2: painted
    } cases[] = {
        {"half opacity over paper",
         {"SetColor", "0", "0", "255", "SetBrushOpacity", "0.5", "Dab", "100", "75", "1"},
         {128, 128, 255}},
        {"multiply over red paint",
         {"SetColor", "200", "0",        "0",   "Dab", "100", "75",  "1",   "SelectBrush", "1",
          "0",        "33",  "SetColor", "128", "128", "255", "Dab", "100", "75",          "1"},
         {100, 0, 0}},
        {"a bank mode lays bank 0 for dark paint",
         {"SetColorBanks", "249", "10", "200", "30",  "250", "250", "250", "0", "0", "0", "0", "0", "0",
          "SetColor",      "0",   "0",  "0",   "Dab", "100", "75",  "1"},
         {10, 200, 30}},
        {"no density lays no chalk",
         {"SelectBrush", "2", "1", "0", "SetBrushDensity", "0", "Dab", "100", "75", "1"},
         {-1, 0, 0}},
        {"chalk at the starting density lays paint",
         {"SelectBrush", "2", "1", "0", "Dab", "100", "75", "1"},
         {-2, 0, 0}},
        {"a colour beyond 255 is held to it", {"SetColor", "300", "-4", "0.9", "Dab", "100", "75", "1"}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(play(JoinScript(c.lines)), std::vector<std::string>{}) << c.name;
        const Colour got = At(100, 75);
        if (c.want.r == -1)
            EXPECT_TRUE(Paper(got)) << c.name << ": " << DescribeColour(got);
        else if (c.want.r == -2)
            EXPECT_FALSE(Paper(got)) << c.name;
        else
            EXPECT_TRUE(Near(got, c.want, 2)) << c.name << ": " << DescribeColour(got);
    }
}

// Filters run an effect of the table, named or by its number there: a negative turns the
// paper black and a red dab cyan.
TEST_F(PaintPlayerTest, FilterRunsTheEffectByNameOrNumber) {
    const std::vector<std::string> names = paint::EffectNames();
    const auto negative = std::find(names.begin(), names.end(), "Negative");
    ASSERT_NE(negative, names.end());
    const std::string number = std::to_string(negative - names.begin() + 1);
    for (const char* effect : {"Negative", number.c_str()}) {
        SetUp();
        const std::string text =
            JoinScript({"SetColor", "200", "30", "30", "Dab", "50", "50", "1", "Filter", effect, "0", "0", "0", "0", "0",
                    "0",        "0",   "0",  "0",  "0",   "0",  "0",  "0", "0",      "0",    "0", "0", "0", ""});
        ASSERT_EQ(play(text), std::vector<std::string>{}) << effect;
        EXPECT_TRUE(Near(At(150, 100), {0, 0, 0}, 0)) << effect << ": " << DescribeColour(At(150, 100));
        EXPECT_TRUE(Near(At(50, 50), {55, 225, 225}, 1)) << effect << ": " << DescribeColour(At(50, 50));
    }
}

// Each broken record is reported with its line and left out; what follows still plays (a
// red dab at (150, 100) closes every case, save where the file ends first).
TEST_F(PaintPlayerTest, BrokenRecordsAreReportedAndSkipped) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> lines;
        const char* problem;
        bool dabLands;
    } cases[] = {
        {"unknown keyword and its values", {"Wobble", "1", "2"}, "line 7: unknown record \"Wobble\"", true},
        {"value not a number", {"SetBrushSize", "big"}, "line 8: SetBrushSize value \"big\" is not a number", true},
        {"bad value before the next record",
         {"SetColor", "abc"},
         "line 8: SetColor value \"abc\" is not a number",
         true},
        {"filter short of its path",
         {"Filter", "Negative", "0", "0", "0", "0", "0", "0", "0", "0",
          "0",      "0",        "0", "0", "0", "0", "0", "0", "0", "0"},
         "line 7: Filter record has 19 of its 20 values",
         true},
        {"not a finite number", {"Dab", "10", "nan", "1"}, "line 9: Dab value \"nan\" is not a number", true},
        {"record short of values", {"Dab", "10"}, "line 7: Dab record has 1 of its 3 values", true},
        {"point outside a stroke",
         {"SmoothPlot2", "5", "5", "1", "0", "0"},
         "line 7: stroke point outside a stroke",
         true},
        {"unknown brush", {"SelectBrush", "9", "0", "0"}, "line 7: no brush of kind 9 variant 0", true},
        {"unknown mix mode", {"SelectBrush", "1", "0", "7"}, "line 7: no mix mode 7", true},
        {"unknown effect number",
         {"Filter", "100000", "0", "0", "0", "0", "0", "0", "0", "0", "0",
          "0",      "0",      "0", "0", "0", "0", "0", "0", "0", ""},
         "line 7: no effect number 100000",
         true},
        {"unknown effect name",
         {"Filter", "Wobble", "0", "0", "0", "0", "0", "0", "0", "0", "0",
          "0",      "0",      "0", "0", "0", "0", "0", "0", "0", ""},
         "line 7: no effect named \"Wobble\"",
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        std::string text = JoinScript(c.lines);
        text += "SetColor\r\n255\r\n0\r\n0\r\nDab\r\n150\r\n100\r\n1\r\n";
        EXPECT_EQ(play(text), std::vector<std::string>{c.problem}) << c.name;
        EXPECT_TRUE(Near(At(150, 100), {255, 0, 0}, 0)) << c.name << ": " << DescribeColour(At(150, 100));
    }
    // A file cut inside a record, and a file that is not a paint script at all.
    SetUp();
    EXPECT_EQ(play(JoinScript({"Dab", "10"})),
              std::vector<std::string>{"line 7: Dab record cut short by the end of the file"});
    SetUp();
    EXPECT_EQ(play("Dab\r\n150\r\n100\r\n1\r\n"),
              std::vector<std::string>{"line 1: not a paint script (the first line is not 1554)"});
    EXPECT_TRUE(Paper(At(150, 100)));
}

// Every report names a line the text has.
void ExpectLinesWithin(const std::vector<std::string>& problems, const std::string& text, const std::string& what) {
    const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const std::string& problem : problems) {
        ASSERT_EQ(problem.rfind("line ", 0), 0u) << what << ": " << problem;
        const int line = std::atoi(problem.c_str() + 5);
        EXPECT_TRUE(line >= 1 && line <= lines) << what << ": " << problem;
    }
}

// A file may stop anywhere: every cut of the fixture plays what came before it and reports
// at most the one record it cut into. Garbage and damaged copies play without harm. Every
// report names a line the file has.
TEST_F(PaintPlayerTest, TruncatedAndGarbageFilesNeverStopThePlayer) {
    const std::string whole = Fixture();
    // One canvas takes every play: what a play reports does not depend on what is painted.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string text = whole.substr(0, cut);
        const std::vector<std::string> problems = play(text);
        EXPECT_LE(problems.size(), 1u) << "cut at " << cut << ": " << (problems.empty() ? "" : problems[0]);
        ExpectLinesWithin(problems, text, "cut at " + std::to_string(cut));
    }
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        std::string text = whole;
        if (round % 4 == 3) {
            text.assign(size_t(random() % 400), '\0');
            for (char& c : text) c = char(random() % 3 == 0 ? '\n' : random());
        } else {
            for (int k = 0; k < 1 + round % 8; ++k) text[random() % text.size()] = char(random());
        }
        ExpectLinesWithin(play(text), text, "round " + std::to_string(round));
    }
}

// The program writes the same picture the player paints in-process, and refuses bad
// arguments.
TEST_F(PaintPlayerTest, ProgramWritesThePlayedPicture) {
    ASSERT_EQ(play(Fixture()), std::vector<std::string>{});
    std::vector<uint8_t> expected(size_t(W) * H * 4), written(size_t(W) * H * 4);
    CVX_GetRGBA32Layer(expected.data(), W * 4, 1);

    const auto out = std::filesystem::temp_directory_path() / ("paint_player_" + std::to_string(::getpid()) + ".png");
    const std::string command = std::string("'") + CALV_PAINT_PLAYER + "' '" + CALV_SOURCE_DIR +
                                "/data/paint/strokes.srp' '" + out.string() + "' 200 150";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(CVX_ReadFromFile(out.string().c_str()), 1);
    std::filesystem::remove(out);
    ASSERT_EQ(CVX_GetNewRGBAWidth(), W);
    ASSERT_EQ(CVX_GetNewRGBAHeight(), H);
    CVX_GetNewRGBA32(written.data());
    EXPECT_EQ(written, expected);

    for (const char* args : {"", " only-one-argument", " a.srp b.png 0 150", " a.srp b.png 200"}) {
        const std::string bad = std::string("'") + CALV_PAINT_PLAYER + "'" + args + " 2>/dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(bad.c_str())), 2) << args;
    }
}

}  // namespace
}  // namespace calv::test
