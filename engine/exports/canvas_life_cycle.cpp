// Exports: Canvas life cycle.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

extern "C" {

// Each life-cycle export runs its engine call under Guarded with its own failure text. The
// trailing unnamed int is ignored.
void CVX_CreateImage(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize, int32_t) {
    Engine& e = GlobalEngine();
    Guarded(e, "CreateImage Excpt", [&] { CreateImage(e, hostWindow, width, height, maxBrushSize); });
}

void CVX_NewSize(void* hostWindow, int32_t width, int32_t height, int32_t maxBrushSize, int32_t) {
    Engine& e = GlobalEngine();
    Guarded(e, "NewSize Excpt", [&] { NewSize(e, hostWindow, width, height, maxBrushSize); });
}

// Any failure while deleting leaves "DeleteImage Excpt" as the last-error text.
void CVX_DeleteImage(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "DeleteImage Excpt", [&] { DeleteImage(e); });
}

}  // extern "C"
