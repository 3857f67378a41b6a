// Exports: Lua filter scripts.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "script/lua_filter.h"

using namespace calv;

extern "C" {

// The fifteen host arguments are packed, in parameter order, into one LuaFilterArgs: the path, six
// sliders, two styles and six flags. RunLuaFilterStep then receives that bundle together with the
// whole engine.
void CVX_LuaFilterRun(const char* path, int32_t slider1, int32_t slider2, int32_t slider3, int32_t slider4,
                      int32_t slider5, int32_t slider6, int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                      int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6) {
    Engine& e = GlobalEngine();
    const LuaFilterArgs args{path,
                             {slider1, slider2, slider3, slider4, slider5, slider6},
                             {style1, style2},
                             {flag1, flag2, flag3, flag4, flag5, flag6}};
    Guarded(e, "LuaFilterRun Excpt", [&] { RunLuaFilterStep(e, args); });
}

}  // extern "C"
