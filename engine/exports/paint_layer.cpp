// Exports: Paint layer: the stroke in progress.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "layers/layer_table.h"

using namespace calv;

extern "C" {

// Returns CreatePaintLayer's own integer. opacityPercent and blendName pass unchanged, and the 0
// passed to Guarded is the default result.
int32_t CVX_CreatePaintLayer(int32_t opacityPercent, const char* blendName) {
    Engine& e = GlobalEngine();
    return Guarded(e, "CreatePaintLayer Excpt", 0,
                   [&] { return CreatePaintLayer(e.canvas, e.layers, opacityPercent, blendName); });
}

// Only creation is under Guarded in this file; clearing, merging and deleting call straight
// through.
void CVX_ClearPaintLayer(void) { ClearPaintLayer(GlobalEngine().canvas, GlobalEngine().layers); }

void CVX_ClearPaintLayer_old(void) { ClearPaintLayerOld(GlobalEngine().canvas, GlobalEngine().layers); }

// The slot passes unchanged to MergePaintLayer along with the canvas and layer table.
void CVX_MergePaintLayer(int32_t slot) { MergePaintLayer(GlobalEngine().canvas, GlobalEngine().layers, slot); }

void CVX_DeletePaintLayer(void) { DeletePaintLayer(GlobalEngine().layers); }

}  // extern "C"
