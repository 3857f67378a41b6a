// Filter scripts: what a script sees, what its functions read and write, how a run ends,
// and what the host hears when a script fails or is cancelled.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "script/lua_filter.h"
#include "script/lua_fixture.h"

namespace calv::test {
namespace {

using LuaFilter = LuaTest;

// A 4 x 3 canvas: pixel (x, y) = (10x, 20y, 100, 200), fully unmasked.
std::vector<uint8_t> GradientPicture() {
    // The picture is 4 x 3 pixels of 4 bytes, 48 in all, laid out row after row.
    std::vector<uint8_t> p(4 * 3 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36 and holds 10, 40, 100, 200, the
            // values the read test expects from get_rgb(1, 2).
            uint8_t* q = &p[size_t(y * 4 + x) * 4];
            q[0] = uint8_t(10 * x), q[1] = uint8_t(20 * y), q[2] = 100, q[3] = 200;
        }
    return p;
}

// Both kinds of pixel function: compiled into the script (LuaJIT) and plain C.
class LuaPixels : public LuaTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        // Every parameterised test starts from this gradient with the mask at 0xFF00; GreyHasNoHue
        // replaces the canvas before it runs.
        makePictureCanvas(4, 3, GradientPicture());
        fillMask(0xFF00);
    }
    void runHere(const std::string& code) {
        // The parameter is set before each run, so every LuaPixels test runs once with compiled
        // pixel functions and once with plain ones.
        engine().script.compiledPixels = GetParam();
        runScript(code);
    }
};
// The name generator gives the instances the suffixes Compiled and Plain in place of index
// numbers.
INSTANTIATE_TEST_SUITE_P(Kinds, LuaPixels, ::testing::Values(true, false),
                         [](const auto& kind) { return kind.param ? "Compiled" : "Plain"; });

TEST_F(LuaFilter, GlobalsAsTheScriptSeesThem) {
    makePictureCanvas(8, 6, std::vector<uint8_t>(8 * 6 * 4, 0));
    // Sliders are per mille (250 gives 0.25, 1000 gives 1), styles 0 and 2 read as 1 and 3, and
    // flag 0x100 reads false because only its low byte counts.
    runScript(R"(
        assert(width == 8 and height == 6, "size")
        assert(bound_x0 == 0 and bound_y0 == 0 and bound_x1 == 7 and bound_y1 == 5, "bounds")
        assert(sliderVal1 == 0.25 and sliderVal6 == 1, "sliders")
        assert(flagVal1 == false and flagVal2 == true and flagVal3 == false, "flags: the low byte counts")
        assert(styleVal1 == 1 and styleVal2 == 3, "styles are one-based")
        assert(MERGE_NORMAL == 0 and MERGE_EXCLUSIO == 7 and MERGE_SOFT_LIGHT == 10, "modes")
        assert(MERGE_TEXTURIZE3 == 19 and MERGE_SUBTRACT == 16, "modes")
        assert(type(get_value) == "function" and type(paint_filter) == "function", "functions")
        assert(io and os and package and debug, "full libraries by default"))",
              {{250, 0, 0, 0, 0, 1000}, 0, 2, {0x100, 1, 0}});
    // The streamed text is built only when the check fails, so front() is read only when errors()
    // holds at least one entry.
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_P(LuaPixels, ReadsFollowTheirRules) {
    // Coordinates truncate toward zero, so -0.5 reads pixel 0 while -1 is outside; a NaN
    // coordinate also counts as outside.
    runHere(R"(
        local function near(a, b) return math.abs(a - b) < 1e-12 end
        local r, g, b = get_rgb(1, 2)
        assert(r == 10 / 255 and g == 40 / 255 and b == 100 / 255, "get_rgb")
        assert(get_value(1, 2) == (10 / 255 + 40 / 255 + 100 / 255) / 3, "get_value")
        assert(get_alpha(3, 0) == 200 / 255, "get_alpha")
        r, g, b = get_rgb(1.9, 2.99) ; assert(r == 10 / 255 and g == 40 / 255, "coordinates truncate")
        r, g, b = get_rgb(-0.5, 0) ; assert(r == 0 and b == 100 / 255, "-0.5 truncates to 0, inside")
        local a1, a2, a3, a4 = get_rgba(-1, 0) ; assert(a1 == 0 and a4 == 0, "outside reads zeros")
        assert(get_value(4, 0) == 0 and get_alpha(0, 3) == 0, "outside reads zeros")
        local c, m, y, k = get_cmyk(-5, -5) ; assert(c == 0 and m == 0 and y == 0 and k == 1, "outside CMYK")
        local h, s, v = get_hsv(100, 100) ; assert(h == -1 and s == 0 and v == 0, "outside HSV is black's")
        assert(get_mask(0, 0) == 0xFF00 / 65535 and get_mask(9, 9) == 0, "get_mask")
        assert(get_value() == get_value(0, 0), "missing coordinates are 0")
        assert(get_value("1", "2") == get_value(1, 2), "numeric strings")
        assert(get_value({}, 0) == get_value(0, 0), "other types are 0")
        assert(get_value(0/0, 0) == 0, "NaN is outside")
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_P(LuaPixels, GreyHasNoHue) {
    makeFlatCanvas(2, 2, {90, 90, 90, 255});
    runHere(R"(
        local h, s, v = get_hsv(0, 0) ; assert(h == -1 and s == 0 and math.abs(v - 90 / 255) < 1e-12, "hsv")
        local hh, ss, l = get_hsl(1, 1) ; assert(ss == 0, "hsl")
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Each write lands in the destination picture, which the run then lays into the layer.
TEST_P(LuaPixels, WritesConvertFractionsByTruncation) {
    runHere(R"(
        set_rgb(0, 0, 2, -1, 0.5)         -- 255, 0, trunc(127.5)
        set_value(1, 0, 0.999)            -- trunc(254.745)
        set_alpha(2, 0, 1 / 255)          -- 1 (or 0 if the product falls short)
        set_rgba(3, 0, 0/0, 1e300, -1e300, 0.2)
        set_hsv(0, 1, 400, 2, 1)          -- hue held to 359, saturation to 1
        set_hsl(1, 1, 120, 1, 0.5)        -- green
        set_cmyk(2, 1, 0, 1, 1, 0)        -- red
        set_lab(3, 1, 100, 0, 0)          -- white
        set_rgb(-1, 0, 1, 1, 1)           -- outside: nothing
        set_mask(0, 2, 0.5)               -- trunc(32767.5)
        set_mask(1, 2, 7)                 -- held to 65535
    )");
    ASSERT_TRUE(errors().empty()) << errors().front();
    const std::vector<uint8_t> out = layer();
    auto px = [&](int x, int y) { return std::vector<int>(out.begin() + (y * 4 + x) * 4, out.begin() + (y * 4 + x) * 4 + 4); };
    // 0.5 * 255 = 127.5 truncates to 127, and alpha stays 200 because set_rgb leaves alpha alone.
    EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 127, 200}));
    // set_value(0.999) puts trunc(0.999 * 255) = trunc(254.745) = 254 in all three colours.
    EXPECT_EQ(px(1, 0), (std::vector<int>{254, 254, 254, 200}));
    // The expected value is the same double product truncated, so it is 0 or 1 just as the
    // script's conversion is.
    EXPECT_EQ(px(2, 0)[3], int(1.0 / 255 * 255));
    // NaN becomes 0, 1e300 is held to 255, -1e300 to 0, and 0.2 * 255 = 51.
    EXPECT_EQ(px(3, 0), (std::vector<int>{0, 255, 0, 51}));
    // Hue 400 is held to 359, in the last sixth of the circle: blue = (1 - (359 / 60 - 5)) * 255 =
    // 4.25, truncated to 4.
    EXPECT_EQ(px(0, 1), (std::vector<int>{255, 0, 4, 200})) << "hue 359: a touch of blue";
    EXPECT_EQ(px(1, 1), (std::vector<int>{0, 255, 0, 200}));
    EXPECT_EQ(px(2, 1), (std::vector<int>{255, 0, 0, 200}));
    EXPECT_EQ(px(3, 1)[0], 255);
    // 0.5 * 65535 = 32767.5 truncates to 32767, and the 7 on the next pixel is held to 65535.
    EXPECT_EQ(engine().mask.plane.at(0, 2), 32767);
    EXPECT_EQ(engine().mask.plane.at(1, 2), 65535);
}

TEST_P(LuaPixels, SingleBufferReadsTheScriptsOwnWrites) {
    runHere(R"(
        set_value(0, 0, 1)
        assert(get_value(0, 0) ~= 1, "reads come from the source")
        single_buffer(0)                  -- every number is true
        assert(get_value(0, 0) == 1, "single_buffer(0) reads the destination")
        single_buffer(false)
        assert(get_value(0, 0) ~= 1, "false turns it off")
        single_buffer(nil) ; assert(get_value(0, 0) ~= 1, "nil too")
        single_buffer(true)
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
    EXPECT_TRUE(engine().script.singleBuffer) << "kept after the run";
    // The source is checked through source32 after the run: the destination's white pixel 0 has
    // replaced the gradient's red 0.
    EXPECT_EQ(engine().effects.source32.at(0, 0).r, 255) << "the source holds the destination after the run";
}

TEST_P(LuaPixels, BrushColoursAsFractions) {
    // 255, 51, 0 read as 1, 0.2, 0; of the twelve bank numbers, get_colorN reads numbers 3N - 2 to
    // 3N, e.g. get_color4 reads 10, 11, 12.
    CVX_SetColor(255, 51, 0);
    CVX_SetColorBanks(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
    runHere(R"(
        local r, g, b = get_color() ; assert(r == 1 and g == 51 / 255 and b == 0, "primary")
        r, g, b = get_color1() ; assert(r == 1 / 255 and b == 3 / 255, "bank 0")
        r, g, b = get_color4() ; assert(r == 10 / 255 and b == 12 / 255, "bank 3")
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The compiled functions and the plain ones give the same results for any arguments: the
// script calls every function over awkward values and reports each result.
TEST_F(LuaFilter, CompiledAndPlainFunctionsAgree) {
    // Every read runs over all 17 x 17 argument pairs, and %.17g prints each double exactly, so
    // the two kinds must agree to the last bit; the write loop alternates single_buffer so that
    // reads meet both buffers.
    const std::string script = R"(
        local values = {0, 0.5, 1, -0.5, -1, 2.999, 3, 3.5, 1e9, -1e9, 0/0, 1/0, -1/0, "2", "x", true, {}}
        local out = {}
        local function note(...) for i = 1, select("#", ...) do out[#out + 1] = string.format("%.17g", (select(i, ...))) end end
        for _, x in ipairs(values) do
          for _, y in ipairs(values) do
            note(get_value(x, y)) ; note(get_rgb(x, y)) ; note(get_rgba(x, y)) ; note(get_alpha(x, y))
            note(get_hsv(x, y)) ; note(get_hsl(x, y)) ; note(get_lab(x, y)) ; note(get_cmyk(x, y)) ; note(get_mask(x, y))
          end
        end
        for i, v in ipairs(values) do
          local x, y = (i - 1) % 4, math.floor((i - 1) / 4) % 3
          set_rgb(x, y, v, v, v) ; set_alpha(x, y, v) ; set_mask(x, y, v)
          set_hsv(x, y, v, v, v) ; set_hsl(x, y, v, 0.5, 0.5) ; set_lab(x, y, 50, v, v) ; set_cmyk(x, y, v, 0, v, 0)
          set_value(v, x, 0.25) ; set_rgba(x, v, v, 0.1, 0.2, v)
          single_buffer(i % 2 == 0)
          note(get_value(x, y))
        end
        output_debug_string(table.concat(out, " "))
    )";
    std::vector<std::string> reports;
    std::vector<std::vector<uint8_t>> layers;
    std::vector<std::vector<uint16_t>> masks;
    for (bool compiled : {true, false}) {
        // Each kind starts from a reset engine and the same canvas and mask, so the reports,
        // layers and masks are comparable.
        reset();
        messages().clear();
        makePictureCanvas(4, 3, GradientPicture());
        fillMask(0x8000);
        engine().script.compiledPixels = compiled;
        runScript(script);
        ASSERT_TRUE(errors().empty()) << errors().front();
        // The script sends exactly one debug message, so this one message carries the whole
        // report.
        ASSERT_EQ(messages().size(), 1u);
        reports.push_back(messages()[0].text);
        layers.push_back(layer());
        const Plane<G16>& m = engine().mask.plane;
        // This copies width * height mask samples, the whole plane.
        masks.emplace_back(m.data(), m.data() + size_t(m.width()) * size_t(m.height()));
    }
    EXPECT_EQ(reports[0], reports[1]);
    EXPECT_EQ(layers[0], layers[1]);
    EXPECT_EQ(masks[0], masks[1]);
}

TEST_F(LuaFilter, BitFunctionsWorkOn32BitIntegers) {
    makeFlatCanvas(1, 1, {0, 0, 0, 255});
    runScript(R"(
        assert(bit_shfr(-8, 1) == -4, "arithmetic shift right")
        assert(bit_shfl(1, 33) == 2, "shift counts wrap at 32")
        assert(bit_not(0) == -1 and bit_not(-1) == 0, "not")
        assert(bit_and(0xF0F, 0xFF) == 0xF and bit_or(0xF0, 0x0F) == 0xFF and bit_xor(5, 3) == 6, "and or xor")
        assert(bit_and(7.9, -1) == 7 and bit_and(-7.9, -1) == -7, "truncation toward zero")
        assert(bit_or(0x100000000 + 5, 0) == 5, "wrapped to 32 bits")
        assert(bit_shfl(1, 31) == -2147483648, "results are signed")
        assert(bit_and(0/0, -1) == 0, "NaN is 0")
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// Pixel 3's mask of 0x00FF counts as protected: out[12], its red, stays 0, while the unprotected
// out[0] takes the script's 255.
TEST_F(LuaFilter, TheRunLaysItsPictureThroughTheMask) {
    makePictureCanvas(4, 1, std::vector<uint8_t>(16, 0));
    fillMask(0xFF00);
    engine().mask.plane.at(3, 0) = 0x00FF;  // protected
    runScript("for x = 0, width - 1 do set_rgba(x, 0, 1, 1, 1, 1) end");
    const auto out = layer();
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[12], 0) << "the protected pixel keeps its colour";
}

TEST_F(LuaFilter, MergeOpacityIsTruncatedBeforeScaling) {
    struct Case {
        const char* opacity;
        bool merged;  // at opacity 255, else 0
    } cases[] = {{"0.5", false}, {"1", true}, {"1.9", true}, {"7", true}, {"-3", false}};
    for (const Case& c : cases) {
        reset();
        messages().clear();
        makePictureCanvas(2, 1, {0, 0, 0, 255, 0, 0, 0, 255});
        fillMask(0xFF00);
        // When merged, red 253 reads as 253 / 255 / 3 ≈ 0.331, above 0.3, and unmerged black reads
        // 0; the closing error gives every case exactly one error.
        runScript(std::string("set_rgba(0, 0, 1, 0, 0, 1) merge(MERGE_NORMAL, ") + c.opacity + ") " +
                  "assert((get_value(0, 0) > 0.3) == " + (c.merged ? "true" : "false") +
                  ", 'the source reads the layer back') error('stop')");
        // Opacity 255 of 256 lays 253 of red's 255 over black.
        EXPECT_EQ(layer()[0], c.merged ? 253 : 0) << c.opacity << ": merged before the error, kept after it";
        ASSERT_EQ(errors().size(), 1u) << c.opacity;
        EXPECT_NE(errors()[0].find("stop"), std::string::npos) << errors()[0];
    }
}

TEST_F(LuaFilter, FlushLaysTheDestinationAndMakesItTheSource) {
    makePictureCanvas(1, 1, {0, 0, 0, 255});
    fillMask(0xFF00);
    // The error comes after the flush, so the 255 seen in the layer can only come from the flush.
    runScript("set_value(0, 0, 1) flush() assert(get_value(0, 0) == 1) error('after the flush')");
    EXPECT_EQ(layer()[0], 255);
}

// A failed script says why through the message callback and the last-error text, and the
// layer keeps its picture.
TEST_F(LuaFilter, FailuresReachTheHost) {
    struct Case {
        const char* what;
        std::string code;  // empty: a missing file
        const char* expected;
    } cases[] = {
        {"missing file", "", "cannot open"},
        {"syntax error", "for x = 1 do end", "expected near 'do'"},
        {"run-time error", "set_value(0, 0, 1) local t = nil; t.x = 1", "attempt to index"},
        {"error inside a callback", "set_value(0, 0, 1) table.sort({3, 2, 1}, function() error('in sort') end)", "in sort"},
        {"error object not a string", "error({})", "not a string"},
        {"precompiled script", std::string("\x1bLuaJ\x02\x0a") + std::string(40, '\0'), "precompiled scripts are not run"},
        {"a first line for the shell", "#!/usr/bin/lua\nset_value(0, 0, 1) error('on line two')", "filter.lua:2: on line two"},
        {"wrong-typed arguments", "set_value(0, 0, 1) bit_and({}, 'x') message_box({}, nil) paint_line() error('ok so far')",
         "ok so far"},
    };
    for (const Case& c : cases) {
        reset();
        messages().clear();
        makePictureCanvas(1, 1, {9, 9, 9, 255});
        fillMask(0xFF00);
        // An empty code picks a path in the test's folder that was never written.
        runFile(c.code.empty() ? ownFolder() + "no such script.lua" : writeScript(c.code));
        ASSERT_EQ(errors().size(), 1u) << c.what;
        EXPECT_NE(errors()[0].find(c.expected), std::string::npos) << c.what << ": " << errors()[0];
        // The last-error text must equal the message that the callback got.
        EXPECT_EQ(lastError(), errors()[0]) << c.what;
        // Each script writes or fails before writing, and the pixel still reading 9 shows that a
        // failed run lays nothing.
        EXPECT_EQ(layer()[0], 9) << c.what << ": the layer is unchanged";
    }
}

TEST_F(LuaFilter, AScriptThatEatsMemoryFailsAndTheEngineGoesOn) {
    makePictureCanvas(2, 2, std::vector<uint8_t>(16, 0));
    fillMask(0xFF00);
    // The budget is 32 << 20 = 33554432 bytes, and the loop keeps adding strings of about 1000
    // bytes until an allocation fails.
    engine().script.memoryBudget = size_t(32) << 20;
    runScript("local t = {} for i = 1, 1e9 do t[i] = string.rep('x', 1000) .. i end");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("not enough memory"), std::string::npos) << errors()[0];
    // The second run adds no error and its write reaches the layer, so the engine works again
    // after running out of memory.
    runScript("set_value(0, 0, 1)");
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_EQ(layer()[0], 255);
}

TEST_F(LuaFilter, WithoutWorkImagesNothingRuns) {
    makeCanvas(2, 2);
    runScript("error('must not run')");
    // Not even an error message comes back, so the script was never started.
    EXPECT_TRUE(messages().empty());
}

// A cancel from another thread: a script that asks is_escape sees it and ends as it likes;
// one that does not is stopped soon after.
TEST_F(LuaFilter, CancelStopsScriptsStuckInLoops) {
    struct Case {
        const char* what;
        const char* code;
        bool stopsWithError;
        bool needsInterpreter;  // a loop that never leaves compiled code is only stopped when interpreted
    } cases[] = {
        {"asks is_escape", "while is_escape() == 0 do end set_value(0, 0, 1)", false, false},
        {"reads pixels", "local v = 0 while true do v = v + get_value(0, 0) end", true, false},
        {"writes pixels", "local x = 0 while true do x = (x + 1) % 2 set_rgb(x, 0, 1, 0, 0) end", true, false},
        {"pure Lua", "local a = 0 while true do a = a + 1 end", true, true},
    };
    for (const Case& c : cases) {
        // Under LuaJIT a pure Lua loop is never stopped, so that case is skipped.
        if (c.needsInterpreter && std::string(LuaEngineName()) == "LuaJIT") continue;
        reset();
        messages().clear();
        makePictureCanvas(2, 1, std::vector<uint8_t>(8, 0));
        fillMask(0xFF00);
        const auto start = std::chrono::steady_clock::now();
        // The cancel comes 100 ms into the run; the 1.5 s bound is measured after join, and it
        // shows that the script ended soon after the cancel.
        std::thread canceller([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            CVX_LuaCancel();
        });
        runScript(c.code);
        canceller.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 1.5) << c.what;
        EXPECT_EQ(errors().size(), c.stopsWithError ? 1u : 0u) << c.what;
        if (!c.stopsWithError) {
            // The is_escape script ends on its own, so its set_value is laid like that of any
            // finished run.
            EXPECT_EQ(layer()[0], 255) << c.what << ": its picture is laid";
        }
    }
}

TEST_F(LuaFilter, TheSandboxClosesFilesProcessesAndModules) {
    makePictureCanvas(1, 1, {0, 0, 0, 255});
    // The sandbox stays on until it is switched off at the end of the test, where a second run
    // checks that the full libraries are back.
    CVX_SetLuaSandbox(1);
    runScript(R"(
        assert(io == nil and os == nil and package == nil and debug == nil, "libraries")
        assert(require == nil and dofile == nil and loadfile == nil, "loaders")
        assert(string and math and table and get_rgb, "the rest stays")
        local code = string.dump(function() end)
        assert(loadstring(code) == nil and load(code) == nil, "text only")
        assert(loadstring("return 7")() == 7, "text chunks load")
        local r = get_rgb(0, 0)
    )");
    EXPECT_TRUE(errors().empty()) << errors().front();
    CVX_SetLuaSandbox(0);
    runScript("assert(io and os and require)");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(LuaFilter, MessagesGoToTheHostCallback) {
    makePictureCanvas(1, 1, {0, 0, 0, 255});
    runScript("message_box('Done', 'My filter') output_debug_string(42) progress(0.5)");
    // progress posts nothing, so the three calls give two messages; kind 0 is the message box and
    // kind 2 the debug text, apart from errors' kind 1.
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_EQ(messages()[0].kind, 0);
    EXPECT_EQ(messages()[0].caption, "My filter");
    EXPECT_EQ(messages()[0].text, "Done");
    EXPECT_EQ(messages()[1].kind, 2);
    EXPECT_EQ(messages()[1].text, "42");
}

TEST_F(LuaFilter, TheEffectEntryRunsLuaFilter) {
    makePictureCanvas(2, 1, {0, 0, 0, 255, 0, 0, 0, 255});
    fillMask(0xFF00);
    const std::string path = writeScript("set_value(1, 0, sliderVal2) assert(styleVal1 == 2 and flagVal1)");
    // This runs through the effect entry point: slider 500 gives 0.5, option1 = 1 reads as
    // styleVal1 == 2, and the run returns 1.
    EXPECT_EQ(run("Lua Filter", {.sliders = {0, 500}, .option1 = 1, .flags = {1}, .path = path.c_str()}), 1);
    EXPECT_TRUE(errors().empty()) << errors().front();
    // Byte 4 is pixel 1's red: trunc(0.5 * 255) = 127.
    EXPECT_EQ(layer()[4], 127);
}

// The paint script file, byte for byte.
class PaintScript : public LuaTest {
protected:
    void SetUp() override {
        LuaTest::SetUp();
        folder = ownFolder() + "paint start";
        std::filesystem::create_directories(folder);
        // The start folder is passed with a trailing '/', and the paint file is read from
        // scripts/luapaint.srp beneath it.
        CVX_SetStartDir((folder + "/").c_str());
        makePictureCanvas(1, 1, {0, 0, 0, 255});
    }
    std::string written() const {
        std::ifstream in(folder + "/scripts/luapaint.srp", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string lines(std::initializer_list<const char*> tokens) {
        std::string out;
        // Every token, the last included, ends in "\r\n".
        for (const char* t : tokens) out += std::string(t) + "\r\n";
        return out;
    }
    std::string folder;
};

TEST_F(PaintScript, RecordsAreWrittenLineByLine) {
    runScript(R"(
        paint_stroke_pos(1, 2, 3)   -- before the file is open: nothing
        paint_open(77)
        paint_select_brush(3, "oil", 0)
        paint_brush_size(12.5) paint_brush_density(1) paint_brush_opacity(0.25)
        paint_brush_color(1, 0.5, 0)
        paint_set_color_banks(0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 0.5, 0.5)
        paint_stroke_start(10, 20) paint_stroke_pos(11.5, 21, 0.75) paint_stroke_stop()
        paint_line(1, 2, 3, 4) paint_spline(1, 2, 3, 4, 5, 6, 7, 8) paint_dab(5, 6, 1e20)
        paint_filter(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20)
        paint_dab(1)                 -- missing values are 0
        paint_close()
        paint_line(9, 9, 9, 9)       -- closed again: nothing
    )");
    ASSERT_TRUE(errors().empty()) << errors().front();
    // Colours scale by 255 and truncate (0.5 gives 127), 1e20 prints as 1e+20, paint_dab(1) fills
    // in 0, 0, and the records written before paint_open and after paint_close are missing.
    EXPECT_EQ(written(),
              lines({"1554", "Description", "1", " ", "RandomSeed", "77",                       //
                     "SelectBrush", "3", "oil", "0",                                           //
                     "SetBrushSize", "12.5", "SetBrushDensity", "1", "SetBrushOpacity", "0.25",  //
                     "SetColor", "255", "127", "0",                                            //
                     "SetColorBanks", "0", "255", "0", "0", "0", "255", "0", "0", "0", "255", "127", "127", "127",
                     "DrawStart", "10", "20", "-1", "SmoothPlot2", "0", "0", "0", "1", "0",  //
                     "SmoothPlot2", "11.5", "21", "0.75", "0", "0",                         //
                     "SmoothPlot2", "0", "0", "0", "0", "1", "DrawStop", "1",               //
                     "Line2", "1", "2", "3", "4", "Spline", "1", "2", "3", "4", "5", "6", "7", "8",  //
                     "Dab", "5", "6", "1e+20",                                                      //
                     "Filter", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16",
                     "17", "18", "19", "20",  //
                     "Dab", "1", "0", "0", "ScriptEnd"}));
}

TEST_F(PaintScript, ARunThatEndsWithTheFileOpenLeavesNoEndLine) {
    runScript("paint_open(1) paint_dab(1, 2, 3)");
    // Without paint_close no ScriptEnd line is written.
    EXPECT_EQ(written(), lines({"1554", "Description", "1", " ", "RandomSeed", "1", "Dab", "1", "2", "3"}));
    runScript("paint_open(2) paint_dab(4, 5, 6) error('failed')");
    // The second run's file holds only its own records, and the records written before the error
    // stay in it.
    EXPECT_EQ(written(), lines({"1554", "Description", "1", " ", "RandomSeed", "2", "Dab", "4", "5", "6"}));
}

TEST_F(PaintScript, StartDirectoryWithoutSeparatorAndAFileThatCannotBeMade) {
    // Without the separator the file still lands in folder/scripts.
    CVX_SetStartDir(folder.c_str());
    runScript("paint_open(5) paint_close()");
    EXPECT_EQ(written(), lines({"1554", "Description", "1", " ", "RandomSeed", "5", "ScriptEnd"}));
    CVX_SetStartDir((folder + "/missing/deeper/").c_str());
    // Under a start folder that does not exist the paint file cannot be made, yet the run reports
    // no error and goes on.
    runScript("paint_open(5) paint_dab(1, 2, 3) paint_close() set_value(0, 0, 1)");
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(layer()[0], 255) << "the script goes on without its paint file";
}

}  // namespace
}  // namespace calv::test

namespace calv::test {
namespace {

// Every sample filter of data/lua runs cleanly and does what it says on a small picture.
TEST_F(LuaFilter, SampleFiltersDoWhatTheySay) {
    struct Case {
        const char* file;
        bool changesPixels, changesMask;
    } cases[] = {
        {"invert", true, false},    {"sepia", true, false},   {"posterize", true, false},
        {"hsv_shift", true, false}, {"emboss", true, false},  {"mask_from_luminance", false, true},
        {"merge_multiply", true, false}, {"flower", false, false},
    };
    const std::vector<uint8_t> picture = sample::SamplePicture(48, 32);
    for (const Case& c : cases) {
        reset();
        messages().clear();
        CVX_SetStartDir(ownFolder().c_str());
        makePictureCanvas(48, 32, picture);
        fillMask(0xFF00);
        const std::vector<uint8_t> before = layer();
        // Two sliders are given, 250 and 500 per mille, and the rest are 0.
        runFile(std::string(CALV_SOURCE_DIR) + "/data/lua/" + c.file + ".lua", {{250, 500}});
        EXPECT_TRUE(errors().empty()) << c.file << ": " << errors().front();
        // A filter that leaves the picture lays it back unchanged, but for the rounding of
        // a partly masked load where it changed the mask.
        const std::vector<uint8_t> after = layer();
        // most is the largest change of any byte, and a change of 1 or less counts as no change.
        int most = 0;
        for (size_t i = 0; i < after.size(); ++i) most = std::max(most, std::abs(after[i] - before[i]));
        EXPECT_EQ(most > 1, c.changesPixels) << c.file << ": the largest change is " << most;
        const Plane<G16>& mask = engine().mask.plane;
        const bool maskChanged = std::any_of(mask.data(), mask.data() + 48 * 32, [](G16 m) { return m != 0xFF00; });
        EXPECT_EQ(maskChanged, c.changesMask) << c.file;
    }
    // The invert turns every colour byte to 255 minus itself (or one less, where 1 - byte / 255
    // times 255 falls just short of the whole number before truncation), alpha kept.
    reset();
    makePictureCanvas(48, 32, picture);
    fillMask(0xFF00);
    const std::vector<uint8_t> before = layer();
    runFile(std::string(CALV_SOURCE_DIR) + "/data/lua/invert.lua");
    const std::vector<uint8_t> out = layer();
    size_t wrong = 0;
    for (size_t i = 0; i < out.size(); i += 4)
        if (before[i + 3] != 0)  // a clear pixel holds no colour to invert
            for (size_t c = 0; c < 3; ++c) wrong += std::abs(out[i + c] - (255 - before[i + c])) > 1;
    EXPECT_EQ(wrong, 0u);
    // Alpha must come through the invert unchanged.
    EXPECT_TRUE(sameAlpha(out, before));
}

}  // namespace
}  // namespace calv::test
