/*
 * Moves pixels between layers and host buffers, picks single colours and measures painted extents.
 * Most functions clip a layer to its on-canvas part with OnCanvas and walk rows from the layer's
 * top-left corner. The larger copies split those rows over the worker pool with ParallelRows, and
 * each band handles rows [first, end) on its own. Writes into a layer go through Layer::writable
 * for the rectangle being replaced. Host buffers step by byte strides, and layer rows step by the
 * layer's own width.
 */
#include "layers/canvas_io.h"

#include <algorithm>
#include <cstring>

#include "core/convert.h"
#include "core/deflate.h"
#include "core/worker_pool.h"

namespace calv {
namespace {

// The part `c` of the layer that lies on the canvas (from its top-left corner) as a view of
// its 16-bit channels.
RGBA64Picture LayerChannels(const Layer& layer, const ClippedRect& c) {
    // The row step is the full layer width in bytes, not the clipped width, so each row's
    // off-canvas tail is skipped. For example, a 300-wide layer on a 200-wide canvas gives a
    // 200-pixel view whose rows are 2400 bytes apart.
    return {reinterpret_cast<const uint16_t*>(layer.pixels().data()), c.width, c.height, 4,
            std::ptrdiff_t(layer.width()) * std::ptrdiff_t(sizeof(RGBA64))};
}

}  // namespace

PlaneView ViewOf(const Plane<RGBA64>& plane) { return PlaneView(plane); }

// An empty view comes back when the slot has no pixels, and the pick functions turn that into 0.
PlaneView LayerPlaneOf(LayerState& layers, int32_t slot) {
    const Layer* layer = layers.withPixels(slot);
    return layer ? ViewOf(layer->pixels()) : PlaneView{};
}
PlaneView SurfacePlane(LayerState& layers) {
    const Layer* layer = layers.currentWithPixels();
    return layer ? ViewOf(layer->pixels()) : PlaneView{};
}
PlaneView HostPlane(const CanvasState& canvas, const uint16_t* plane) {
    return {reinterpret_cast<const RGBA64*>(plane), canvas.width, canvas.height};
}

// The usable area is the overlap of the canvas and the plane, and coordinates are clamped into it.
// For example, (-3, 500) on a 400 x 300 overlap reads pixel (0, 299). An empty view or an empty
// overlap gives 0.
uint32_t PickRGBA(const CanvasState& canvas, PlaneView plane, int32_t x, int32_t y) {
    const int32_t w = std::min(canvas.width, plane.width), h = std::min(canvas.height, plane.height);
    if (!plane.pixels || w <= 0 || h <= 0) return 0;
    x = std::clamp(x, 0, w - 1);
    y = std::clamp(y, 0, h - 1);
    return PackRgba(plane.at(x, y));
}

// Unlike PickRGBA this does not clamp. The empty-view test runs first, so a view without pixels
// gives 0 even for coordinates off the overlap.
uint32_t PickColour(const CanvasState& canvas, PlaneView plane, int32_t x, int32_t y) {
    if (!plane.pixels) return 0;
    const int32_t w = std::min(canvas.width, plane.width), h = std::min(canvas.height, plane.height);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0xFFFFFF;
    return PackArgb(plane.at(x, y));
}

// Coordinates count from the layer's top-left corner and are bounded by its on-canvas part. The
// channel index is masked to two bits, so 5 reads G and -1 reads A.
int32_t PickChannel(const CanvasState& canvas, LayerState& layers, int32_t x, int32_t y, int channel) {
    const Layer* layer = layers.currentWithPixels();
    if (!layer) return 0;
    const ClippedRect area = OnCanvas(canvas, *layer);
    if (x < 0 || y < 0 || x >= area.width || y >= area.height) return 0;
    const RGBA64 p = layer->pixels().at(x, y);
    const uint16_t channels[4] = {p.r, p.g, p.b, p.a};
    return channels[channel & 3];
}

bool GetRGB24(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride) {
    if (!layer.hasPixels() || !dst) return false;
    const ClippedRect c = OnCanvas(canvas, layer);
    RGBA64ToRGB24(LayerChannels(layer, c), BytePicture(dst, c.width, c.height, 3, dstStride));
    return true;
}

// All three bytes of each output pixel get the alpha narrowed to 8 bits, which gives a grey
// picture of coverage.
bool GetRGB24FromAlpha(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride) {
    if (!layer.hasPixels() || !dst) return false;
    const ClippedRect c = OnCanvas(canvas, layer);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) {
            const RGBA64* s = layer.pixels().row(y);
            uint8_t* d = dst + std::ptrdiff_t(y) * dstStride;
            for (int32_t x = 0; x < c.width; ++x, d += 3) d[0] = d[1] = d[2] = Narrow16(s[x].a);
        }
    });
    return true;
}

bool GetRGBA32(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride) {
    if (!layer.hasPixels() || !dst) return false;
    const ClippedRect c = OnCanvas(canvas, layer);
    RGBA64ToRGBA32(LayerChannels(layer, c), BytePicture(dst, c.width, c.height, 4, dstStride));
    return true;
}

// ClipRect gives the overlap of the request with the layer. Layer row c.y + j from column c.x is
// copied to dst at (c.srcX, c.srcY + j), 8 bytes per pixel. dst's origin therefore stays at the
// requested (x, y), and clipped-away parts are never written.
void GetRGBA64Rect(const Layer& layer, uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t width,
                   int32_t height) {
    if (!layer.hasPixels() || !dst) return;
    const ClippedRect c = ClipRect(x, y, width, height, layer.width(), layer.height());
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t j = first; j < end; ++j)
            std::memcpy(dst + std::ptrdiff_t(c.srcY + j) * dstStride + std::ptrdiff_t(c.srcX) * 8,
                        layer.pixels().row(c.y + j) + c.x, std::size_t(c.width) * 8);
    });
}

// Source rows are copied verbatim, 8 bytes per pixel. The plane written is the one writable
// returns for the on-canvas rectangle.
void SetRGBA64(const CanvasState& canvas, Layer& layer, const uint8_t* src, int32_t srcStride) {
    if (!layer.hasPixels() || !src) return;
    const ClippedRect c = OnCanvas(canvas, layer);
    Plane<RGBA64>& pixels = layer.writable(0, 0, c.width, c.height);
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y)
            std::memcpy(pixels.row(y), src + std::ptrdiff_t(y) * srcStride, std::size_t(c.width) * 8);
    });
}

void GetLayerData(const CanvasState& canvas, const Layer& layer, uint8_t* dst) {
    GetRGBA64Rect(layer, dst, canvas.width * 8, 0, 0, canvas.width, canvas.height);
}

void SetLayerData(const CanvasState& canvas, Layer& layer, const uint8_t* src) {
    SetRGBA64(canvas, layer, src, canvas.width * 8);
}

// Copying a layer onto itself is refused. Only the overlap of both on-canvas parts is copied, so
// 200 x 100 and 150 x 120 give 150 x 100.
void CopyLayerData(const CanvasState& canvas, const Layer& from, Layer& to) {
    if (!from.hasPixels() || !to.hasPixels() || &from == &to) return;
    const ClippedRect a = OnCanvas(canvas, from), b = OnCanvas(canvas, to);
    const int32_t w = std::min(a.width, b.width), h = std::min(a.height, b.height);
    Plane<RGBA64>& pixels = to.writable(0, 0, w, h);
    ParallelRows(h, RowsPerBandFor(int64_t(w) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) std::memcpy(pixels.row(y), from.pixels().row(y), std::size_t(w) * 8);
    });
}

// The layer is narrowed into a temporary packed RGBA32 block, and pixelCount * 4 bytes of it are
// deflated into dst at `level`. DeflateBuffer's result becomes the returned length.
int32_t GetRGBA32Compressed(const Layer& layer, uint8_t* dst, int32_t dstCapacity, int32_t level) {
    if (!layer.hasPixels() || !dst || dstCapacity <= 0) return 0;
    // The whole layer, so that the loader restores it at its own size.
    std::unique_ptr<RGBA32[]> buffer = AllocateBlock<RGBA32>(layer.pixels().pixelCount());
    RGBA64ToRGBA32(RGBA64Picture::packed(reinterpret_cast<const uint16_t*>(layer.pixels().data()), layer.width(),
                                         layer.height(), 4),
                   BytePicture::packed(reinterpret_cast<uint8_t*>(buffer.get()), layer.width(), layer.height(), 4));
    return int32_t(DeflateBuffer(reinterpret_cast<const uint8_t*>(buffer.get()), layer.pixels().pixelCount() * 4, dst,
                                 std::size_t(dstCapacity), level));
}

// The stride is in bytes, and HostRows turns it into row pointers.
void ClearRGBA64Buffer(const CanvasState& canvas, uint8_t* buffer, int32_t stride, RGBA64 value) {
    if (!buffer) return;
    const HostRows<RGBA64> rows{buffer, stride};
    ParallelRows(canvas.height, RowsPerBandFor(int64_t(canvas.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t y = first; y < end; ++y) std::fill_n(rows.row(y), canvas.width, value);
    });
}

// Unlike the RGBA64 fill, this uses the picture's own width and height and runs on the calling
// thread.
void ClearRGBA32Buffer(BytePicture buffer, RGBA32 value) {
    if (buffer.empty() || buffer.channels != 4) return;
    for (int32_t y = 0; y < buffer.height; ++y)
        std::fill_n(reinterpret_cast<RGBA32*>(buffer.row(y)), buffer.width, value);
}

// The start values form an inverted box, so any painted pixel pulls left and top down and pushes
// right and bottom up. Each scanned row records its first and last pixel with nonzero alpha. For
// example, a lone pixel at (5, 7) yields left = right = 5 and top = bottom = 7.
Extents FindDataExtents(const CanvasState& canvas, const Layer& layer) {
    Extents e{canvas.width, canvas.height, 0, 0};
    // Pixels outside the painted extent are transparent: only the extent is looked at.
    const ClippedRect c = OnCanvas(canvas, layer);
    const DirtyRect& painted = layer.extent();
    const int32_t x0 = painted.left, x1 = std::min(painted.right, c.width);
    for (int32_t y = painted.top; y < std::min(painted.bottom, c.height); ++y) {
        const RGBA64* row = layer.pixels().row(y);
        int32_t first = -1, last = -1;
        for (int32_t x = x0; x < x1; ++x) {
            if (row[x].a == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        if (first < 0) continue;
        e.left = std::min(e.left, first);
        e.right = std::max(e.right, last);
        e.top = std::min(e.top, y);
        e.bottom = std::max(e.bottom, y);
    }
    return e;
}

}  // namespace calv
