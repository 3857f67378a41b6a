#include "layers/merge.h"

#include <algorithm>
#include <array>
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

// The mask when it covers the whole rectangle a merge asks for, else null (left out).
const Layer* MaskCovering(const Layer* mask, int32_t x, int32_t y, int32_t width, int32_t height) {
    return mask && mask->width() >= x + width && mask->height() >= y + height ? mask : nullptr;
}

// A request laying the rectangle `area` of `source` onto a destination.
BlendRequest RequestFor(const LayerState& layers, const Layer& source, const Layer* mask, const DirtyRect& area) {
    BlendRequest q{};
    q.source = source.pixels().data();
    q.sourceX = area.left;
    q.sourceY = area.top;
    q.width = area.right - area.left;
    q.height = area.bottom - area.top;
    q.sourceStride = source.stride();
    q.maskPixels = mask ? mask->pixels().data() : nullptr;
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
    if (w <= 0 || h <= 0) return;
    const Layer* mask = MaskCovering(LayerMaskOf(layers, source), 0, 0, w, h);
    const DirtyRect area = LayingArea(*from, from->blendMode, 0, 0, w, h);
    if (area.empty()) return;
    BlendRequest q = RequestFor(layers, *from, mask, area);
    q.destination = to->writable(area.left, area.top, q.width, q.height).data();
    q.destX = area.left;
    q.destY = area.top;
    q.destStride = to->stride();
    q.sameAlphaMode = from->blendMode == to->blendMode && from->blendMode > blend::kLastSeparableMode;
    BlendLayerPixels(q);
}

namespace {

// The mask MergeLayerIntoRect gives the rectangle of `source` at (x, y).
const Layer* MaskForRect(const LayerState& layers, int32_t source, const Layer& from, int32_t x, int32_t y,
                         int32_t width, int32_t height) {
    const ClippedRect c = ClipRect(x, y, width, height, from.width(), from.height());
    return c.empty() ? nullptr : MaskCovering(LayerMaskOf(layers, source), c.x, c.y, c.width, c.height);
}

// MergeLayerIntoRect with the layer mask already chosen.
void LayIntoRect(const LayerState& layers, const Layer& from, const Layer* mask, RGBA64* buffer, int32_t x, int32_t y,
                 int32_t width, int32_t height) {
    const ClippedRect c = ClipRect(x, y, width, height, from.width(), from.height());
    if (c.empty()) return;
    const DirtyRect area = LayingArea(from, from.blendMode, c.x, c.y, c.width, c.height);
    if (area.empty()) return;
    BlendRequest q = RequestFor(layers, from, mask, area);
    q.destination = buffer;
    q.destX = c.srcX + (area.left - c.x);
    q.destY = c.srcY + (area.top - c.y);
    q.destStride = width * 4;
    BlendLayerPixels(q);
}

}  // namespace

void MergeLayerIntoRect(const LayerState& layers, int32_t source, RGBA64* buffer, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    const Layer* from = layers.withPixels(source);
    if (!from || !buffer) return;
    LayIntoRect(layers, *from, MaskForRect(layers, source, *from, x, y, width, height), buffer, x, y, width, height);
}

void MergeRect(const LayerState& layers, RGBA64* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!buffer || width <= 0 || height <= 0) return;
    struct Laid {
        const Layer* layer;
        const Layer* mask;
    };
    std::array<Laid, kLayerSlots> laid;
    int32_t count = 0;
    for (int32_t slot = 2; slot < kLayerSlots; ++slot) {
        const Layer& layer = layers.table[size_t(slot)];
        if (layer.hasPixels() && layer.visible)
            laid[size_t(count++)] = {&layer, MaskForRect(layers, slot, layer, x, y, width, height)};
    }
    // A band of rows at a time, every layer laid on it before the next band, so that the
    // band stays in the cache while the layers come by; each pixel sees the same layers in
    // the same order as a pass over the whole rectangle. The bands are shared out among
    // the workers.
    constexpr std::size_t kBandBytes = 256 * 1024;
    const int32_t band = int32_t(std::clamp<std::size_t>(kBandBytes / (std::size_t(width) * 8), 1, 64));
    const Layer& background = layers.table[kBackgroundSlot];
    ParallelRows(height, band, [&](int32_t first, int32_t end) {
        for (int32_t top = first; top < end; top += band) {
            const int32_t rows = std::min(band, end - top);
            RGBA64* out = buffer + std::size_t(top) * std::size_t(width);
            std::fill_n(out, std::size_t(width) * std::size_t(rows), RGBA64{0, 0, 0, 0});
            if (background.visible)
                GetRGBA64Rect(background, reinterpret_cast<uint8_t*>(out), width * 8, x, y + top, width, rows);
            for (int32_t i = 0; i < count; ++i)
                LayIntoRect(layers, *laid[size_t(i)].layer, laid[size_t(i)].mask, out, x, y + top, width, rows);
        }
    });
}

void BlendImageIntoLayer(const CanvasState& canvas, const LayerState& layers, const uint8_t* image, Layer& layer,
                         int32_t mode, int32_t maskMode, int32_t opacity, bool keepAlpha) {
    if (!image || !layer.hasPixels()) return;
    const ClippedRect area = OnCanvas(canvas, layer);
    if (area.empty()) return;
    const int32_t w = area.width, h = area.height;
    // Widened one row at a time: the same result as a widened copy of the whole image.
    Plane<RGBA64>& pixels = layer.writable(0, 0, w, h);
    // Each band of rows widens into a row of its own.
    ParallelRows(h, RowsPerBandFor(int64_t(w) * 8), [&](int32_t first, int32_t end) {
        std::unique_ptr<RGBA64[]> row = AllocateBlock<RGBA64>(std::size_t(w));
        for (int32_t y = first; y < end; ++y) {
            const RGBA32* s = reinterpret_cast<const RGBA32*>(image + std::ptrdiff_t(y) * canvas.width * 4);
            for (int32_t x = 0; x < w; ++x) row[size_t(x)] = Widen(s[x]);
            BlendRequest q{};
            q.source = row.get();
            q.width = w;
            q.height = 1;
            q.sourceStride = w * 4;
            q.destination = pixels.row(y);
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
