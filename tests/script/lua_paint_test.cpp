// From script to picture: a Lua filter writes a paint script through its paint functions,
// the player plays the file with the brush, and the strokes land where the script put them.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/paint_script.h"
#include "script/lua_fixture.h"

namespace calv::test {
namespace {

constexpr int32_t W = 200, H = 150;

class LuaPaint : public LuaTest {
protected:
    // Runs the script over a blank canvas and plays the paint script it wrote on a fresh
    // white canvas; returns the player's problems.
    std::vector<std::string> paintWith(const std::string& scriptPath) {
        const std::string start = ownFolder();
        makePictureCanvas(W, H, std::vector<uint8_t>(size_t(W) * H * 4, 255));
        CVX_SetStartDir(start.c_str());
        runFile(scriptPath);
        EXPECT_TRUE(errors().empty()) << errors().front();
        std::ifstream in(start + "scripts/luapaint.srp", std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_FALSE(text.empty());
        reset();
        EXPECT_TRUE(paint::CreatePlayerCanvas(W, H));
        return paint::PlayPaintScript(text, W, H);
    }
    static std::array<int, 3> at(int32_t x, int32_t y) {
        const uint32_t p = CVX_GetRGBAAtLayer(x, y, 1);
        return {int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255)};
    }
    static bool paper(const std::array<int, 3>& c) { return c == std::array<int, 3>{255, 255, 255}; }
    // Within a step or two of `want` (the brush lays at 255 of 256).
    static bool near(const std::array<int, 3>& c, std::array<int, 3> want) {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(c[i] - want[i]) > 2) return false;
        return true;
    }
};

TEST_F(LuaPaint, StrokesLandWhereTheScriptPutThem) {
    const std::string path = writeScript(R"(
        paint_open(9)
        paint_select_brush(1, 0, 0)
        paint_brush_size(8)
        paint_brush_color(1, 0, 0)
        paint_stroke_start(20, 50)
        for x = 20, 180, 10 do paint_stroke_pos(x, 50, 1) end
        paint_stroke_stop()
        paint_brush_color(0, 0, 1)
        paint_dab(100, 120, 1)
        paint_close()
    )");
    EXPECT_TRUE(paintWith(path).empty());
    for (int32_t x : {30, 100, 170}) EXPECT_TRUE(near(at(x, 50), {255, 0, 0})) << "stroke at x " << x;
    EXPECT_TRUE(paper(at(100, 40))) << "above the stroke";
    EXPECT_TRUE(paper(at(5, 50))) << "before its start";
    EXPECT_TRUE(near(at(100, 120), {0, 0, 255})) << "the dab";
    EXPECT_TRUE(paper(at(100, 90))) << "between them";
}

TEST_F(LuaPaint, TheSampleFlowerPlaysWithoutProblems) {
    const std::vector<std::string> problems = paintWith(std::string(CALV_SOURCE_DIR) + "/data/lua/flower.lua");
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FALSE(paper(at(W / 2, int32_t(H * 0.36)))) << "the flower's middle";
    EXPECT_TRUE(paper(at(3, 3))) << "the sky corner";
    int green = 0;  // chalk grass along the bottom: green where the grit lets paint through
    for (int32_t x = 0; x < W; ++x) {
        const auto c = at(x, H - 3);
        green += c[1] > c[0] + 20 && c[1] > c[2] + 20;
    }
    EXPECT_GT(green, 5) << "grass along the bottom";
}

}  // namespace
}  // namespace calv::test
