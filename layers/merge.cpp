#include "layers/merge.h"

#include <algorithm>
#include <cstring>

#include "core/worker_pool.h"
#include "layers/blend_math.h"
#include "layers/blend_modes.h"
#include "layers/canvas_io.h"
#include "layers/compositor.h"

namespace calv {

const Layer* LayerMaskOf(const LayerState& layers, int32_t slot) {
    const LayerState& ls = layers;
    for (int32_t s = slot + 1; s <= ls.topLayer && s < kLayerSlots; ++s) {
        const Layer& above = ls.table[size_t(s)];
        if (!above.hasPixels() || !above.visible) continue;
        return above.blendMode == kBlendLayerMask ? &above : nullptr;
    }
    return nullptr;
}

namespace {

// A request laying `source` from (x, y) onto a destination; the mask, when given, must
// cover the same rectangle or it is left out.
BlendRequest requestFor(const LayerState& layers, const Layer& source, const Layer* mask, int32_t x, int32_t y,
                        int32_t width, int32_t height) {
    if (mask && (mask->width() < x + width || mask->height() < y + height)) mask = nullptr;
    BlendRequest q{};
    q.source = source.pixels.data();
    q.sourceX = x;
    q.sourceY = y;
    q.width = width;
    q.height = height;
    q.sourceStride = source.stride();
    q.maskPixels = mask ? mask->pixels.data() : nullptr;
    q.maskStride = mask ? mask->stride() : 0;
    q.mode = source.blendMode;
    q.maskMode = mask ? kBlendLayerMask : 0;
    q.opacity = source.opacity;
    q.alphaLayerOpacity = layers.alphaLayerOpacity;
    return q;
}

}  // namespace

void MergeLayer(const CanvasState& canvas, LayerState& layers, int32_t source, int32_t target) {
    const Layer* from = layers.withPixels(source);
    Layer* to = layers.withPixels(target);
    if (!from || !to) return;
    const int32_t w = std::min({canvas.width, from->width(), to->width()});
    const int32_t h = std::min({canvas.height, from->height(), to->height()});
    BlendRequest q = requestFor(layers, *from, LayerMaskOf(layers, source), 0, 0, w, h);
    q.destination = to->pixels.data();
    q.destStride = to->stride();
    q.sameAlphaMode = from->blendMode == to->blendMode && from->blendMode > blend::kLastSeparableMode;
    BlendLayerPixels(q);
}

void MergeLayerIntoRect(const LayerState& layers, int32_t source, RGBA64* buffer, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    const Layer* from = layers.withPixels(source);
    if (!from || !buffer) return;
    const ClippedRect c = clipRect(x, y, width, height, from->width(), from->height());
    if (c.empty()) return;
    BlendRequest q = requestFor(layers, *from, LayerMaskOf(layers, source), c.x, c.y, c.width, c.height);
    q.destination = buffer;
    q.destX = c.srcX;
    q.destY = c.srcY;
    q.destStride = width * 4;
    BlendLayerPixels(q);
}

void MergeRect(const LayerState& layers, RGBA64* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!buffer || width <= 0 || height <= 0) return;
    // Each band of rows is flattened on its own, every layer in turn, while its rows are
    // still in the cache; the blends inside a band run on the band's thread.
    parallelRows(height, rowsPerBandFor(int64_t(width) * 8), [&](int32_t first, int32_t end) {
        RGBA64* band = buffer + std::ptrdiff_t(first) * width;
        const int32_t bandY = y + first, rows = end - first;
        std::fill_n(band, std::size_t(width) * std::size_t(rows), RGBA64{0, 0, 0, 0});
        const Layer& background = layers.table[kBackgroundSlot];
        if (background.visible)
            GetRGBA64Rect(background, reinterpret_cast<uint8_t*>(band), width * 8, x, bandY, width, rows);
        for (int32_t slot = 2; slot < kLayerSlots; ++slot) {
            const Layer& layer = layers.table[size_t(slot)];
            if (layer.hasPixels() && layer.visible) MergeLayerIntoRect(layers, slot, band, x, bandY, width, rows);
        }
    });
}

void BlendImageIntoLayer(const CanvasState& canvas, const LayerState& layers, const uint8_t* image, Layer& layer,
                         int32_t mode, int32_t maskMode, int32_t opacity, bool keepAlpha) {
    if (!image || !layer.hasPixels()) return;
    const ClippedRect area = onCanvas(canvas, layer);
    if (area.empty()) return;
    const int32_t w = area.width, h = area.height;
    // Widened one row at a time: the same result as a widened copy of the whole image.
    // Each band of rows widens into a row of its own.
    parallelRows(h, rowsPerBandFor(int64_t(w) * 8), [&](int32_t first, int32_t end) {
        std::unique_ptr<RGBA64[]> row = allocateBlock<RGBA64>(std::size_t(w));
        for (int32_t y = first; y < end; ++y) {
            const RGBA32* s = reinterpret_cast<const RGBA32*>(image + std::ptrdiff_t(y) * canvas.width * 4);
            for (int32_t x = 0; x < w; ++x) row[size_t(x)] = widen(s[x]);
            BlendRequest q{};
            q.source = row.get();
            q.width = w;
            q.height = 1;
            q.sourceStride = w * 4;
            q.destination = layer.pixels.row(y);
            q.destStride = layer.stride();
            q.mode = mode;
            q.maskMode = maskMode;
            q.opacity = opacity;
            q.keepAlpha = keepAlpha;
            q.alphaLayerOpacity = layers.alphaLayerOpacity;
            BlendLayerPixels(q);
        }
    });
}

}  // namespace calv
