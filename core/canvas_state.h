// The canvas every subsystem addresses: its size, the host window it belongs to, and the
// row lengths of canvas-sized and brush-sized planes.
#pragma once
#include <cstdint>

namespace calv {

constexpr int32_t kMaxCanvasSide = 10000;

struct CanvasState {
    void* hostWindow = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;  // row length of canvas-sized RGBA64 planes, 16-bit units
    int32_t maxBrushSize = 0;
    int32_t brushStride = 0;  // row length of the blend buffer, 16-bit units
};

}  // namespace calv
