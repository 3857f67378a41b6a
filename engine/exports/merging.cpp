// Exports: Merging layers (RGBA64 host buffers, 16-bit units).
#include <algorithm>

#include "api/calvcore.h"
#include "core/convert.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "layers/blend_modes.h"
#include "layers/masked_load.h"
#include "layers/merge.h"
#include "mask/adjust.h"

using namespace calv;

namespace {

// A layer composited into a rectangle of a host buffer.
void MergeLayerIntoRect(int32_t source, uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Checks that the buffer describes width by height packed RGBA64 pixels before reinterpreting
    // it as RGBA64.
    if (!PackedBuffer(buffer, width, height, 8, 2).valid()) return;
    MergeLayerIntoRect(GlobalEngine().layers, source, reinterpret_cast<RGBA64*>(buffer), x, y, width, height);
}

// The flattened picture of a rectangle into a host buffer.
void MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Uses the same buffer check as the layer helper, but MergeRect composites every layer rather
    // than one source.
    if (!PackedBuffer(buffer, width, height, 8, 2).valid()) return;
    MergeRect(GlobalEngine().layers, reinterpret_cast<RGBA64*>(buffer), x, y, width, height);
}

}  // namespace

extern "C" {

// This merge is called directly, not through Guarded, and both slot numbers pass unchanged.
void CVX_MergeLayer(int32_t source, int32_t target) {
    MergeLayer(GlobalEngine().canvas, GlobalEngine().layers, source, target);
}

void CVX_MergeLayerIntoRect(int32_t source, uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    MergeLayerIntoRect(source, buffer, x, y, width, height);
}

// Merges over the whole canvas, so the buffer must hold canvas width by height RGBA64 pixels.
void CVX_MergeLayerInto(int32_t source, uint16_t* buffer) {
    const CanvasState& c = GlobalEngine().canvas;
    MergeLayerIntoRect(source, buffer, 0, 0, c.width, c.height);
}

void CVX_MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    MergeRect(buffer, x, y, width, height);
}

// The flattened canvas goes into the buffer through the same checked helper as CVX_MergeRect.
void CVX_Merge(uint16_t* buffer) {
    const CanvasState& c = GlobalEngine().canvas;
    MergeRect(buffer, 0, 0, c.width, c.height);
}

uint32_t CVX_GetColorAtMerged(int32_t x, int32_t y) {
    Engine& e = GlobalEngine();
    // Points outside the canvas return 0xFFFFFF without merging anything.
    if (x < 0 || y < 0 || x >= e.canvas.width || y >= e.canvas.height) return 0xFFFFFF;
    return Guarded(e, "CVX_GetColorAtMerged Excpt", 0u, [&] {
        // A one-pixel merge fills this zero-initialized RGBA64, which PackArgb turns into the
        // 32-bit result. The 0u passed to Guarded is the default result.
        RGBA64 pixel{};
        MergeRect(e.layers, &pixel, x, y, 1, 1);
        return PackArgb(pixel);
    });
}

// The unnamed second parameter is ignored. The picture must be packed and canvas-sized at 4 bytes
// a pixel.
void CVX_LoadRGBA32Layer_BAD(uint8_t* src, int32_t, int32_t layer, int32_t textureArgument, int32_t count,
                             int32_t adjust) {
    Engine& e = GlobalEngine();
    Layer* target = e.layers.withPixels(layer);
    if (!target || !Usable(e, PackedCanvasBuffer(e.canvas, src, 4), "LoadRGBA32Layer Excpt")) return;
    Guarded(e, "LoadRGBA32Layer Excpt", [&] {
        // The picture is canvas-sized: the weighting never reaches past it.
        if (FlagSet(adjust) && textureArgument > 0 && count > 0)
            AdjustRGBA32ByMaskAndTexture(e.canvas, e.mask,
                                         BytePicture::packed(src, std::min(textureArgument, e.canvas.width),
                                                             std::min(count, e.canvas.height), 4));
        // The target is cleared through the mask to all zeros before the picture is blended in,
        // and the blend follows the clear.
        ClearLayerMasked(e.canvas, e.mask, *target, 0, 0, 0, 0);
        // Uses normal blending, and keepAlpha comes from the target layer itself.
        BlendImageIntoLayer(e.canvas, e.layers, src, *target, kBlendNormal, 0, 255, target->keepAlpha);
    });
}

}  // extern "C"
