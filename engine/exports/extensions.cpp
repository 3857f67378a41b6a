// Exports: Extensions for hosts.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "effects/fill/flood_fill.h"
#include "effects/text/text_effects.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/media.h"
#include "io/scanning.h"
#include "io/system_queries.h"
#include "platform/message_sink.h"
#include "script/lua_cancel.h"

using namespace calv;

extern "C" {

const char* CVX_GetVersion(void) { return CALV_VERSION; }

// The count goes to the worker pool as given, with no range applied here.
void CVX_SetWorkerCount(int32_t count) { GlobalEngine().workers.setWorkerCount(count); }

int32_t CVX_GetWorkerCount(void) { return GlobalEngine().workers.workerCount(); }

int32_t CVX_SetFont(const char* family, int32_t size, int32_t weight, int32_t slant) {
    Engine& e = GlobalEngine();
    // A false result from SetFont returns 0 without setting error text here.
    return Guarded(e, "SetFont Excpt", 0, [&] { return SetFont(e.effects.font, family, size, weight, slant) ? 1 : 0; });
}

int32_t CVX_SetVideoCodec(const char* name) {
    Engine& e = GlobalEngine();
    return Guarded(e, "SetVideoCodec Excpt", 0, [&] {
        // Filled by SetVideoCodec with the reason; on failure it becomes the error text after
        // "SetVideoCodec: ".
        std::string why;
        if (SetVideoCodec(e.media, name, why)) return 1;
        SetLastError(e.process, ("SetVideoCodec: " + why).c_str());
        return 0;
    });
}

int32_t CVX_SetScannerDevice(const char* name) {
    Engine& e = GlobalEngine();
    // A refused device gives 0 with no error text set here.
    return Guarded(e, "SetScannerDevice Excpt", 0, [&] { return SetScannerDevice(e.transfer, name) ? 1 : 0; });
}

// The callback and user pointer go to the platform layer as a pair.
void CVX_SetMessageCallback(CVX_MessageCallback callback, void* user) { platform::SetMessageCallback(callback, user); }

// Only asks for a cancel, with no result returned.
void CVX_LuaCancel(void) { RequestLuaCancel(); }

// Any flag value is reduced through FlagSet.
void CVX_SetLuaSandbox(int32_t flag) { GlobalEngine().script.sandbox = FlagSet(flag); }

}  // extern "C"
