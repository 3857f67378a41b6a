// Exports: Masked loading (RGBA32 = bytes R, G, B, A; RGB24 = bytes R, G, B).
#include <algorithm>

#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "layers/masked_load.h"

using namespace calv;

namespace {

// An RGBA32 picture into a layer slot, through the mask when asked.
void LoadRgbA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                     int32_t height, int32_t useMask) {
    Engine& e = GlobalEngine();
    // withPixels yields null for a slot that holds no pixels, and then nothing is loaded.
    Layer* target = e.layers.withPixels(layer);
    // Both conditions must hold before loading: the slot has pixels, and src describes width by
    // height RGBA32 pixels with srcStride bytes between rows.
    if (!target || !Usable(e, HostRgbA32(src, srcStride, width, height), "LoadRGBA32Layer Excpt")) return;
    Guarded(e, "LoadRGBA32Layer Excpt",
            [&] { LoadRGBA32Layer(e.mask, src, srcStride, *target, x, y, width, height, FlagSet(useMask)); });
}

}  // namespace

extern "C" {

// A plain wrapper that passes the host's useMask through.
void CVX_LoadRGBA32Layer(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t useMask) {
    LoadRgbA32Layer(src, srcStride, layer, x, y, width, height, useMask);
}

// Loads across the whole current layer from its corner, so the host buffer is checked against that
// layer's own width and height, not the canvas.
void CVX_LoadRGBA32(const uint8_t* src, int32_t srcStride, int32_t useMask) {
    Engine& e = GlobalEngine();
    Layer* target = e.layers.currentWithPixels();
    if (!target || !Usable(e, HostRgbA32(src, srcStride, target->width(), target->height()), "LoadRGBA32Layer Excpt"))
        return;
    Guarded(e, "LoadRGBA32Layer Excpt", [&] {
        LoadRGBA32Layer(e.mask, src, srcStride, *target, 0, 0, target->width(), target->height(), FlagSet(useMask));
    });
}

// Same as CVX_LoadRGBA32Layer, with useMask fixed to 1 so the mask always applies.
void CVX_LoadRGBA32Into(const uint8_t* src, int32_t srcStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    LoadRgbA32Layer(src, srcStride, layer, x, y, width, height, 1);
}

// The unnamed second parameter is ignored. Null data or a slot without pixels return 0 without
// recording an error. A length below 1, or a decode that reports failure, records the error text
// and returns 0.
int32_t CVX_LoadRGBA32LayerCompressed(const uint8_t* data, int32_t, int32_t dataLength, int32_t layer) {
    Engine& e = GlobalEngine();
    Layer* target = e.layers.withPixels(layer);
    if (!data || !target) return 0;
    if (dataLength < 1) {
        SetLastError(e.process, "LoadRGBA32LayerCompressed Excpt");
        return 0;
    }
    return Guarded(e, "LoadRGBA32LayerCompressed Excpt", 0, [&] {
        if (LoadRGBA32LayerCompressed(e.mask, data, dataLength, *target)) return 1;
        SetLastError(e.process, "LoadRGBA32LayerCompressed Excpt");
        return 0;
    });
}

// The buffer must cover the canvas at 3 bytes a pixel with srcStride. A missing current layer is
// not filtered here; the null pointer is handed to LoadRGB24 as it is.
void CVX_LoadRGB24(const uint8_t* src, int32_t srcStride, int32_t useMask) {
    Engine& e = GlobalEngine();
    if (!CanvasBuffer(e.canvas, src, srcStride, 3).valid()) return;
    LoadRGB24(e.canvas, e.mask, e.layers.currentWithPixels(), src, srcStride, FlagSet(useMask));
}

// Follows the same checks as CVX_LoadRGB24, but the bytes go to LoadRGB24ToAlpha.
void CVX_LoadRGB24ToAlpha(const uint8_t* src, int32_t srcStride, int32_t useMask) {
    Engine& e = GlobalEngine();
    if (!CanvasBuffer(e.canvas, src, srcStride, 3).valid()) return;
    LoadRGB24ToAlpha(e.canvas, e.mask, e.layers.currentWithPixels(), src, srcStride, FlagSet(useMask));
}

void CVX_Load(const uint8_t* src, int32_t srcStride, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    Layer* layer = e.layers.currentWithPixels();
    if (!layer) return;
    // A bitmap larger than the layer's part of the canvas is clipped: only that part is read.
    const ClippedRect area = OnCanvas(e.canvas, *layer);
    // Each side is the smaller of the layer's canvas area and the bitmap. For example, a 500 by
    // 400 bitmap on a 300 by 200 area reads 300 by 200, while srcStride still steps whole source
    // rows.
    const HostBuffer host = HostRgB24(src, srcStride, std::min(area.width, width), std::min(area.height, height));
    if (!host.valid()) return;
    LoadBGR24(e.canvas, layer, ConstBytePicture(host));
}

// Each channel passes through ByteArg. Without a current layer that has pixels, nothing happens.
void CVX_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a) {
    Engine& e = GlobalEngine();
    if (Layer* layer = e.layers.currentWithPixels())
        ClearLayerMasked(e.canvas, e.mask, *layer, ByteArg(r), ByteArg(g), ByteArg(b), ByteArg(a));
}

// Unlike CVX_ClearMasked, a null current layer is passed to ClearMaskedAlpha. Its bool result
// becomes 1 or 0.
int32_t CVX_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a) {
    Engine& e = GlobalEngine();
    return ClearMaskedAlpha(e.canvas, e.mask, e.layers.currentWithPixels(), ByteArg(r), ByteArg(g), ByteArg(b),
                            ByteArg(a))
               ? 1
               : 0;
}

}  // extern "C"
