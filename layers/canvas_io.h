// Reading layers back, writing them whole, picking colours and finding a layer's extents.
// Whole-layer operations cover the part of the layer that lies on the canvas; host
// buffers are canvas-sized with byte strides.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "layers/layer_state.h"

namespace calv {

// A read-only RGBA64 plane as the pick functions and the blend buffer see it: a layer, the
// under-layer or a host plane, rows packed.
using PlaneView = PixelView<const RGBA64>;
PlaneView ViewOf(const Plane<RGBA64>& plane);
// The planes hosts name: layer `slot`, the current layer (the surface) and a canvas-sized
// plane of the host's. Views of layers without pixels are empty.
PlaneView LayerPlaneOf(LayerState& layers, int32_t slot);
PlaneView SurfacePlane(LayerState& layers);
PlaneView HostPlane(const CanvasState& canvas, const uint16_t* plane);

// R, G, B, A word at (x, y) clamped onto the plane; 0 without pixels.
uint32_t PickRGBA(const CanvasState& canvas, PlaneView plane, int32_t x, int32_t y);
// A, R, G, B word at (x, y); 0xFFFFFF outside the canvas or the plane; 0 without pixels.
uint32_t PickColour(const CanvasState& canvas, PlaneView plane, int32_t x, int32_t y);
// One 16-bit channel (0 R .. 3 A) of the current layer, 0 outside the canvas.
int32_t PickChannel(const CanvasState& canvas, LayerState& layers, int32_t x, int32_t y, int channel);

// Layer pixels to host RGB24 / RGBA32 / grey-from-alpha; false when the layer has none.
bool GetRGB24(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride);
bool GetRGB24FromAlpha(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride);
bool GetRGBA32(const CanvasState& canvas, const Layer& layer, uint8_t* dst, int32_t dstStride);
// The width x height rectangle at (x, y) of a layer into an RGBA64 host buffer holding
// that rectangle; the part outside the layer is left untouched.
void GetRGBA64Rect(const Layer& layer, uint8_t* dst, int32_t dstStride, int32_t x, int32_t y, int32_t width,
                   int32_t height);
void SetRGBA64(const CanvasState& canvas, Layer& layer, const uint8_t* src, int32_t srcStride);
// Raw copies of canvas-sized RGBA64 blocks (rows canvasWidth pixels apart).
void GetLayerData(const CanvasState& canvas, const Layer& layer, uint8_t* dst);
void SetLayerData(const CanvasState& canvas, Layer& layer, const uint8_t* src);
void CopyLayerData(const CanvasState& canvas, const Layer& from, Layer& to);

// The layer as RGBA32, deflated into dst; returns the stream's length, 0 on failure.
int32_t GetRGBA32Compressed(const Layer& layer, uint8_t* dst, int32_t dstCapacity, int32_t level);

// Fills of host buffers: a canvas-sized RGBA64 one, and an RGBA32 picture (a view of four
// channels; other views are left alone).
void ClearRGBA64Buffer(const CanvasState& canvas, uint8_t* buffer, int32_t stride, RGBA64 value);
void ClearRGBA32Buffer(BytePicture buffer, RGBA32 value);

// Inclusive bounding box of the pixels with alpha above 0; left > right when none.
Extents FindDataExtents(const CanvasState& canvas, const Layer& layer);

}  // namespace calv
