// The layer table, the paint layer and the view settings.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/canvas_state.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

constexpr int32_t kLayerSlots = 64;
constexpr int32_t kTraceSlot = 0;       // the reference picture shown in tracing mode
constexpr int32_t kBackgroundSlot = 1;  // opaque white when created; the base of every merge

constexpr bool IsLayerSlot(int32_t slot) { return slot >= 0 && slot < kLayerSlots; }

// Left and top inclusive, right and bottom exclusive; empty when left >= right.
struct DirtyRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
};

// Takes the rectangle [x0, x1) x [y0, y1) into r (an empty r becomes the rectangle).
inline void Unite(DirtyRect& r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 >= x1 || y0 >= y1) return;
    if (r.empty()) {
        r = {x0, y0, x1, y1};
        return;
    }
    r = {std::min(r.left, x0), std::min(r.top, y0), std::max(r.right, x1), std::max(r.bottom, y1)};
}

struct Layer {
    bool visible = false;
    bool keepAlpha = false;  // loads, direct dabs and effects leave alpha as it is
    uint16_t opacity = 0;    // 0..256 for 0..100 per cent
    int32_t blendMode = 0;
    DirtyRect dirty;  // used by the paint layer only

    bool hasPixels() const { return !pixels_.empty(); }
    int32_t width() const { return pixels_.width(); }
    int32_t height() const { return pixels_.height(); }
    int32_t stride() const { return pixels_.width() * 4; }  // row length in 16-bit units

    const Plane<RGBA64>& pixels() const { return pixels_; }

    // The painted extent: every pixel outside it is (0, 0, 0, 0), so that merges and the
    // view pass over what lies outside. Writers widen it by what they may write, through
    // writable(); only a layer cleared or made anew narrows it.
    const DirtyRect& extent() const { return extent_; }
    // Write access to the pixels for a writer that may change the width x height
    // rectangle at (x, y) (clipped to the layer) and nothing outside it.
    Plane<RGBA64>& writable(int32_t x, int32_t y, int32_t width, int32_t height) {
        const int64_t x1 = int64_t(x) + std::max(width, 0), y1 = int64_t(y) + std::max(height, 0);
        Unite(extent_, std::max(x, 0), std::max(y, 0), int32_t(std::min<int64_t>(x1, pixels_.width())),
              int32_t(std::min<int64_t>(y1, pixels_.height())));
        return pixels_;
    }
    // Write access for a writer that may change any pixel.
    Plane<RGBA64>& writableAll() { return writable(0, 0, pixels_.width(), pixels_.height()); }

    // New pixels of unknown contents; the extent takes in the whole layer.
    void allocate(int32_t width, int32_t height) {
        pixels_.allocate(width, height);
        extent_ = {0, 0, pixels_.width(), pixels_.height()};
    }
    void release() {
        pixels_.release();
        extent_ = {};
    }
    // Every pixel set to `value`; the extent is empty for (0, 0, 0, 0).
    void fill(RGBA64 value) {
        pixels_.fill(value);
        const bool clear = value.r == 0 && value.g == 0 && value.b == 0 && value.a == 0;
        extent_ = clear ? DirtyRect{} : DirtyRect{0, 0, pixels_.width(), pixels_.height()};
    }

private:
    Plane<RGBA64> pixels_;  // empty = the slot holds no layer
    DirtyRect extent_;
};

struct LayerState {
    std::array<Layer, kLayerSlots> table;
    int32_t currentLayer = 0;
    Layer* currentRecord = nullptr;  // null until a layer is selected
    int32_t topLayer = 1;            // highest slot 1..63 with pixels, as of the last options change
    Layer paint;                     // the stroke in progress, canvas-sized
    uint16_t alphaLayerOpacity = 65535;

    Layer& trace() { return table[kTraceSlot]; }
    // The current layer when one is selected and holds pixels, else null.
    Layer* currentWithPixels() { return currentRecord && currentRecord->hasPixels() ? currentRecord : nullptr; }
    // Slot `slot` when it is a valid slot holding pixels, else null.
    Layer* withPixels(int32_t slot) {
        return IsLayerSlot(slot) && table[size_t(slot)].hasPixels() ? &table[size_t(slot)] : nullptr;
    }
    const Layer* withPixels(int32_t slot) const {
        return IsLayerSlot(slot) && table[size_t(slot)].hasPixels() ? &table[size_t(slot)] : nullptr;
    }
    const Layer* currentWithPixels() const {
        return currentRecord && currentRecord->hasPixels() ? currentRecord : nullptr;
    }
};

struct ViewState {
    int32_t scale = 1;
    float zoom = 1.0f;
    int32_t offsetX = 0, offsetY = 0;
    int32_t width = 0, height = 0;
    bool tracingMode = false;
};

// The part of a layer that lies on the canvas: what whole-layer operations cover.
inline ClippedRect OnCanvas(const CanvasState& canvas, const Layer& layer) {
    return ClipRect(0, 0, canvas.width, canvas.height, layer.width(), layer.height());
}

}  // namespace calv
