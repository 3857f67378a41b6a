#include "script/lua_filter.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
#ifdef CALV_LUAJIT
#include <luajit.h>
#endif
}

#include "core/picture_view.h"
#include "effects/frames.h"
#include "layers/canvas_io.h"
#include "layers/merge.h"
#include "mask/adjust.h"
#include "platform/memory_status.h"
#include "platform/message_sink.h"
#include "script/lua_cancel.h"
#include "script/lua_compiled_pixels.h"
#include "script/lua_pixels.h"
#include "script/paint_script_writer.h"

namespace calv {
namespace {

// Everything a run's script functions work on; each function finds it in its upvalue.
struct Run {
    const EffectTarget& target;
    ScriptState& state;
    const LuaFilterSetup& setup;
    uint8_t* source;
    uint8_t* dest;
    int32_t width, height;
    uint16_t* mask;  // null without a canvas-sized mask
    uint8_t singleBuffer = 0;
    PaintScriptWriter paint;
    int64_t instructionsLeft = 0;  // with a budget: counts down in steps of kHookInterval

    const uint8_t* reads() const { return singleBuffer ? dest : source; }
};

Run& RunOf(lua_State* L) { return *static_cast<Run*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Stops the script once the host's cancel has waited long enough.
void CheckCancel(lua_State* L) {
    if (*LuaCancelWord() != 0 && LuaCancelDue()) {
        lua_pushstring(L, "the host cancelled the script");
        lua_error(L);
    }
}

// The instruction hook: the host's cancel, and the budget when there is one.
constexpr int kHookInterval = 1000;

Run* hookedRun = nullptr;  // the run on this thread; the engine runs one script at a time

void InstructionHook(lua_State* L, lua_Debug*) {
    CheckCancel(L);
    Run* r = hookedRun;
    if (r && r->state.instructionBudget > 0 && (r->instructionsLeft -= kHookInterval) < 0)
        luaL_error(L, "the script ran longer than its instruction budget");
}

// The index of pixel (x, y) of arguments `at` and `at` + 1, coordinates truncated toward
// zero; -1 outside the canvas. Missing arguments are 0.
int64_t PixelIndex(lua_State* L, const Run& r, int at) {
    const double x = lua_tonumber(L, at), y = lua_tonumber(L, at + 1);
    if (!(x > -1 && x < r.width && y > -1 && y < r.height)) return -1;
    return int64_t(int32_t(y)) * r.width + int32_t(x);
}

const uint8_t kZeroPixel[4] = {};

// The pixel a read sees: the zero pixel outside the canvas.
const uint8_t* ReadPixel(lua_State* L, const Run& r) {
    const int64_t i = PixelIndex(L, r, 1);
    return i < 0 ? kZeroPixel : r.reads() + i * 4;
}
uint8_t* WritePixel(lua_State* L, const Run& r) {
    const int64_t i = PixelIndex(L, r, 1);
    return i < 0 ? nullptr : r.dest + i * 4;
}

uint8_t ByteArg(lua_State* L, int at) { return FractionToByte(lua_tonumber(L, at)); }

int PushFractions(lua_State* L, const uint8_t* p, int count) {
    const double* f = luapix::ByteFractions();
    for (int c = 0; c < count; ++c) lua_pushnumber(L, f[p[c]]);
    return count;
}

// The plain pixel functions. With LuaJIT the compiled ones replace them.
int GetValue(lua_State* L) {
    CheckCancel(L);
    const uint8_t* p = ReadPixel(L, RunOf(L));
    const double* f = luapix::ByteFractions();
    lua_pushnumber(L, (f[p[0]] + f[p[1]] + f[p[2]]) / 3);
    return 1;
}
int SetValue(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L))) p[0] = p[1] = p[2] = ByteArg(L, 3);
    return 0;
}
int GetRgb(lua_State* L) {
    CheckCancel(L);
    return PushFractions(L, ReadPixel(L, RunOf(L)), 3);
}
int SetRgb(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L))) p[0] = ByteArg(L, 3), p[1] = ByteArg(L, 4), p[2] = ByteArg(L, 5);
    return 0;
}
int GetAlpha(lua_State* L) {
    CheckCancel(L);
    return PushFractions(L, ReadPixel(L, RunOf(L)) + 3, 1);
}
int SetAlpha(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L))) p[3] = ByteArg(L, 3);
    return 0;
}
int GetRgba(lua_State* L) {
    CheckCancel(L);
    return PushFractions(L, ReadPixel(L, RunOf(L)), 4);
}
int SetRgba(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L)))
        p[0] = ByteArg(L, 3), p[1] = ByteArg(L, 4), p[2] = ByteArg(L, 5), p[3] = ByteArg(L, 6);
    return 0;
}

template <void (*Reading)(const uint8_t*, double*), int Count>
int GetSpace(lua_State* L) {
    CheckCancel(L);
    double out[4];
    Reading(ReadPixel(L, RunOf(L)), out);
    for (int c = 0; c < Count; ++c) lua_pushnumber(L, out[c]);
    return Count;
}
template <void (*Writing)(uint8_t*, double, double, double)>
int SetSpace(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L))) Writing(p, lua_tonumber(L, 3), lua_tonumber(L, 4), lua_tonumber(L, 5));
    return 0;
}
int LuaSetCmyk(lua_State* L) {
    CheckCancel(L);
    if (uint8_t* p = WritePixel(L, RunOf(L)))
        luapix::SetCmyk(p, lua_tonumber(L, 3), lua_tonumber(L, 4), lua_tonumber(L, 5), lua_tonumber(L, 6));
    return 0;
}

int GetMask(lua_State* L) {
    CheckCancel(L);
    const Run& r = RunOf(L);
    const int64_t i = PixelIndex(L, r, 1);
    lua_pushnumber(L, i < 0 || !r.mask ? 0.0 : r.mask[i] / 65535.0);
    return 1;
}
int SetMask(lua_State* L) {
    CheckCancel(L);
    const Run& r = RunOf(L);
    const int64_t i = PixelIndex(L, r, 1);
    if (i >= 0 && r.mask) r.mask[i] = luapix::MaskValueOf(lua_tonumber(L, 3));
    return 0;
}

int PushColour(lua_State* L, const std::array<uint8_t, 3>& c) {
    return PushFractions(L, c.data(), 3);
}
int GetColour(lua_State* L) { return PushColour(L, RunOf(L).setup.colour); }
template <int Bank>
int GetBank(lua_State* L) {
    return PushColour(L, RunOf(L).setup.banks[Bank]);
}

// The destination picture into the current layer through the mask; then it is also the
// source picture.
int Flush(lua_State* L) {
    CheckCancel(L);
    Run& r = RunOf(L);
    bool failed = false;
    try {
        MaskedWriteBack(r.target, reinterpret_cast<const RGBA32*>(r.dest));
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) return luaL_error(L, "not enough memory to lay the picture into the layer");
    std::memcpy(r.source, r.dest, size_t(r.width) * size_t(r.height) * 4);
    return 0;
}

// The destination picture, weighted by mask and texture, laid into the current layer under
// a blend mode at trunc(opacity) x 255; the source picture then reads the layer back.
int Merge(lua_State* L) {
    CheckCancel(L);
    Run& r = RunOf(L);
    const double mode = lua_tonumber(L, 1), opacity = lua_tonumber(L, 2);
    const auto whole = [](double v) { return v > -1e9 && v < 1e9 ? int32_t(v) : 0; };  // NaN gives 0
    const int32_t blendMode = whole(mode), strength = std::clamp(whole(opacity) * 255, 0, 255);
    Layer* layer = r.target.layers.currentWithPixels();
    if (!layer) return 0;
    bool failed = false;
    try {
        AdjustRGBA32ByMaskAndTexture(r.target.canvas, r.target.mask, BytePicture::packed(r.dest, r.width, r.height, 4));
        BlendImageIntoLayer(r.target.canvas, r.target.layers, r.dest, *layer, blendMode, 0, strength, layer->keepAlpha);
        GetRGBA32(r.target.canvas, *layer, r.source, r.width * 4);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) return luaL_error(L, "not enough memory to merge the picture into the layer");
    return 0;
}

int SingleBuffer(lua_State* L) {
    RunOf(L).singleBuffer = lua_toboolean(L, 1) ? 1 : 0;
    return 0;
}

int Progress(lua_State*) { return 0; }

// Strings and numbers as Lua writes them; anything else as nothing.
const char* TextArg(lua_State* L, int at) {
    const int type = lua_type(L, at);
    return type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tostring(L, at) : "";
}

int MessageBox(lua_State* L) {
    platform::PostMessage(platform::MessageKind::box, TextArg(L, 2), TextArg(L, 1));
    return 0;
}
int OutputDebugString(lua_State* L) {
    platform::PostMessage(platform::MessageKind::debug, "", TextArg(L, 1));
    return 0;
}

int IsEscape(lua_State* L) {
    lua_pushnumber(L, TakeLuaCancel() ? 1 : 0);
    return 1;
}

int32_t Word(lua_State* L, int at) { return luapix::BitWord(lua_tonumber(L, at)); }
int PushWord(lua_State* L, uint32_t v) {
    lua_pushnumber(L, int32_t(v));
    return 1;
}
int BitNot(lua_State* L) { return PushWord(L, ~uint32_t(Word(L, 1))); }
int BitAnd(lua_State* L) { return PushWord(L, uint32_t(Word(L, 1)) & uint32_t(Word(L, 2))); }
int BitOr(lua_State* L) { return PushWord(L, uint32_t(Word(L, 1)) | uint32_t(Word(L, 2))); }
int BitXor(lua_State* L) { return PushWord(L, uint32_t(Word(L, 1)) ^ uint32_t(Word(L, 2))); }
int BitShiftRight(lua_State* L) { return PushWord(L, uint32_t(Word(L, 1) >> (Word(L, 2) & 31))); }
int BitShiftLeft(lua_State* L) { return PushWord(L, uint32_t(Word(L, 1)) << (Word(L, 2) & 31)); }

// The paint-script functions. Values pass as Lua writes them (a missing value as 0);
// colours become 0..255 integers. Numbers are turned into text on the Lua stack before
// anything else, so a memory error there leaves nothing half made.
std::string_view ValueAt(lua_State* L, int at) {
    const int type = lua_type(L, at);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return "0";
    size_t length = 0;
    const char* text = lua_tolstring(L, at, &length);
    return {text, length};
}

template <size_t Count>
std::array<std::string_view, Count> ValuesFrom(lua_State* L, int first) {
    std::array<std::string_view, Count> values;
    for (size_t i = 0; i < Count; ++i) values[i] = ValueAt(L, first + int(i));
    return values;
}

// trunc(fraction x 255) as decimal text.
struct ColourText {
    char text[24];
    ColourText(lua_State* L, int at) {
        const double c = lua_tonumber(L, at) * 255;
        std::snprintf(text, sizeof text, "%lld", c > -9e18 && c < 9e18 ? static_cast<long long>(c) : 0LL);
    }
};

PaintScriptWriter* OpenPaint(lua_State* L) {
    PaintScriptWriter& paint = RunOf(L).paint;
    return paint.isOpen() ? &paint : nullptr;
}

template <size_t Count>
int PaintRecord(lua_State* L, const char* keyword) {
    if (PaintScriptWriter* paint = OpenPaint(L)) paint->record(keyword, ValuesFrom<Count>(L, 1));
    return 0;
}

int PaintOpen(lua_State* L) {
    Run& r = RunOf(L);
    const std::string_view seed = ValueAt(L, 1);
    try {
        r.paint.open(PaintScriptPath(r.setup.startDir.c_str()), seed);
    } catch (const std::bad_alloc&) {
        r.paint.close(false);
    }
    return 0;
}
int PaintClose(lua_State* L) {
    RunOf(L).paint.close(true);
    return 0;
}
int PaintStrokeStart(lua_State* L) {
    if (PaintScriptWriter* paint = OpenPaint(L)) {
        const auto at = ValuesFrom<2>(L, 1);
        paint->record("DrawStart", {at[0], at[1], "-1"});
        paint->record("SmoothPlot2", {"0", "0", "0", "1", "0"});
    }
    return 0;
}
int PaintStrokePos(lua_State* L) {
    if (PaintScriptWriter* paint = OpenPaint(L)) {
        const auto point = ValuesFrom<3>(L, 1);
        paint->record("SmoothPlot2", {point[0], point[1], point[2], "0", "0"});
    }
    return 0;
}
int PaintStrokeStop(lua_State* L) {
    if (PaintScriptWriter* paint = OpenPaint(L)) {
        paint->record("SmoothPlot2", {"0", "0", "0", "0", "1"});
        paint->record("DrawStop", {"1"});
    }
    return 0;
}
int PaintSelectBrush(lua_State* L) { return PaintRecord<3>(L, "SelectBrush"); }
int PaintBrushSize(lua_State* L) { return PaintRecord<1>(L, "SetBrushSize"); }
int PaintBrushDensity(lua_State* L) { return PaintRecord<1>(L, "SetBrushDensity"); }
int PaintBrushOpacity(lua_State* L) { return PaintRecord<1>(L, "SetBrushOpacity"); }
int PaintBrushColour(lua_State* L) {
    if (PaintScriptWriter* paint = OpenPaint(L)) {
        const ColourText r(L, 1), g(L, 2), b(L, 3);
        paint->record("SetColor", {r.text, g.text, b.text});
    }
    return 0;
}
int PaintSetColourBanks(lua_State* L) {
    if (PaintScriptWriter* paint = OpenPaint(L)) {
        const std::string_view first = ValueAt(L, 1);
        const ColourText c[12] = {{L, 2}, {L, 3}, {L, 4},  {L, 5},  {L, 6},  {L, 7},
                                  {L, 8}, {L, 9}, {L, 10}, {L, 11}, {L, 12}, {L, 13}};
        std::array<std::string_view, 13> values{first};
        for (size_t i = 0; i < 12; ++i) values[i + 1] = c[i].text;
        paint->record("SetColorBanks", values);
    }
    return 0;
}
int PaintLine(lua_State* L) { return PaintRecord<4>(L, "Line2"); }
int PaintSpline(lua_State* L) { return PaintRecord<8>(L, "Spline"); }
int PaintDab(lua_State* L) { return PaintRecord<3>(L, "Dab"); }
int PaintFilter(lua_State* L) { return PaintRecord<20>(L, "Filter"); }

// The script functions in the order they are made globals.
const luaL_Reg kFunctions[] = {
    {"get_value", GetValue},
    {"set_value", SetValue},
    {"get_rgb", GetRgb},
    {"set_rgb", SetRgb},
    {"get_alpha", GetAlpha},
    {"set_alpha", SetAlpha},
    {"get_rgba", GetRgba},
    {"set_rgba", SetRgba},
    {"get_hsv", GetSpace<luapix::HsvOf, 3>},
    {"set_hsv", SetSpace<luapix::SetHsv>},
    {"get_hsl", GetSpace<luapix::HslOf, 3>},
    {"set_hsl", SetSpace<luapix::SetHsl>},
    {"get_lab", GetSpace<luapix::LabOf, 3>},
    {"set_lab", SetSpace<luapix::SetLab>},
    {"get_cmyk", GetSpace<luapix::CmykOf, 4>},
    {"set_cmyk", LuaSetCmyk},
    {"get_mask", GetMask},
    {"set_mask", SetMask},
    {"get_color", GetColour},
    {"get_color1", GetBank<0>},
    {"get_color2", GetBank<1>},
    {"get_color3", GetBank<2>},
    {"get_color4", GetBank<3>},
    {"flush", Flush},
    {"merge", Merge},
    {"single_buffer", SingleBuffer},
    {"progress", Progress},
    {"message_box", MessageBox},
    {"is_escape", IsEscape},
    {"bit_not", BitNot},
    {"bit_and", BitAnd},
    {"bit_or", BitOr},
    {"bit_xor", BitXor},
    {"bit_shfr", BitShiftRight},
    {"bit_shfl", BitShiftLeft},
    {"paint_open", PaintOpen},
    {"paint_close", PaintClose},
    {"paint_stroke_start", PaintStrokeStart},
    {"paint_stroke_stop", PaintStrokeStop},
    {"paint_stroke_pos", PaintStrokePos},
    {"paint_select_brush", PaintSelectBrush},
    {"paint_brush_size", PaintBrushSize},
    {"paint_brush_density", PaintBrushDensity},
    {"paint_brush_opacity", PaintBrushOpacity},
    {"paint_brush_color", PaintBrushColour},
    {"paint_set_color_banks", PaintSetColourBanks},
    {"paint_line", PaintLine},
    {"paint_spline", PaintSpline},
    {"paint_dab", PaintDab},
    {"paint_filter", PaintFilter},
    {"output_debug_string", OutputDebugString},
};

// The blend-mode numbers a script passes to merge.
const std::pair<const char*, int32_t> kMergeModes[] = {
    {"MERGE_NORMAL", 0},      {"MERGE_MULTIPLY", 1},    {"MERGE_SCREEN", 2},      {"MERGE_DARKEN", 3},
    {"MERGE_LIGHTEN", 4},     {"MERGE_DIFFERENCE", 5},  {"MERGE_NEGATION", 6},    {"MERGE_EXCLUSIO", 7},
    {"MERGE_OVERLAY", 8},     {"MERGE_HARD_LIGHT", 9},  {"MERGE_SOFT_LIGHT", 10}, {"MERGE_DODGE", 11},
    {"MERGE_BURN", 12},       {"MERGE_REFLECT", 13},    {"MERGE_GLOW", 14},       {"MERGE_ADD", 15},
    {"MERGE_SUBTRACT", 16},   {"MERGE_TEXTURIZE", 17},  {"MERGE_TEXTURIZE2", 18}, {"MERGE_TEXTURIZE3", 19},
};

void SetNumber(lua_State* L, const char* name, double v) {
    lua_pushnumber(L, v);
    lua_setglobal(L, name);
}

void SetGlobals(lua_State* L, const Run& r, const LuaFilterArgs& a) {
    SetNumber(L, "width", r.width);
    SetNumber(L, "height", r.height);
    SetNumber(L, "bound_x0", 0);
    SetNumber(L, "bound_y0", 0);
    SetNumber(L, "bound_x1", r.width - 1);
    SetNumber(L, "bound_y1", r.height - 1);
    char name[16];
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "sliderVal%d", i + 1);
        SetNumber(L, name, a.sliders[size_t(i)] * 0.001);
    }
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "flagVal%d", i + 1);
        lua_pushboolean(L, uint8_t(a.flags[size_t(i)]) != 0);
        lua_setglobal(L, name);
    }
    SetNumber(L, "styleVal1", double(a.styles[0]) + 1);
    SetNumber(L, "styleVal2", double(a.styles[1]) + 1);
    for (const auto& [modeName, number] : kMergeModes) SetNumber(L, modeName, number);
}

#ifdef CALV_LUAJIT
// What the compiled pixel functions call when the host's cancel is up.
int Cancelled(lua_State* L) {
    CheckCancel(L);
    return 0;
}

template <class F>
void PushPointer(lua_State* L, F* function) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
}

// Replaces the pixel functions with ones LuaJIT compiles into the script's loops. Without
// the FFI library the plain ones stay.
void CompilePixelFunctions(lua_State* L, Run& r) {
    const char* chunk = CompiledPixelFunctions();
    if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "=pixel functions") != 0) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, r.source);
    lua_pushlightuserdata(L, r.dest);
    if (r.mask)
        lua_pushlightuserdata(L, r.mask);
    else
        lua_pushnil(L);
    lua_pushlightuserdata(L, &r.singleBuffer);
    lua_pushlightuserdata(L, const_cast<int32_t*>(LuaCancelWord()));
    lua_pushlightuserdata(L, const_cast<double*>(luapix::ByteFractions()));
    lua_pushlightuserdata(L, const_cast<uint8_t*>(kZeroPixel));
    lua_pushnumber(L, r.width);
    lua_pushnumber(L, r.height);
    PushPointer(L, luapix::HsvOf);
    PushPointer(L, luapix::HslOf);
    PushPointer(L, luapix::LabOf);
    PushPointer(L, luapix::CmykOf);
    PushPointer(L, luapix::SetHsv);
    PushPointer(L, luapix::SetHsl);
    PushPointer(L, luapix::SetLab);
    PushPointer(L, luapix::SetCmyk);
    lua_pushcfunction(L, Cancelled);
    if (lua_pcall(L, 18, 0, 0) != 0) lua_pop(L, 1);
}
#endif

// The sandbox: no files, processes, modules or introspection, and chunks loaded from
// strings only as text (a byte-code loader trusts what it reads).
void CloseSandbox(lua_State* L) {
    for (const char* name : {"io", "os", "package", "debug", "require", "module", "dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    const char* textOnly = R"lua(
        local loadAny, type, byte = loadstring, type, string.byte
        local function loadText(chunk, name)
          if type(chunk) ~= "string" or byte(chunk, 1) == 27 then return nil, "only text chunks load here" end
          return loadAny(chunk, name)
        end
        load, loadstring = loadText, loadText
    )lua";
    if (luaL_loadstring(L, textOnly) != 0) lua_error(L);  // runs protected: reported as a failed run
    lua_call(L, 0, 0);
}

// The script file's text, or false with the reason in `error`.
bool ReadScriptFile(const char* path, std::string& text, std::string& error) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        error = std::string("cannot open ") + (path ? path : "(no path)");
        return false;
    }
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = std::string("cannot read ") + path;
    return !failed;
}

struct ScriptChunk {
    const std::string* text;
    const std::string* name;  // "@" and the path, as the file loader names a file's chunk
};

// Loads the script as Lua text, as the file loader would (a first line that starts with
// '#' is left out, its line break kept so line numbers hold), never as precompiled byte
// code, whose loader trusts what it reads; then calls it. Runs protected: a load error is
// raised like the script's own errors.
int LoadAndCall(lua_State* L) {
    const ScriptChunk& c = *static_cast<ScriptChunk*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    const std::string& text = *c.text;
    size_t from = 0;
    if (!text.empty() && text[0] == '#') from = std::min(text.find('\n'), text.size());
    if (from < text.size() && text[from] == '\x1b') return luaL_error(L, "%s: precompiled scripts are not run", c.name->c_str() + 1);
    if (luaL_loadbuffer(L, text.data() + from, text.size() - from, c.name->c_str()) != 0) return lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}
// Lua's memory, held to a budget so that a script that allocates without end fails with
// "not enough memory" instead of taking the machine.
struct LuaMemory {
    size_t used = 0;
    size_t limit = 0;
};

void* Allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    LuaMemory& m = *static_cast<LuaMemory*>(data);
    const size_t old = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        m.used -= old;
        return nullptr;
    }
    if (newSize > old && newSize - old > m.limit - m.used) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown) m.used = m.used - old + newSize;
    return grown;
}

size_t MemoryBudget(const ScriptState& state) {
    if (state.memoryBudget > 0) return state.memoryBudget;
    constexpr size_t kMost = size_t(2) << 30;
    const uint64_t available = platform::AvailableMemoryBytes();
    return available == 0 ? kMost : size_t(std::min<uint64_t>(kMost, available / 2));
}

struct PreparedRun {
    Run* run;
    const LuaFilterArgs* args;
};

// The libraries, the script functions and the globals, with the pixel functions compiled
// where LuaJIT can, and the sandbox closed when asked for.
int PrepareState(lua_State* L) {
    const PreparedRun& p = *static_cast<PreparedRun*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    luaL_openlibs(L);
    for (const luaL_Reg& f : kFunctions) {
        lua_pushlightuserdata(L, p.run);
        lua_pushcclosure(L, f.func, 1);
        lua_setglobal(L, f.name);
    }
    SetGlobals(L, *p.run, *p.args);
#ifdef CALV_LUAJIT
    if (p.run->state.compiledPixels) CompilePixelFunctions(L, *p.run);
    if (p.run->state.instructionBudget > 0) luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
#endif
    if (p.run->state.sandbox) CloseSandbox(L);
    return 0;
}

// The error on the top of the stack as text, made without asking Lua for memory.
std::string ErrorText(lua_State* L) {
    if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        char text[32];
        std::snprintf(text, sizeof text, "%.14g", lua_tonumber(L, -1));
        return text;
    }
    return "(error object is not a string)";
}

}  // namespace

const char* LuaEngineName() {
#ifdef CALV_LUAJIT
    return "LuaJIT";
#else
    return "Lua 5.1";
#endif
}

LuaFilterOutcome RunLuaFilter(const EffectTarget& t, ScriptState& state, const LuaFilterArgs& args,
                              const LuaFilterSetup& setup) {
    LuaFilterOutcome outcome;
    EffectsState& e = t.effects;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    auto fits = [&](const Plane<RGBA32>& p) { return !p.empty() && p.width() == w && p.height() == h; };
    if (!fits(e.source32) || !fits(e.dest32)) return outcome;
    outcome.ran = true;

    const size_t bytes = size_t(w) * size_t(h) * 4;
    uint8_t* source = reinterpret_cast<uint8_t*>(e.source32.data());
    uint8_t* dest = reinterpret_cast<uint8_t*>(e.dest32.data());
    std::memcpy(dest, source, bytes);
    state.singleBuffer = false;
    ClearLuaCancel();

    const Plane<G16>& maskPlane = t.mask.plane;
    const bool maskFits = maskPlane.width() == w && maskPlane.height() == h && !maskPlane.empty();
    Run run{t, state, setup, source, dest, w, h, maskFits ? const_cast<uint16_t*>(maskPlane.data()) : nullptr, 0, {}};

    auto report = [&](std::string text) {
        outcome.error = std::move(text);
        platform::PostMessage(platform::MessageKind::error, kLuaErrorCaption, outcome.error.c_str());
    };
    std::string text, readError;
    const bool readable = ReadScriptFile(args.path, text, readError);
    const std::string chunkName = std::string("@") + (args.path ? args.path : "");
    ScriptChunk chunk{&text, &chunkName};

    LuaMemory memory{0, MemoryBudget(state)};
    const std::unique_ptr<lua_State, void (*)(lua_State*)> lua(lua_newstate(Allocate, &memory), lua_close);
    lua_State* L = lua.get();
    if (!L) {
        report("not enough memory");
        return outcome;
    }
    // Everything that can fail inside Lua runs protected, the set-up included: a failure
    // anywhere is reported like the script's own error.
    PreparedRun prepared{&run, &args};
    const bool ready = lua_cpcall(L, PrepareState, &prepared) == 0;
    run.instructionsLeft = state.instructionBudget;
    struct Hooked {
        explicit Hooked(Run* r) { hookedRun = r; }
        ~Hooked() { hookedRun = nullptr; }
    } hooked(&run);
    lua_sethook(L, InstructionHook, LUA_MASKCOUNT, kHookInterval);
    if (ready && !readable) {
        report(readError);
    } else if (!ready || lua_cpcall(L, LoadAndCall, &chunk) != 0) {
        report(ErrorText(L));
    } else {
        MaskedWriteBack(t, reinterpret_cast<const RGBA32*>(dest));
        outcome.succeeded = true;
    }
    state.singleBuffer = run.singleBuffer != 0;
    if (state.singleBuffer) std::memcpy(source, dest, bytes);
    return outcome;  // the paint script closes without its end line, then the Lua state
}

}  // namespace calv
