// Exports: Fill bucket, magic wand and mask shapes.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "effects/fill/fill_effects.h"
#include "effects/fill/flood_fill.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "imaging/tone_ops.h"

using namespace calv;

extern "C" {

// Fill bucket, magic wand and mask shapes.
void CVX_IPLFloodFill(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t tolerance,
                      const char* mode) {
    Engine& e = GlobalEngine();
    // Colour channels go through ByteArg; tolerance, the seed point and mode pass through
    // unchanged.
    Guarded(e, "IPLFloodFill Excpt",
            [&] { FloodFill(EffectTargetOf(e), ByteArg(red), ByteArg(green), ByteArg(blue), x, y, tolerance, mode); });
}

void CVX_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t level, const char* mode) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLMaskWand Excpt", [&] { MaskWand(EffectTargetOf(e), x, y, tolerance, level, mode); });
}

void CVX_IPLMaskRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    Engine& e = GlobalEngine();
    // The mask shapes work on the canvas and mask directly, not through the effect target.
    Guarded(e, "IPLMaskRectangle Excpt", [&] { MaskRectangle(e.canvas, e.mask, x1, y1, x2, y2, level); });
}

void CVX_IPLMaskEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLMaskEllipse Excpt", [&] { MaskEllipse(e.canvas, e.mask, x1, y1, x2, y2, level); });
}

int32_t CVX_ColorRGBA32FromFloodMask(uint8_t* image, const uint8_t* flags, int32_t red, int32_t green, int32_t blue,
                                     int32_t alpha) {
    const CanvasState& c = GlobalEngine().canvas;
    // The image must be canvas-sized at 4 bytes per pixel and the flags at 1 byte per pixel, or 0
    // is returned.
    if (!PackedCanvasBuffer(c, image, 4).valid() || !PackedCanvasBuffer(c, flags, 1).valid()) return 0;
    // The pixel count is worked out in size_t: 50000 x 50000 is 2.5e9, which would overflow
    // int32_t.
    ColourFlaggedRGBA32(image, flags, std::size_t(c.width) * std::size_t(c.height), ByteArg(red), ByteArg(green),
                        ByteArg(blue), ByteArg(alpha));
    // On success the canvas height is the result.
    return c.height;
}

}  // extern "C"
