// Exports: Reading and writing pixels (no mask); 8-bit results are high bytes.
#include "api/calvcore.h"
#include "core/convert.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "history/history.h"
#include "layers/canvas_io.h"
#include "layers/layer_table.h"
#include "layers/masked_load.h"

using namespace calv;

namespace {

// The byte-pointer casts feed the routines that step rows by byte strides.
const uint8_t* AsBytes(const void* p) { return static_cast<const uint8_t*>(p); }

uint8_t* AsBytes(void* p) { return static_cast<uint8_t*>(p); }

// A canvas-sized RGBA64 plane the host hands over.
PlaneView HostPlane(const uint16_t* plane) { return HostPlane(GlobalEngine().canvas, plane); }

// A view of a layer slot's pixels, taken from the layer table.
PlaneView LayerPlaneOf(int32_t slot) { return LayerPlaneOf(GlobalEngine().layers, slot); }

PlaneView SurfacePlane() { return SurfacePlane(GlobalEngine().layers); }

// The history's underLayer seen as a plane.
PlaneView UnderLayerPlane() { return ViewOf(GlobalEngine().history.underLayer); }

// Both pickers take the canvas state along with the plane.
uint32_t PickRgba(PlaneView plane, int32_t x, int32_t y) { return PickRGBA(GlobalEngine().canvas, plane, x, y); }

uint32_t PickColour(PlaneView plane, int32_t x, int32_t y) { return PickColour(GlobalEngine().canvas, plane, x, y); }

// Layer n as canvas-sized RGBA32; the canvas height, 0 without pixels.
int32_t GetRgbA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
    Engine& e = GlobalEngine();
    // The layer is looked up before the buffer check, but the buffer is checked first when
    // deciding the result.
    const Layer* l = e.layers.withPixels(layer);
    if (!CanvasBuffer(e.canvas, dst, dstStride, 4).valid()) return 0;
    // Returns the canvas height only when the layer has pixels and GetRGBA32 succeeds, so a 1920
    // by 1080 canvas gives 1080. Otherwise it returns 0.
    return l && GetRGBA32(e.canvas, *l, dst, dstStride) ? e.canvas.height : 0;
}

// A rectangle of layer n into an RGBA64 host buffer.
void GetRgbA64LayerRect(uint16_t* dst, int32_t dstStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                        int32_t height) {
    // dst is checked for width by height RGBA64 pixels with its stride. A slot without pixels
    // leaves dst untouched.
    if (!HostRgbA64(dst, dstStride, width, height).valid()) return;
    if (const Layer* l = GlobalEngine().layers.withPixels(layer))
        GetRGBA64Rect(*l, AsBytes(dst), dstStride, x, y, width, height);
}

}  // namespace

extern "C" {

// A host plane the engine cannot use is no plane.
uint32_t CVX_GetRGBAAt(int32_t x, int32_t y, const uint16_t* plane) {
    // The check is for a packed canvas-sized plane of 8 bytes a pixel in 2-byte units. A 100 by 50
    // canvas means 5000 pixels, or 40,000 bytes.
    if (!PackedCanvasBuffer(GlobalEngine().canvas, plane, 8, 2).valid()) plane = nullptr;
    return PickRgba(HostPlane(plane), x, y);
}

// Uses the same plane check as CVX_GetRGBAAt, but returns PickColour's packing.
uint32_t CVX_GetColorAt(int32_t x, int32_t y, const uint16_t* plane) {
    if (!PackedCanvasBuffer(GlobalEngine().canvas, plane, 8, 2).valid()) plane = nullptr;
    return PickColour(HostPlane(plane), x, y);
}

// The layer table's surface plane, with no host buffer involved.
uint32_t CVX_GetRGBAAtSurface(int32_t x, int32_t y) { return PickRgba(SurfacePlane(), x, y); }

uint32_t CVX_GetColorAtSurface(int32_t x, int32_t y) { return PickColour(SurfacePlane(), x, y); }

uint32_t CVX_GetRGBAAtUnderLayer(int32_t x, int32_t y) { return PickRgba(UnderLayerPlane(), x, y); }

uint32_t CVX_GetColorAtUnderLayer(int32_t x, int32_t y) { return PickColour(UnderLayerPlane(), x, y); }

// The layer slot passes to LayerPlaneOf unchanged.
uint32_t CVX_GetRGBAAtLayer(int32_t x, int32_t y, int32_t layer) { return PickRgba(LayerPlaneOf(layer), x, y); }

uint32_t CVX_GetColorAtLayer(int32_t x, int32_t y, int32_t layer) { return PickColour(LayerPlaneOf(layer), x, y); }

// The trace image is read from kTraceSlot through the same layer-plane path.
uint32_t CVX_GetRGBAAtTrace(int32_t x, int32_t y) { return PickRgba(LayerPlaneOf(kTraceSlot), x, y); }

uint32_t CVX_GetColorAtTrace(int32_t x, int32_t y) { return PickColour(LayerPlaneOf(kTraceSlot), x, y); }

uint32_t CVX_GetColorAtHistory(int32_t x, int32_t y) {
    // Returns 0 when the history has no undo step. Otherwise it picks from the under-layer plane.
    return CanUndoStep(GlobalEngine().history) ? PickColour(UnderLayerPlane(), x, y) : 0;
}

int32_t CVX_GetRed64(int32_t x, int32_t y) {
    // The last argument selects the channel: 0 red, 1 green, 2 blue, 3 alpha, as the four exports
    // show.
    return PickChannel(GlobalEngine().canvas, GlobalEngine().layers, x, y, 0);
}

int32_t CVX_GetGreen64(int32_t x, int32_t y) {
    return PickChannel(GlobalEngine().canvas, GlobalEngine().layers, x, y, 1);
}

int32_t CVX_GetBlue64(int32_t x, int32_t y) {
    return PickChannel(GlobalEngine().canvas, GlobalEngine().layers, x, y, 2);
}

int32_t CVX_GetAlpha64(int32_t x, int32_t y) {
    return PickChannel(GlobalEngine().canvas, GlobalEngine().layers, x, y, 3);
}

// The buffer must cover the canvas at 3 bytes a pixel. Unlike CVX_GetRGB24Layer, this export
// returns nothing.
void CVX_GetRGB24(uint8_t* dst, int32_t dstStride) {
    Engine& e = GlobalEngine();
    if (!CanvasBuffer(e.canvas, dst, dstStride, 3).valid()) return;
    if (const Layer* layer = e.layers.currentWithPixels()) GetRGB24(e.canvas, *layer, dst, dstStride);
}

int32_t CVX_GetRGB24Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
    Engine& e = GlobalEngine();
    // The layer is looked up first, but a bad buffer returns 0 either way.
    const Layer* l = e.layers.withPixels(layer);
    if (!CanvasBuffer(e.canvas, dst, dstStride, 3).valid()) return 0;
    // Returns the canvas height on success, and 0 without pixels or when GetRGB24 fails.
    return l && GetRGB24(e.canvas, *l, dst, dstStride) ? e.canvas.height : 0;
}

void CVX_GetRGB24FromAlpha(uint8_t* dst, int32_t dstStride) {
    Engine& e = GlobalEngine();
    if (!CanvasBuffer(e.canvas, dst, dstStride, 3).valid()) return;
    // The current layer's alpha is written as RGB24 into a canvas-sized buffer.
    if (const Layer* layer = e.layers.currentWithPixels()) GetRGB24FromAlpha(e.canvas, *layer, dst, dstStride);
}

int32_t CVX_GetRGBA32Layer(uint8_t* dst, int32_t dstStride, int32_t layer) {
    return GetRgbA32Layer(dst, dstStride, layer);
}

int32_t CVX_GetRGBA32(uint8_t* dst, int32_t dstStride) {
    Engine& e = GlobalEngine();
    // Returns 0 when there is no current record. Otherwise it reads the current slot through the
    // helper.
    return e.layers.currentRecord ? GetRgbA32Layer(dst, dstStride, e.layers.currentLayer) : 0;
}

void CVX_GetRGBA64LayerRect(uint16_t* dst, int32_t dstStride, int32_t layer, int32_t x, int32_t y, int32_t width,
                            int32_t height) {
    GetRgbA64LayerRect(dst, dstStride, layer, x, y, width, height);
}

void CVX_GetRGBA64Layer(uint16_t* dst, int32_t dstStride, int32_t layer) {
    const CanvasState& c = GlobalEngine().canvas;
    // Reads the whole canvas rectangle from the corner.
    GetRgbA64LayerRect(dst, dstStride, layer, 0, 0, c.width, c.height);
}

int32_t CVX_SetRGBA64Layer(const uint16_t* src, int32_t srcStride, int32_t layer) {
    Engine& e = GlobalEngine();
    Layer* l = e.layers.withPixels(layer);
    // Both the slot's pixels and a canvas-sized RGBA64 buffer with srcStride are required.
    if (!l || !CanvasBuffer(e.canvas, src, srcStride, 8, 2).valid()) return 0;
    SetRGBA64(e.canvas, *l, AsBytes(src), srcStride);
    // The height is returned once SetRGBA64 has been called, whatever that call did.
    return e.canvas.height;
}

void CVX_GetLayerData(void* dst, int32_t layer) {
    Engine& e = GlobalEngine();
    // The layer data buffer must be packed and canvas-sized at 8 bytes a pixel in 2-byte units.
    if (!PackedCanvasBuffer(e.canvas, dst, 8, 2).valid()) return;
    if (const Layer* l = e.layers.withPixels(layer)) GetLayerData(e.canvas, *l, AsBytes(dst));
}

// Uses the same packed canvas-sized rule as CVX_GetLayerData, with the copy running into the
// layer.
void CVX_SetLayerData(const void* src, int32_t layer) {
    Engine& e = GlobalEngine();
    if (!PackedCanvasBuffer(e.canvas, src, 8, 2).valid()) return;
    if (Layer* l = e.layers.withPixels(layer)) SetLayerData(e.canvas, *l, AsBytes(src));
}

void CVX_CopyLayerData(int32_t from, int32_t to) {
    Engine& e = GlobalEngine();
    const Layer* a = e.layers.withPixels(from);
    Layer* b = e.layers.withPixels(to);
    // Both slots must have pixels. Equal slot numbers pass both checks and hand the same layer to
    // CopyLayerData twice.
    if (a && b) CopyLayerData(e.canvas, *a, *b);
}

// The unnamed second parameter is ignored. A null dst or a slot without pixels returns 0 without
// an error. A capacity below 1 records the error and returns 0. Otherwise the result is
// GetRGBA32Compressed's own, with level passed through.
int32_t CVX_GetRGBA32LayerCompressed(uint8_t* dst, int32_t, int32_t dstCapacity, int32_t layer, int32_t level) {
    Engine& e = GlobalEngine();
    const Layer* l = e.layers.withPixels(layer);
    if (!l || !dst) return 0;
    if (dstCapacity < 1) {
        SetLastError(e.process, "GetRGBA32Layer Excpt");
        return 0;
    }
    return Guarded(e, "GetRGBA32Layer Excpt", 0, [&] { return GetRGBA32Compressed(*l, dst, dstCapacity, level); });
}

void CVX_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t srcRowPixels, int32_t, uint8_t* dst) {
    // The rectangle must lie within rows of srcRowPixels. The source pointer is checked for just
    // one pixel, and the destination must be packed width by height at 4 bytes. The unnamed
    // seventh parameter is ignored.
    if (!RectInRows(x, y, width, height, srcRowPixels) || !PackedBuffer(src, 1, 1, 8, 2).valid() ||
        !PackedBuffer(dst, width, height, 4).valid())
        return;
    // The start is counted in 16-bit units, 4 per pixel. For x=3, y=2 and 100 pixels a row, it is
    // (200+3)*4 = 812 units in.
    const uint16_t* first = src + (std::ptrdiff_t(y) * srcRowPixels + x) * 4;
    // The row step is given in bytes, srcRowPixels*8, so 100 pixels a row step 800 bytes.
    RGBA64ToRGBA32(RGBA64Picture(first, width, height, 4, std::ptrdiff_t(srcRowPixels) * 8),
                   BytePicture::packed(dst, width, height, 4));
}

void CVX_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t srcRowPixels, int32_t, uint8_t* dst) {
    if (!RectInRows(x, y, width, height, srcRowPixels) || !PackedBuffer(src, 1, 1, 8, 2).valid() ||
        !PackedBuffer(dst, width, height, 3).valid())
        return;
    // Uses the same start offset as the RGBA32 version. The output here is packed at 3 bytes a
    // pixel.
    const uint16_t* first = src + (std::ptrdiff_t(y) * srcRowPixels + x) * 4;
    RGBA64ToRGB24(RGBA64Picture(first, width, height, 4, std::ptrdiff_t(srcRowPixels) * 8),
                  BytePicture::packed(dst, width, height, 3));
}

void CVX_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStride, int32_t,
                                int32_t, int32_t width, int32_t height) {
    // The two unnamed parameters are ignored. Each buffer is checked for width by height pixels
    // with its own stride.
    const HostBuffer out = HostRgB24(dst, dstStride, width, height), in = HostRgbA64(src, srcStride, width, height);
    if (!out.valid() || !in.valid()) return;
    RGBA64ToRGB24(RGBA64Picture(in), BytePicture::writable(out));
}

void CVX_GetRGB24FromRGBA64(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStride) {
    const CanvasState& c = GlobalEngine().canvas;
    // Both buffers are canvas-sized, each with its own stride.
    const HostBuffer out = CanvasBuffer(c, dst, dstStride, 3), in = CanvasBuffer(c, src, srcStride, 8, 2);
    if (!out.valid() || !in.valid()) return;
    RGBA64ToRGB24(RGBA64Picture(in), BytePicture::writable(out));
}

void CVX_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dstStride, const uint16_t* src, int32_t srcStride, int32_t,
                                 int32_t, int32_t width, int32_t height) {
    const HostBuffer out = HostRgbA32(dst, dstStride, width, height), in = HostRgbA64(src, srcStride, width, height);
    if (!out.valid() || !in.valid()) return;
    RGBA64ToRGBA32(RGBA64Picture(in), BytePicture::writable(out));
}

// Width and height come before the source here, but the flow matches the rectangle version.
void CVX_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dstStride, int32_t width, int32_t height, const uint16_t* src,
                             int32_t srcStride) {
    const HostBuffer out = HostRgbA32(dst, dstStride, width, height), in = HostRgbA64(src, srcStride, width, height);
    if (!out.valid() || !in.valid()) return;
    RGBA64ToRGBA32(RGBA64Picture(in), BytePicture::writable(out));
}

void CVX_RGBToRGBA(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!PackedBuffer(dst, width, height, 4).valid() || !PackedBuffer(src, width, height, 3).valid()) return;
    // The pixel count is taken in 64 bits, so 50000 by 50000 gives 2.5e9 pixels without
    // overflowing int32.
    RGB24IntoRGBA32(src, dst, int64_t(width) * height);
}

void CVX_RGBAToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!PackedBuffer(dst, width, height, 3).valid() || !PackedBuffer(src, width, height, 4).valid()) return;
    // Both buffers are packed, and the same 64-bit count is used.
    RGBA32ToRGB24(src, dst, int64_t(width) * height);
}

void CVX_RGBAlphaToRGB(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!PackedBuffer(dst, width, height, 3).valid() || !PackedBuffer(src, width, height, 4).valid()) return;
    // The alpha of each RGBA32 pixel becomes the grey RGB24 output.
    RGBA32AlphaToGrey24(src, dst, int64_t(width) * height);
}

void CVX_RGBToRGBAlpha(uint8_t* dst, int32_t width, int32_t height, const uint8_t* src) {
    if (!PackedBuffer(dst, width, height, 4).valid() || !PackedBuffer(src, width, height, 3).valid()) return;
    // The grey of each RGB24 pixel goes into the alpha of the RGBA32 output.
    RGB24GreyIntoAlpha32(src, dst, int64_t(width) * height);
}

void CVX_SetPixelRGB24(uint8_t* buffer, int32_t stride, int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    const CanvasState& c = GlobalEngine().canvas;
    // Coordinates outside the canvas, or a buffer that fails the canvas check, write nothing.
    if (!CanvasBuffer(c, buffer, stride, 3).valid() || x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    // The offset is y*stride + x*3. For x=4, y=2 and stride 960, that is 1932.
    uint8_t* p = buffer + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 3;
    // Each value is first cut to 16 bits, so 65536 becomes 0 before Narrow16.
    p[0] = Narrow16(uint16_t(r));
    p[1] = Narrow16(uint16_t(g));
    p[2] = Narrow16(uint16_t(b));
}

void CVX_Clear(int32_t r, int32_t g, int32_t b, int32_t a) {
    Engine& e = GlobalEngine();
    // Each channel passes through ByteArg. Without a current layer that has pixels, nothing is
    // cleared.
    if (Layer* layer = e.layers.currentWithPixels())
        ClearLayer(e.canvas, *layer, ByteArg(r), ByteArg(g), ByteArg(b), ByteArg(a));
}

void CVX_ClearRGBA64(uint16_t* buffer, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
    if (!CanvasBuffer(GlobalEngine().canvas, buffer, stride, 8, 2).valid()) return;
    // The channels are cut to uint16, so values past 65535 wrap.
    ClearRGBA64Buffer(GlobalEngine().canvas, AsBytes(buffer), stride,
                      {uint16_t(r), uint16_t(g), uint16_t(b), uint16_t(a)});
}

void CVX_ClearRGBA32(uint8_t* buffer, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
    const CanvasState& c = GlobalEngine().canvas;
    const HostBuffer host = CanvasBuffer(c, buffer, stride, 4);
    if (!host.valid()) return;
    // This buffer has a row stride and is canvas-sized, while CVX_ClearRGBA32Buf takes a packed
    // buffer of any width and height.
    ClearRGBA32Buffer(BytePicture::writable(host), {ByteArg(r), ByteArg(g), ByteArg(b), ByteArg(a)});
}

void CVX_ClearRGBA32Buf(uint8_t* buffer, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b, int32_t a) {
    const HostBuffer host = PackedBuffer(buffer, width, height, 4);
    if (!host.valid()) return;
    ClearRGBA32Buffer(BytePicture::writable(host), {ByteArg(r), ByteArg(g), ByteArg(b), ByteArg(a)});
}

void CVX_FindDataExtentsLayer(int32_t layer, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    Engine& e = GlobalEngine();
    const Layer* l = e.layers.withPixels(layer);
    // Needs all four output pointers and a slot with pixels. Otherwise the outputs are left
    // untouched.
    if (!l || !left || !top || !right || !bottom) return;
    const Extents x = FindDataExtents(e.canvas, *l);
    *left = x.left;
    *top = x.top;
    *right = x.right;
    *bottom = x.bottom;
}

}  // extern "C"
