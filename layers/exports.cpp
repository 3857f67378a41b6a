// Exports of the layer table, the paint layer, merging and the view.
#include <algorithm>
#include <cmath>

#include "api/calvcore.h"
#include "core/convert.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports.h"
#include "layers/blend_modes.h"
#include "layers/layer_table.h"
#include "layers/masked_load.h"
#include "layers/merge.h"
#include "layers/renderer.h"
#include "mask/adjust.h"

using namespace calv;

extern "C" {

int32_t CVX_CreateLayer(int32_t slot, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    // CreateLayerTakingUndo's true or false becomes 1 or 0, run through guarded with its message
    // and the fallback 0.
    return guarded(e, "CreateLayer Excpt", 0, [&] { return CreateLayerTakingUndo(e, slot, width, height) ? 1 : 0; });
}

void CVX_DeleteLayer(int32_t slot) {
    Engine& e = globalEngine();
    guarded(e, "DeleteLayer Excpt", [&] { DeleteLayer(e.layers, slot); });
}

// Flags count as set when nonzero. The texture change that SetLayerOptions reports through
// `texture` goes to ReportTexture before the mode id is returned.
int32_t CVX_SetLayerOptions(int32_t slot, int32_t visible, int32_t keepAlpha, int32_t opacityPercent,
                            const char* blendName) {
    Engine& e = globalEngine();
    TextureChange texture = TextureChange::none;
    const int32_t mode = SetLayerOptions(e.canvas, e.layers, e.mask, slot, flagSet(visible), flagSet(keepAlpha),
                                         opacityPercent, blendName, &texture);
    ReportTexture(e, texture);
    return mode;
}

void CVX_SetLayer(int32_t slot) { SelectLayer(globalEngine(), slot); }

// Reads the current slot straight from the layer state.
int32_t CVX_GetLayerNum(void) { return globalEngine().layers.currentLayer; }

int32_t CVX_GetLayerCount(void) { return GetLayerCount(globalEngine().layers); }

void CVX_SwapLayers(int32_t a, int32_t b) { SwapLayers(globalEngine().layers, a, b); }

void CVX_SetAlphaLayerOpacity(int32_t percent) { SetAlphaLayerOpacity(globalEngine().layers, percent); }

int32_t CVX_CreatePaintLayer(int32_t opacityPercent, const char* blendName) {
    Engine& e = globalEngine();
    return guarded(e, "CreatePaintLayer Excpt", 0,
                   [&] { return CreatePaintLayer(e.canvas, e.layers, opacityPercent, blendName); });
}

void CVX_ClearPaintLayer(void) { ClearPaintLayer(globalEngine().canvas, globalEngine().layers); }

void CVX_ClearPaintLayer_old(void) { ClearPaintLayerOld(globalEngine().canvas, globalEngine().layers); }

void CVX_MergePaintLayer(int32_t slot) { MergePaintLayer(globalEngine().canvas, globalEngine().layers, slot); }

void CVX_DeletePaintLayer(void) { DeletePaintLayer(globalEngine().layers); }

}  // extern "C"

// ---- Merging ---------------------------------------------------------------------------

extern "C" {

void CVX_MergeLayer(int32_t source, int32_t target) {
    MergeLayer(globalEngine().canvas, globalEngine().layers, source, target);
}

void CVX_MergeLayerIntoRect(int32_t source, uint16_t* buffer, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    // The host buffer is checked as a width x height block of 8-byte pixels before it is written
    // as RGBA64.
    if (!packedBuffer(buffer, width, height, 8, 2).valid()) return;
    MergeLayerIntoRect(globalEngine().layers, source, reinterpret_cast<RGBA64*>(buffer), x, y, width, height);
}

// The whole canvas goes through the rectangle version, so it gets the same buffer check.
void CVX_MergeLayerInto(int32_t source, uint16_t* buffer) {
    const CanvasState& c = globalEngine().canvas;
    CVX_MergeLayerIntoRect(source, buffer, 0, 0, c.width, c.height);
}

void CVX_MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!packedBuffer(buffer, width, height, 8, 2).valid()) return;
    MergeRect(globalEngine().layers, reinterpret_cast<RGBA64*>(buffer), x, y, width, height);
}

// Like CVX_MergeLayerInto, this covers the whole canvas and relies on the rectangle version's
// buffer check.
void CVX_Merge(uint16_t* buffer) {
    const CanvasState& c = globalEngine().canvas;
    CVX_MergeRect(buffer, 0, 0, c.width, c.height);
}

// Points off the canvas give 0xFFFFFF without merging anything. Inside the canvas, the layers are
// merged into a one-pixel rectangle at (x, y), and that pixel is packed as an ARGB word.
uint32_t CVX_GetColorAtMerged(int32_t x, int32_t y) {
    Engine& e = globalEngine();
    if (x < 0 || y < 0 || x >= e.canvas.width || y >= e.canvas.height) return 0xFFFFFF;
    return guarded(e, "CVX_GetColorAtMerged Excpt", 0u, [&] {
        RGBA64 pixel{};
        MergeRect(e.layers, &pixel, x, y, 1, 1);
        return packARGB(pixel);
    });
}

// The second argument is ignored. The picture must pass the check for a canvas-sized buffer of
// four bytes per pixel, and the target slot must have pixels; otherwise nothing happens.
void CVX_LoadRGBA32Layer_BAD(uint8_t* src, int32_t, int32_t layer, int32_t textureArgument, int32_t count,
                             int32_t adjust) {
    Engine& e = globalEngine();
    Layer* target = e.layers.withPixels(layer);
    if (!target || !usable(e, packedCanvasBuffer(e.canvas, src, 4), "LoadRGBA32Layer Excpt")) return;
    guarded(e, "LoadRGBA32Layer Excpt", [&] {
        // The picture is canvas-sized: the weighting never reaches past it.
        if (flagSet(adjust) && textureArgument > 0 && count > 0)
            AdjustRGBA32ByMaskAndTexture(e.canvas, e.mask, src, std::min(textureArgument, e.canvas.width),
                                         std::min(count, e.canvas.height));
        // Clearing comes first, and then the picture is blended in with Normal at opacity 255 and
        // the layer's own keep-alpha setting.
        ClearLayerMasked(e.canvas, e.mask, *target, 0, 0, 0, 0);
        BlendImageIntoLayer(e.canvas, e.layers, src, *target, kBlendNormal, 0, 255, target->keepAlpha);
    });
}

}  // extern "C"

// ---- The view ----------------------------------------------------------------------------

extern "C" {

void CVX_Render(uint8_t* buffer, int32_t bufferStride, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The renderer checks the stride against the columns it writes.
    if (!validRect(width, height) || !hostRGB24(buffer, bufferStride, 1, 1).valid()) return;
    Engine& e = globalEngine();
    Render(e.canvas, e.layers, e.view, e.mask, buffer, bufferStride, x, y, width, height);
}

// Scale is bounded only from above. A zoom of 0 or less passes, as does any finite zoom from
// 1/kLargest to kLargest; NaN and infinities are refused.
void CVX_SetScale(int32_t scale, float zoom) {
    // A magnification or reduction past the largest canvas shows nothing more; refused, so
    // that the renderer's coordinates stay in range.
    constexpr float kLargest = float(kMaxCanvasSide);
    if (scale > kMaxCanvasSide || !std::isfinite(zoom) || zoom > kLargest || (zoom > 0 && zoom < 1 / kLargest)) return;
    ViewState& v = globalEngine().view;
    v.scale = scale;
    v.zoom = zoom;
}

// Stored as given; the renderer reads it from the view state.
void CVX_SetViewSize(int32_t width, int32_t height) {
    ViewState& v = globalEngine().view;
    v.width = width;
    v.height = height;
}

void CVX_SetOffset(int32_t x, int32_t y) {
    ViewState& v = globalEngine().view;
    v.offsetX = x;
    v.offsetY = y;
}

// Any nonzero flag turns tracing on.
void CVX_SetTracingMode(int32_t flag) { globalEngine().view.tracingMode = flagSet(flag); }

void CVX_SetGrid(int32_t) {}

void CVX_SetGridSpacing(int32_t) {}

}  // extern "C"
