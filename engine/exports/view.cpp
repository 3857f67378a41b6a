// Exports: The view.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "layers/layer_table.h"
#include "layers/renderer.h"

using namespace calv;

extern "C" {

void CVX_Render(uint8_t* buffer, int32_t bufferStride, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The renderer checks the stride against the columns it writes.
    if (!ValidRect(width, height) || !HostRgB24(buffer, bufferStride, 1, 1).valid()) return;
    Engine& e = GlobalEngine();
    Render(e.canvas, e.layers, e.view, e.mask, buffer, bufferStride, x, y, width, height);
}

void CVX_SetScale(int32_t scale, float zoom) {
    // A magnification or reduction past the largest canvas shows nothing more; refused, so
    // that the renderer's coordinates stay in range.
    constexpr float kLargest = float(kMaxCanvasSide);
    if (scale > kMaxCanvasSide || !std::isfinite(zoom) || zoom > kLargest || (zoom > 0 && zoom < 1 / kLargest)) return;
    ViewState& v = GlobalEngine().view;
    v.scale = scale;
    v.zoom = zoom;
}

void CVX_SetViewSize(int32_t width, int32_t height) {
    ViewState& v = GlobalEngine().view;
    v.width = width;
    v.height = height;
}

void CVX_SetOffset(int32_t x, int32_t y) {
    ViewState& v = GlobalEngine().view;
    v.offsetX = x;
    v.offsetY = y;
}

void CVX_SetTracingMode(int32_t flag) { GlobalEngine().view.tracingMode = FlagSet(flag); }

void CVX_SetGrid(int32_t) {}

void CVX_SetGridSpacing(int32_t) {}

}  // extern "C"
