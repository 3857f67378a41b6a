// Exports: Geometry of the whole picture.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "api/calvcore.h"
#include "core/alloc.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "imaging/named_resize.h"
#include "imaging/picture_ops.h"
#include "imaging/seam_carving.h"
#include "layers/canvas_io.h"
#include "layers/layer_table.h"
#include "layers/masked_load.h"

using namespace calv;

namespace {

std::unique_ptr<uint8_t[]> PictureOf(int32_t w, int32_t h) {
    return AllocateBlock<uint8_t>(std::size_t(w) * std::size_t(h) * 4);
}

// Every used slot from the background up to the top layer, in increasing order; the trace
// picture in slot 0 and empty slots are left alone.
template <class Step>
void ForEachUsedLayer(Engine& e, Step&& step) {
    const int32_t top = std::clamp(e.layers.topLayer, kBackgroundSlot, kLayerSlots - 1);
    for (int32_t slot = kBackgroundSlot; slot <= top; ++slot)
        if (Layer* layer = e.layers.withPixels(slot)) step(slot, *layer);
}

// The part of the layer on the canvas into the canvas-sized `picture`; the rest of it clear.
void ReadLayer(Engine& e, const Layer& layer, uint8_t* picture) {
    std::memset(picture, 0, std::size_t(e.canvas.width) * std::size_t(e.canvas.height) * 4);
    GetRGBA32(e.canvas, layer, picture, e.canvas.width * 4);
}

// Slot `slot` made afresh at w x h from `picture`. Keep-alpha is off while the pixels load,
// so that they bring their alpha with them, and comes back afterwards. A layer that cannot
// be made leaves the slot empty, with the last-error text set.
void RebuildLayer(Engine& e, int32_t slot, const uint8_t* picture, int32_t w, int32_t h) {
    Layer& layer = e.layers.table[std::size_t(slot)];
    const bool keepAlpha = layer.keepAlpha;
    layer.keepAlpha = false;
    DeleteLayer(e.layers, slot);
    if (CreateLayerTakingUndo(e, slot, w, h)) LoadRGBA32Layer(e.mask, picture, w * 4, layer, 0, 0, w, h, false);
    layer.keepAlpha = keepAlpha;
}

// Rebuilds every used layer at nw x nh from what `make(slot, picture, out)` writes into the
// nw x nh RGBA32 view `out` from the canvas-sized RGBA32 view `picture`; a layer for which it returns false stays as it
// was. Sizes below 1 or above the largest layer change nothing, and are refused before any memory is taken.
template <class Make>
void RebuildEveryLayer(Engine& e, int32_t nw, int32_t nh, Make&& make) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    if (w <= 0 || h <= 0 || nw <= 0 || nh <= 0 || !LayerFits(kBackgroundSlot, nw, nh)) return;
    const std::unique_ptr<uint8_t[]> picture = PictureOf(w, h);
    const std::unique_ptr<uint8_t[]> out = PictureOf(nw, nh);
    ForEachUsedLayer(e, [&](int32_t slot, Layer& layer) {
        ReadLayer(e, layer, picture.get());
        if (make(slot, ConstBytePicture::packed(picture.get(), w, h, 4), BytePicture::packed(out.get(), nw, nh, 4)))
            RebuildLayer(e, slot, out.get(), nw, nh);
    });
}

// Mirrors every used layer in place. The layers keep their size and are not rebuilt, and
// keep-alpha stays in force: such a layer has its colour mirrored under its alpha.
template <class Flip>
void FlipEveryLayer(Engine& e, Flip&& flip) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    if (w <= 0 || h <= 0) return;
    const std::unique_ptr<uint8_t[]> picture = PictureOf(w, h);
    ForEachUsedLayer(e, [&](int32_t, Layer& layer) {
        ReadLayer(e, layer, picture.get());
        flip(BytePicture::packed(picture.get(), w, h, 4));
        const ClippedRect c = OnCanvas(e.canvas, layer);
        LoadRGBA32Layer(e.mask, picture.get(), w * 4, layer, 0, 0, c.width, c.height, false);
    });
}

void RotateEveryLayer(Engine& e, bool left) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    RebuildEveryLayer(e, h, w, [&](int32_t, ConstBytePicture picture, BytePicture out) {
        RotateQuarter(picture, out, left);
        return true;
    });
}

// Copies the RGBA32 picture `from` into the RGBA32 picture `to` with its top left corner at
// (ox, oy), clipped to `to`.
void PlaceInto(ConstBytePicture from, BytePicture to, int32_t ox, int32_t oy) {
    const int32_t x0 = std::max(ox, 0), x1 = std::min(ox + from.width, to.width);
    const int32_t y0 = std::max(oy, 0), y1 = std::min(oy + from.height, to.height);
    if (x0 >= x1) return;
    for (int32_t y = y0; y < y1; ++y)
        std::memcpy(to.row(y) + std::size_t(x0) * 4, from.row(y - oy) + std::size_t(x0 - ox) * 4,
                    std::size_t(x1 - x0) * 4);
}

void ResizePage(Engine& e, int32_t nw, int32_t nh, const char* anchor) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    // Top, middle or bottom; left, centre or right. An unknown anchor places at the top left.
    const std::string_view a = anchor ? std::string_view(anchor) : std::string_view();
    int32_t ox = 0, oy = 0;
    if (a.size() == 2 && std::string_view("TMB").find(a[0]) != std::string_view::npos &&
        std::string_view("LCR").find(a[1]) != std::string_view::npos) {
        ox = a[1] == 'C' ? (nw - w) / 2 : a[1] == 'R' ? nw - w : 0;
        oy = a[0] == 'M' ? (nh - h) / 2 : a[0] == 'B' ? nh - h : 0;
    }
    RebuildEveryLayer(e, nw, nh, [&](int32_t slot, ConstBytePicture picture, BytePicture out) {
        // The margin: opaque white under the background, clear elsewhere.
        for (int32_t y = 0; y < out.height; ++y)
            std::memset(out.row(y), slot == kBackgroundSlot ? 0xFF : 0x00, std::size_t(out.rowValues()));
        PlaceInto(picture, out, ox, oy);
        return true;
    });
}

void Crop(Engine& e, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    // The rectangle is clipped to the canvas; one empty or wholly off the canvas changes
    // nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom) return;
    const int32_t nw = right - left, nh = bottom - top;
    RebuildEveryLayer(e, nw, nh, [&](int32_t, ConstBytePicture picture, BytePicture out) {
        PlaceInto(picture, out, -left, -top);
        return true;
    });
}

void SeamCarve(Engine& e, int32_t newWidth) {
    const int32_t w = e.canvas.width, h = e.canvas.height;
    // The mask, while enabled, weighs against carving where it is open.
    const bool protect = e.mask.gating() && e.mask.plane.width() == w && e.mask.plane.height() == h;
    // Only the width is carved: the layers keep the canvas height whatever height is asked.
    RebuildEveryLayer(e, newWidth, h, [&](int32_t, ConstBytePicture picture, BytePicture out) {
        return SeamCarveWidth(picture,
                              protect ? ChannelView<const uint16_t>(e.mask.plane) : ChannelView<const uint16_t>{}, out);
    });
}

}  // namespace

extern "C" {

void CVX_IPLFlipHorizontal(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLFlipHorizontal Excpt", [&] { FlipEveryLayer(e, FlipHorizontal); });
}

void CVX_IPLFlipVertical(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLVlipVertical Excpt", [&] { FlipEveryLayer(e, FlipVertical); });
}

void CVX_IPLRotateLeft(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLRotateLeft Excpt", [&] { RotateEveryLayer(e, true); });
}

void CVX_IPLRotateRight(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLRotateRight Excpt", [&] { RotateEveryLayer(e, false); });
}

void CVX_IPLResize(int32_t newWidth, int32_t newHeight, const char* method) {
    Engine& e = GlobalEngine();
    if (!IsResizeMethod(method)) return;
    Guarded(e, "IPLResize Excpt", [&] {
        RebuildEveryLayer(e, newWidth, newHeight, [&](int32_t, ConstBytePicture picture, BytePicture out) {
            return ResizeByName(picture, out, method);
        });
    });
}

void CVX_IPLResizePage(int32_t newWidth, int32_t newHeight, const char* anchor) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLResizePage Excpt", [&] { ResizePage(e, newWidth, newHeight, anchor); });
}

void CVX_IPLCrop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLCrop Excpt", [&] { Crop(e, left, top, right, bottom); });
}

void CVX_IPLSeamCarvingRGBA(int32_t newWidth, int32_t, int32_t) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLResize Excpt", [&] { SeamCarve(e, newWidth); });
}

}  // extern "C"
