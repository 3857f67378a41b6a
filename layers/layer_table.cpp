/*
 * Manages the 64-slot layer table, the canvas-sized paint layer that holds a stroke in progress,
 * and the paper texture that follows a visible Texturize3 layer. CreateLayer, SetLayerOptions and
 * SetLayer edit slots in LayerState. The option and selection calls drop the texture when the
 * layer they touch uses that blend mode, rebuild it from a visible texture layer that is not
 * current, and report the outcome through an optional TextureChange. A stroke runs
 * CreatePaintLayer, then writers widen paint.dirty, then MergePaintLayer blends the dirty area
 * into a slot and clears the paint layer for the next stroke.
 */
#include "layers/layer_table.h"

#include <algorithm>
#include <cstring>

#include <new>

#include "layers/blend_modes.h"
#include "layers/compositor.h"
#include "mask/texture.h"

namespace calv {
namespace {

bool IsTextureLayer(const Layer& layer) { return layer.blendMode == kBlendTexturize3; }

void DropTextureFor(MaskState& mask, const Layer& layer) {
    // Only a texture layer's change touches the texture, and an empty texture plane needs no
    // delete.
    if (IsTextureLayer(layer) && !mask.texture.empty()) DeleteTexture(mask);
}

// The texture from a layer; a texture that cannot be had is reported, not thrown.
TextureChange RebuildTexture(const CanvasState& canvas, MaskState& mask, const Layer& layer) {
    // Only std::bad_alloc is caught; any other exception from CreateTexture passes on to the
    // caller.
    try {
        CreateTexture(canvas, mask, layer.pixels());
        return TextureChange::rebuilt;
    } catch (const std::bad_alloc&) {
        return TextureChange::failed;
    }
}

void Report(TextureChange* out, TextureChange change) {
    // A null `out` lets callers ignore the texture outcome.
    if (out) *out = change;
}

// Allocates a slot's pixels; when memory runs out, takes back memory held elsewhere and
// tries again for as long as something is given back.
bool AllocateLayerPixels(Layer& layer, int32_t width, int32_t height, const MemoryReclaim& reclaim) {
    // 8 bytes per RGBA64 pixel, reckoned in 64 bits so the product cannot overflow; for example,
    // 1024 x 1024 asks for 8192 kilobytes.
    const int64_t kilobytes = int64_t(width) * height * 8 / 1024;
    for (;;) {
        try {
            layer.allocate(width, height);
            return true;
        } catch (const std::bad_alloc&) {
            // Each nonzero return from reclaim earns another try; an empty reclaim or one that
            // frees nothing ends the loop.
            if (!reclaim || reclaim(kilobytes) == 0) return false;
        }
    }
}

}  // namespace

// The percentage is clamped first: 100 gives 256, 50 gives 128, 33 gives 84.48 truncated to 84,
// and -5 gives 0.
uint16_t PercentTo256(int32_t percent) {
    // In double precision 2.56 lies just above the true value, so whole results stay whole.
    return uint16_t(std::clamp(percent, 0, 100) * 2.56);
}

bool CreateLayer(LayerState& layers, int32_t slot, int32_t width, int32_t height, const MemoryReclaim& reclaim) {
    if (!LayerFits(slot, width, height)) return false;
    Layer& layer = layers.table[size_t(slot)];
    // A layer of another size is released so it gets reallocated; one of the same size is reused
    // and only refilled.
    if (layer.hasPixels() && (layer.width() != width || layer.height() != height)) layer.release();
    // allocate leaves the contents unknown, so the fill below always runs, which also sets the
    // extent.
    if (!layer.hasPixels() && !AllocateLayerPixels(layer, width, height, reclaim)) return false;
    // The background starts opaque white (every channel 65535), any other slot transparent.
    layer.fill(slot == kBackgroundSlot ? RGBA64{65535, 65535, 65535, 65535} : RGBA64{0, 0, 0, 0});
    return true;
}

void DeleteLayer(LayerState& layers, int32_t slot) {
    // Out-of-range slots are ignored; only pixels and extent go, so the slot's options and
    // currentRecord stay as they were.
    if (IsLayerSlot(slot)) layers.table[size_t(slot)].release();
}

int32_t SetLayerOptions(const CanvasState& canvas, LayerState& ls, MaskState& mask, int32_t slot, bool visible,
                        bool keepAlpha, int32_t opacityPercent, const char* blendName, TextureChange* texture) {
    Report(texture, TextureChange::none);
    if (!IsLayerSlot(slot)) return kBlendNormal;
    Layer& layer = ls.table[size_t(slot)];
    // Done before the blend mode changes, so a layer leaving Texturize3 still takes its texture
    // with it.
    DropTextureFor(mask, layer);
    layer.visible = visible;
    layer.keepAlpha = keepAlpha;
    layer.opacity = PercentTo256(opacityPercent);
    layer.blendMode = BlendModeId(blendName);
    // Rescans slots 63 down to 2; topLayer stays 1 when none of them holds pixels, and the trace
    // slot is never counted.
    ls.topLayer = kBackgroundSlot;
    for (int32_t s = kLayerSlots - 1; s > kBackgroundSlot; --s) {
        if (ls.table[size_t(s)].hasPixels()) {
            ls.topLayer = s;
            break;
        }
    }
    // The current slot does not drive the texture; an unselected, visible texture layer with
    // pixels rebuilds it at once.
    if (slot != ls.currentLayer && layer.visible && IsTextureLayer(layer) && layer.hasPixels())
        Report(texture, RebuildTexture(canvas, mask, layer));
    return layer.blendMode;
}

bool SetLayer(const CanvasState& canvas, LayerState& ls, MaskState& mask, int32_t slot, TextureChange* texture) {
    Report(texture, TextureChange::none);
    Layer* layer = ls.withPixels(slot);
    // An empty or invalid slot leaves the current layer and the texture untouched, with none
    // reported.
    if (!layer) return false;
    // The layer about to be painted stops driving the texture.
    DropTextureFor(mask, *layer);
    const Layer& old = ls.table[size_t(ls.currentLayer)];
    // `old` is read before currentLayer changes, so a visible texture layer being left becomes the
    // texture source again; reselecting the same slot rebuilds nothing.
    if (slot != ls.currentLayer && old.visible && IsTextureLayer(old) && old.hasPixels())
        Report(texture, RebuildTexture(canvas, mask, old));
    ls.currentRecord = layer;
    ls.currentLayer = slot;
    return true;
}

int32_t GetLayerCount(const LayerState& layers) {
    const auto& t = layers.table;
    // Counts every slot with pixels, the trace slot and the background included.
    return int32_t(std::count_if(t.begin(), t.end(), [](const Layer& l) { return l.hasPixels(); }));
}

void SwapLayers(LayerState& layers, int32_t a, int32_t b) {
    if (!IsLayerSlot(a) || !IsLayerSlot(b)) return;
    // Swaps pixels, extent and options. currentRecord points at a table element, so afterwards it
    // refers to whatever layer now sits in its slot.
    std::swap(layers.table[size_t(a)], layers.table[size_t(b)]);
}

void SetAlphaLayerOpacity(LayerState& layers, int32_t percent) {
    // Maps 0..100 onto 0..65535, truncated; 50 gives 32767.
    layers.alphaLayerOpacity = uint16_t(std::clamp(percent, 0, 100) * 0.01 * 65535);
}

int32_t CreatePaintLayer(const CanvasState& canvas, LayerState& layers, int32_t opacityPercent, const char* blendName) {
    Layer& paint = layers.paint;
    // An existing paint layer keeps its pixels and its dirty area; only its options are reset.
    if (!paint.hasPixels()) {
        paint.allocate(canvas.width, canvas.height);
        // Needed because allocate does not set the dirty area to its empty starting state.
        ClearPaintLayer(canvas, layers);
    }
    paint.visible = true;
    paint.keepAlpha = false;
    paint.opacity = PercentTo256(opacityPercent);
    paint.blendMode = BlendModeId(blendName);
    return paint.blendMode;
}

void ClearPaintLayer(const CanvasState& canvas, LayerState& layers) {
    Layer& paint = layers.paint;
    if (!paint.hasPixels()) return;
    paint.fill(RGBA64{0, 0, 0, 0});
    // This inverted rectangle (left = width, right = 0) counts as empty, so the first Unite of a
    // stroke takes that stroke's rectangle whole.
    paint.dirty = {canvas.width, canvas.height, 0, 0};
}

void ClearPaintLayerOld(const CanvasState& canvas, LayerState& layers) {
    Layer& paint = layers.paint;
    if (!paint.hasPixels()) return;
    Plane<RGBA64>& pixels = paint.writableAll();
    std::memset(pixels.data(), 0xFF, pixels.bytes());
    const DirtyRect& d = paint.dirty;
    const ClippedRect c = ClipRect(d.left, d.top, d.right - d.left, d.bottom - d.top, paint.width(), paint.height());
    for (int32_t y = 0; y < c.height; ++y) std::fill_n(pixels.row(c.y + y) + c.x, c.width, RGBA64{0, 0, 0, 0});
    paint.dirty = {canvas.width, canvas.height, 0, 0};
}

void MergePaintLayer(const CanvasState& canvas, LayerState& layers, int32_t slot) {
    Layer& paint = layers.paint;
    Layer* target = layers.withPixels(slot);
    // Without a target the stroke stays in the paint layer rather than being lost.
    if (!paint.hasPixels() || !target) return;
    const DirtyRect& d = paint.dirty;
    if (!d.empty()) {
        // The rectangle must lie in both planes, which share positions.
        ClippedRect c = ClipRect(d.left, d.top, d.right - d.left, d.bottom - d.top, paint.width(), paint.height());
        c = ClipRect(c.x, c.y, c.width, c.height, target->width(), target->height());
        // LayingArea turns the clipped rectangle into the area to blend for the paint layer's
        // blend mode; writable() widens the target's extent by that area before BlendLayerPixels
        // writes into it.
        const DirtyRect a = LayingArea(paint, paint.blendMode, c.x, c.y, c.width, c.height);
        const int32_t w = a.right - a.left, h = a.bottom - a.top;
        if (!a.empty())
            BlendLayerPixels({paint.pixels().data(), a.left, a.top, w, h, paint.stride(), nullptr, 0,
                              target->writable(a.left, a.top, w, h).data(), a.left, a.top, target->stride(),
                              paint.blendMode, 0, paint.opacity, false, false, layers.alphaLayerOpacity});
    }
    // Runs even when nothing was dirty, so every merge leaves an empty paint layer.
    ClearPaintLayer(canvas, layers);
}

// The next CreatePaintLayer allocates afresh and clears.
void DeletePaintLayer(LayerState& layers) { layers.paint.release(); }

}  // namespace calv
