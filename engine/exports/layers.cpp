// Exports: Layers: slot 0 trace image, 1 background, 2..63 ordinary.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "layers/layer_table.h"

using namespace calv;

extern "C" {

// Creation goes through CreateLayerTakingUndo, which receives the whole engine. DeleteLayer, by
// contrast, is given only the layer table.
int32_t CVX_CreateLayer(int32_t slot, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    return Guarded(e, "CreateLayer Excpt", 0, [&] { return CreateLayerTakingUndo(e, slot, width, height) ? 1 : 0; });
}

void CVX_DeleteLayer(int32_t slot) {
    Engine& e = GlobalEngine();
    Guarded(e, "DeleteLayer Excpt", [&] { DeleteLayer(e.layers, slot); });
}

// This call is not wrapped in Guarded. visible and keepAlpha become booleans through FlagSet. The
// texture out-value starts as none, so a call that leaves it untouched reports no change to
// ReportTexture. The returned mode is SetLayerOptions' own result.
int32_t CVX_SetLayerOptions(int32_t slot, int32_t visible, int32_t keepAlpha, int32_t opacityPercent,
                            const char* blendName) {
    Engine& e = GlobalEngine();
    TextureChange texture = TextureChange::none;
    const int32_t mode = SetLayerOptions(e.canvas, e.layers, e.mask, slot, FlagSet(visible), FlagSet(keepAlpha),
                                         opacityPercent, blendName, &texture);
    ReportTexture(e, texture);
    return mode;
}

// Selection takes the whole engine, not just the layer table.
void CVX_SetLayer(int32_t slot) { SelectLayer(GlobalEngine(), slot); }

// Reads the current slot straight from the layer table's field, with no check.
int32_t CVX_GetLayerNum(void) { return GlobalEngine().layers.currentLayer; }

int32_t CVX_GetLayerCount(void) { return GetLayerCount(GlobalEngine().layers); }

// Both slot numbers pass unchanged to SwapLayers.
void CVX_SwapLayers(int32_t a, int32_t b) { SwapLayers(GlobalEngine().layers, a, b); }

void CVX_SetAlphaLayerOpacity(int32_t percent) { SetAlphaLayerOpacity(GlobalEngine().layers, percent); }

}  // extern "C"
