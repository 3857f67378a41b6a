// Exports of the Lua filter host, and the extensions a host without message boxes or an
// Escape key needs: a message callback, a cancel request, a sandbox.
#include "api/calvcore.h"
#include "core/pixel.h"
#include "engine/engine.h"
#include "engine/exports.h"
#include "platform/message_sink.h"
#include "script/lua_cancel.h"
#include "script/lua_filter.h"

using namespace calv;

namespace {

// Alpha is dropped and each 16-bit channel goes through narrow16, so the script's colour and its
// four banks arrive as three bytes each.
std::array<uint8_t, 3> eightBit(const RGBA64& c) { return {narrow16(c.r), narrow16(c.g), narrow16(c.b)}; }

}  // namespace

extern "C" {

// The slider, style and flag values are passed on unchanged; the Lua side turns sliders into
// thousandths and styles into numbers counted from 1.
void CVX_LuaFilterRun(const char* path, int32_t slider1, int32_t slider2, int32_t slider3, int32_t slider4,
                      int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                      int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6) {
    Engine& e = globalEngine();
    guarded(e, "LuaFilterRun Excpt", [&] {
        LuaFilterArgs args;
        args.path = path;
        args.sliders = {slider1, slider2, slider3, slider4, slider5, slider6};
        args.styles = {style1, style2};
        args.flags = {flag1, flag2, flag3, flag4, flag5, flag6};
        LuaFilterSetup setup;
        const BrushSettings& brush = e.brush.settings;
        setup.colour = eightBit(brush.color);
        for (size_t i = 0; i < 4; ++i) setup.banks[i] = eightBit(brush.banks[i]);
        setup.startDir = e.process.startDir;
        const LuaFilterOutcome outcome = RunLuaFilter(effectTarget(e), e.script, args, setup);
        // A run that never started, because the source and destination pictures do not fit the
        // canvas, records no error; only a started run that failed sets the last error.
        if (outcome.ran && !outcome.succeeded) setLastError(e.process, outcome.error.c_str());
    });
}

void CVX_SetMessageCallback(CVX_MessageCallback callback, void* user) {
    platform::setMessageCallback(callback, user);
}

// Only raises the request. A script that polls is_escape sees it once; any other script is stopped
// once the request has waited.
void CVX_LuaCancel(void) { RequestLuaCancel(); }

// Read when the next run prepares its Lua state, so a run already going keeps its setting.
void CVX_SetLuaSandbox(int32_t flag) { globalEngine().script.sandbox = flagSet(flag); }

}  // extern "C"
