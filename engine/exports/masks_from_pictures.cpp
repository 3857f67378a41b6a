// Exports: Masks from pictures; alpha weighting (pictures canvas-sized, no stride).
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "mask/adjust.h"
#include "mask/range_masks.h"

using namespace calv;

namespace {

// The mask into the alpha of a canvas-sized RGBA32 picture.
void ApplyMaskToAlpha(uint8_t* buffer) {
    // Reads the canvas size from the same engine whose mask is applied.
    const CanvasState& c = GlobalEngine().canvas;
    if (!CanvasPicture(buffer)) return;
    // Covers the whole canvas: the stride is width*4 and the rectangle corners are inclusive. A
    // 640 by 480 canvas gives a stride of 2560 and corners (0,0) and (639,479).
    ApplyMaskToAlphaRect(GlobalMaskState(), buffer, c.width * 4, 0, 0, c.width - 1, c.height - 1);
}

}  // namespace

extern "C" {

// The picture is checked only as a packed width by height RGBA32 buffer, and is then weighted in
// place by the mask and texture.
void CVX_AdjustRGBA32ByMaskAndTexture(uint8_t* picture, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    AdjustRGBA32ByMaskAndTexture(GlobalEngine().canvas, GlobalMaskState(), BytePicture::writable(host));
}

// The buffer holds just width by height packed pixels, and x and y pass to the rectangle routine
// beside it.
void CVX_AdjustRGBA32RectByMaskAndTexture(uint8_t* picture, int32_t x, int32_t y, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    AdjustRGBA32RectByMaskAndTexture(GlobalEngine().canvas, GlobalMaskState(), BytePicture::writable(host), x, y);
}

// Acts only when enable is non-zero and the picture passes CanvasPicture. The whole canvas-sized
// picture is then unpremultiplied in place.
void CVX_AdjustRGBA32ForAlphaComp(int32_t enable, uint8_t* picture) {
    if (enable != 0 && CanvasPicture(picture)) UnpremultiplyAllRGBA32(GlobalEngine().canvas, picture);
}

// The 16-bit buffers are checked as 8 bytes a pixel in 2-byte units. PreFilter premultiplies in
// place, and PostFilter unpremultiplies in place.
void CVX_AdjustRGBA64PreFilter(uint16_t* picture, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 8, 2);
    if (!host.valid()) return;
    PremultiplyRGBA64(ChannelView<uint16_t>::writable(host));
}

void CVX_AdjustRGBA64PostFilter(uint16_t* picture, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 8, 2);
    if (!host.valid()) return;
    UnpremultiplyRGBA64(ChannelView<uint16_t>::writable(host));
}

// The 8-bit counterpart of the RGBA64 pair: 4 bytes a pixel, premultiplied in place.
void CVX_AdjustRGBA32PreFilter(uint8_t* picture, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    PremultiplyRGBA32(BytePicture::writable(host));
}

void CVX_AdjustRGBA32PostFilter(uint8_t* picture, int32_t width, int32_t height) {
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    UnpremultiplyRGBA32(BytePicture::writable(host));
}

// Both pictures must pass CanvasPicture. value passes unchanged to CreateMaskFromDiff.
void CVX_CreateMaskFromDiff_RGBA32(const uint8_t* pictureA, const uint8_t* pictureB, int32_t value) {
    if (!CanvasPicture(pictureA) || !CanvasPicture(pictureB)) return;
    CreateMaskFromDiff(GlobalMaskState(), pictureA, pictureB, value);
}

// Each channel and the level pass unchanged. The picture is checked with CanvasPicture, not with a
// stride.
void CVX_CreateMaskFromRGBAImageColor(const uint8_t* picture, int32_t red, int32_t green, int32_t blue, int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromRGBAColour(GlobalMaskState(), picture, red, green, blue, level);
}

void CVX_CreateMaskFromRGB24ImageColor(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                       int32_t level) {
    // The RGB24 picture is checked as a packed canvas-sized buffer of 3 bytes a pixel rather than
    // through CanvasPicture.
    if (!PackedCanvasBuffer(GlobalCanvasState(), picture, 3).valid()) return;
    CreateMaskFromRGB24Colour(GlobalMaskState(), picture, red, green, blue, level);
}

// flags holds one byte per canvas pixel, packed with no row padding.
void CVX_CreateMaskFromFloodMask(const uint8_t* flags, int32_t level) {
    if (!PackedCanvasBuffer(GlobalCanvasState(), flags, 1).valid()) return;
    CreateMaskFromFloodMask(GlobalMaskState(), flags, level);
}

// The tolerance is one whole number for the colour range.
void CVX_CreateMaskFromRGBAImageColorRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                           int32_t tolerance, int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromColourRange(GlobalMaskState(), picture, red, green, blue, tolerance, level);
}

void CVX_CreateMaskFromRGBAImageAlphaRange(const uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromAlphaRange(GlobalMaskState(), picture, alpha, tolerance, level);
}

void CVX_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                               int32_t tolerance, int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromLuminanceRange(GlobalMaskState(), picture, red, green, blue, tolerance, level);
}

void CVX_CreateMaskFromRGBAImageHueRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                         int32_t tolerance, int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromHueRange(GlobalMaskState(), picture, red, green, blue, tolerance, level);
}

// Here each HSL component has its own tolerance as a double, unlike the single whole-number
// tolerance of the other range masks.
void CVX_CreateMaskFromRGBAImageHSLRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                         double hueTolerance, double saturationTolerance, double lightnessTolerance,
                                         int32_t level) {
    if (!CanvasPicture(picture)) return;
    CreateMaskFromHSLRange(GlobalMaskState(), picture, red, green, blue, hueTolerance, saturationTolerance,
                           lightnessTolerance, level);
}

// Widths are computed in 64 bits, so x1-x0+1 cannot overflow int32. For example, x0=10 and x1=19
// describe 10 pixels.
void CVX_ApplyMaskToAlphaRect_RGBA32(uint8_t* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The buffer holds the whole inclusive rectangle.
    if (!HostRgbA32(buffer, stride, int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1).valid()) return;
    ApplyMaskToAlphaRect(GlobalMaskState(), buffer, stride, x0, y0, x1, y1);
}

void CVX_ApplyMaskToAlpha_RGBA32(uint8_t* buffer) { ApplyMaskToAlpha(buffer); }

// Applies only when the effects source picture is non-empty and the mask is gating. The vector's
// storage is reinterpreted as bytes, and the helper still checks it as a canvas picture.
void CVX_ApplyMaskToAlpha_IPLSrcRGBA(void) {
    Engine& e = GlobalEngine();
    if (!e.effects.source32.empty() && e.mask.gating())
        ApplyMaskToAlpha(reinterpret_cast<uint8_t*>(e.effects.source32.data()));
}

void CVX_ReplaceFromRGBAImageAlphaRange(uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t red, int32_t green,
                                        int32_t blue, int32_t newAlpha) {
    if (!CanvasPicture(picture)) return;
    // The picture is rewritten in place. The red, green, blue and newAlpha arguments pass
    // unchanged.
    ReplaceFromAlphaRange(GlobalEngine().canvas, picture, alpha, tolerance, red, green, blue, newAlpha);
}

}  // extern "C"
