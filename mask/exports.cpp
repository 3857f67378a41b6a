// Exports of the selection mask.
#include <cstring>

#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports.h"
#include "mask/adjust.h"
#include "mask/alpha_ops.h"
#include "mask/mask_ops.h"
#include "mask/range_masks.h"

using namespace calv;

namespace {
// Every export reaches the mask through this accessor on globalEngine, so all calls share one
// MaskState.
MaskState& mask() { return globalEngine().mask; }
// The pixels of the current layer, or of layer `slot`, to read or to change anywhere;
// null when it holds none.
const Plane<RGBA64>* currentPixels() {
    const Layer* layer = globalEngine().layers.currentWithPixels();
    return layer ? &layer->pixels() : nullptr;
}
// The same layer as currentPixels, but through writableAll, for exports that change the pixels.
Plane<RGBA64>* currentPixelsToWrite() {
    Layer* layer = globalEngine().layers.currentWithPixels();
    return layer ? &layer->writableAll() : nullptr;
}
// Uses layer `slot` via withPixels. The result is null when the slot holds no pixels, and the
// alpha operations in alpha_ops.h ignore a null layer.
Plane<RGBA64>* slotPixelsToWrite(int32_t slot) {
    Layer* layer = globalEngine().layers.withPixels(slot);
    return layer ? &layer->writableAll() : nullptr;
}
const CanvasState& canvas() { return globalEngine().canvas; }
// Canvas-sized packed RGBA32 pictures.
bool canvasPicture(const void* picture) { return packedCanvasBuffer(canvas(), picture, 4).valid(); }
}  // namespace

extern "C" {

void CVX_EnableMask(int32_t enable) { mask().enabled = flagSet(enable); }
void CVX_DisplayMask(int32_t show) { mask().displayed = flagSet(show); }
void CVX_SetMaskOptions(int32_t redA, int32_t greenA, int32_t blueA, int32_t redB, int32_t greenB, int32_t blueB,
                        int32_t fullStrength) {
    MaskState& m = mask();
    const int32_t a[3] = {redA, greenA, blueA}, b[3] = {redB, greenB, blueB};
    // Each overlay colour component is stored as byteArg's result times 256, matching MaskState's
    // 8-bit x 256 form. fullStrength is stored as given.
    for (int c = 0; c < 3; ++c) m.colourA[c] = byteArg(a[c]) * 256, m.colourB[c] = byteArg(b[c]) * 256;
    m.fullStrength = fullStrength;
}
void CVX_InvertMask(void) { InvertMask(mask()); }
void CVX_ClearMask(int32_t red, int32_t green, int32_t blue) { ClearMask(mask(), red, green, blue); }
void CVX_SaveMask(uint8_t* dst, int32_t stride) {
    // The destination must pass the canvas check at 3 bytes a pixel with this stride; otherwise
    // SaveMask is never called and nothing is written.
    if (canvasBuffer(canvas(), dst, stride, 3).valid()) SaveMask(mask(), dst, stride);
}
void CVX_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height) {
    // The source is checked against its own width and height, not the canvas. The mask load then
    // covers only the part that overlaps the mask.
    if (hostRGB24(src, stride, width, height).valid()) LoadMask(mask(), src, stride, width, height);
}
// Writes into the current layer's pixels. With no current layer holding pixels the pointer is null
// and nothing changes.
void CVX_CreateImageFromMask(void) { CreateImageFromMask(globalEngine().canvas, mask(), currentPixelsToWrite()); }
void CVX_CreateAlphaFromMask(void) { CreateAlphaFromMask(globalEngine().canvas, mask(), currentPixelsToWrite()); }
// Only reads the layer, so the read-only form currentPixels is enough here and in
// CVX_CreateMaskFromAlpha.
void CVX_CreateMaskFromImage(void) { CreateMaskFromImage(globalEngine().canvas, mask(), currentPixels()); }
void CVX_CreateMaskFromAlpha(void) { CreateMaskFromAlpha(globalEngine().canvas, mask(), currentPixels()); }
void CVX_GetMaskData16(uint16_t* dst) {
    const Plane<G16>& plane = mask().plane;
    // The buffer is checked against the plane's own width and height at 2 bytes a value. The
    // plane's bytes are then copied as they lie, so the host must use the plane's layout.
    if (packedBuffer(dst, plane.width(), plane.height(), 2, 2).valid()) std::memcpy(dst, plane.data(), plane.bytes());
}
void CVX_SetMaskData16(const uint16_t* src) {
    const Plane<G16>& plane = mask().plane;
    // Written through mask().plane.data(), because `plane` above is a const reference used only
    // for the size check.
    if (packedBuffer(src, plane.width(), plane.height(), 2, 2).valid())
        std::memcpy(mask().plane.data(), src, plane.bytes());
}
// Reads 0 whenever no current layer holds pixels, even while the mask gates. Otherwise it gives
// GetMask64's protection at (x, y).
int32_t CVX_GetMask64(int32_t x, int32_t y) { return currentPixels() ? GetMask64(mask(), x, y) : 0; }

void CVX_AdjustRGBA32ByMaskAndTexture(uint8_t* picture, int32_t width, int32_t height) {
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    AdjustRGBA32ByMaskAndTexture(globalEngine().canvas, mask(), picture, width, height);
}
void CVX_AdjustRGBA32RectByMaskAndTexture(uint8_t* picture, int32_t x, int32_t y, int32_t width, int32_t height) {
    // Only the buffer's own size is checked; placing it at (x, y) against the canvas is left to
    // the adjustment itself.
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    AdjustRGBA32RectByMaskAndTexture(globalEngine().canvas, mask(), picture, x, y, width, height);
}
void CVX_AdjustRGBA32ForAlphaComp(int32_t enable, uint8_t* picture) {
    // A zero flag, or a buffer that fails the canvas check, leaves the picture untouched.
    if (enable != 0 && canvasPicture(picture)) UnpremultiplyAllRGBA32(globalEngine().canvas, picture);
}
// The Pre and Post exports premultiply before a filter and unpremultiply after it, so a picture
// should pass through both in that order. RGBA64 buffers are checked at 8 bytes a pixel.
void CVX_AdjustRGBA64PreFilter(uint16_t* picture, int32_t width, int32_t height) {
    if (!packedBuffer(picture, width, height, 8, 2).valid()) return;
    PremultiplyRGBA64(picture, width, height);
}
void CVX_AdjustRGBA64PostFilter(uint16_t* picture, int32_t width, int32_t height) {
    if (!packedBuffer(picture, width, height, 8, 2).valid()) return;
    UnpremultiplyRGBA64(picture, width, height);
}
void CVX_AdjustRGBA32PreFilter(uint8_t* picture, int32_t width, int32_t height) {
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    PremultiplyRGBA32(picture, width, height);
}
void CVX_AdjustRGBA32PostFilter(uint8_t* picture, int32_t width, int32_t height) {
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    UnpremultiplyRGBA32(picture, width, height);
}


void CVX_CreateMaskFromDiff_RGBA32(const uint8_t* pictureA, const uint8_t* pictureB, int32_t value) {
    // Both pictures must pass the canvas check, because the diff reads one pixel of each for every
    // mask value.
    if (!canvasPicture(pictureA) || !canvasPicture(pictureB)) return;
    CreateMaskFromDiff(mask(), pictureA, pictureB, value);
}
void CVX_CreateMaskFromRGBAImageColor(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                      int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromRGBAColor(mask(), picture, red, green, blue, level);
}
void CVX_CreateMaskFromRGB24ImageColor(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                       int32_t level) {
    // RGB24 pictures are checked at 3 bytes a pixel, and flood flags below at 1 byte, matching how
    // the range functions step through them.
    if (!packedCanvasBuffer(canvas(), picture, 3).valid()) return;
    CreateMaskFromRGB24Color(mask(), picture, red, green, blue, level);
}
void CVX_CreateMaskFromFloodMask(const uint8_t* flags, int32_t level) {
    if (!packedCanvasBuffer(canvas(), flags, 1).valid()) return;
    CreateMaskFromFloodMask(mask(), flags, level);
}
void CVX_CreateMaskFromRGBAImageColorRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                           int32_t tolerance, int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromColorRange(mask(), picture, red, green, blue, tolerance, level);
}
void CVX_CreateMaskFromRGBAImageAlphaRange(const uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromAlphaRange(mask(), picture, alpha, tolerance, level);
}
void CVX_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                               int32_t tolerance, int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromLuminanceRange(mask(), picture, red, green, blue, tolerance, level);
}
void CVX_CreateMaskFromRGBAImageHueRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                         int32_t tolerance, int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromHueRange(mask(), picture, red, green, blue, tolerance, level);
}
void CVX_CreateMaskFromRGBAImageHSLRange(const uint8_t* picture, int32_t red, int32_t green, int32_t blue,
                                         double hueTolerance, double saturationTolerance, double lightnessTolerance,
                                         int32_t level) {
    if (!canvasPicture(picture)) return;
    CreateMaskFromHSLRange(mask(), picture, red, green, blue, hueTolerance, saturationTolerance, lightnessTolerance,
                           level);
}
// The rectangle's sides are computed in 64 bits, so x1 - x0 + 1 cannot overflow before the check.
// x0 = 10, x1 = 19 requires a buffer 10 pixels wide.
void CVX_ApplyMaskToAlphaRect_RGBA32(uint8_t* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The buffer holds the whole inclusive rectangle.
    if (!hostRGBA32(buffer, stride, int64_t(x1) - x0 + 1, int64_t(y1) - y0 + 1).valid()) return;
    ApplyMaskToAlphaRect(mask(), buffer, stride, x0, y0, x1, y1);
}
void CVX_ApplyMaskToAlpha_RGBA32(uint8_t* buffer) {
    const CanvasState& c = globalEngine().canvas;
    if (!canvasPicture(buffer)) return;
    // The whole canvas as one rectangle, 0..width-1 by 0..height-1, with rows width x 4 bytes
    // apart because canvas pictures are packed.
    ApplyMaskToAlphaRect(mask(), buffer, c.width * 4, 0, 0, c.width - 1, c.height - 1);
}
void CVX_ApplyMaskToAlpha_IPLSrcRGBA(void) {
    Engine& e = globalEngine();
    // Runs only when the effects source holds pixels and the mask gates writes. It goes through
    // the RGBA32 export, so the source still has to pass the canvas check.
    if (!e.effects.source32.empty() && e.mask.gating())
        CVX_ApplyMaskToAlpha_RGBA32(reinterpret_cast<uint8_t*>(e.effects.source32.data()));
}
void CVX_ReplaceFromRGBAImageAlphaRange(uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t red,
                                        int32_t green, int32_t blue, int32_t newAlpha) {
    if (!canvasPicture(picture)) return;
    ReplaceFromAlphaRange(globalEngine().canvas, picture, alpha, tolerance, red, green, blue, newAlpha);
}

void CVX_InvertAlpha_RGBA32(uint8_t* picture) {
    if (canvasPicture(picture)) InvertAlphaRGBA32(globalEngine().canvas, picture);
}
// The slot's pixels may be null when it holds none, and the operation then does nothing; the same
// holds for the other slot exports.
void CVX_InvertAlpha(int32_t layer) { InvertAlpha(slotPixelsToWrite(layer)); }
void CVX_SetColorAlpha(int32_t red, int32_t green, int32_t blue) { SetColorAlpha(currentPixelsToWrite(), red, green, blue); }
void CVX_SetColorAlphaRGBABuf(uint8_t* picture, int32_t width, int32_t height, int32_t red, int32_t green,
                              int32_t blue) {
    // This export and CVX_SetColorRGBABuf take the host's width and height rather than the canvas
    // size, so any packed RGBA32 buffer of that size is accepted.
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    SetColorAlphaRGBA32(picture, width, height, red, green, blue);
}
void CVX_SetColorRGBABuf(uint8_t* picture, int32_t width, int32_t height, int32_t red, int32_t green, int32_t blue) {
    if (!packedBuffer(picture, width, height, 4).valid()) return;
    SetColorRGBA32(picture, width, height, red, green, blue);
}
void CVX_SetLayerAlpha(int32_t layer, int32_t value) { SetLayerAlpha(slotPixelsToWrite(layer), value); }
void CVX_NormalizeLayerAlpha(int32_t layer) {
    Layer* l = globalEngine().layers.withPixels(layer);
    if (!l) return;
    // The opacity is baked into alpha first and only then set to 256 (100 %). In the other order
    // the bake would see full opacity and the layer's transparency would be lost.
    NormalizeLayerAlpha(&l->writableAll(), l->opacity);
    l->opacity = 256;
}
void CVX_BlurPaintLayerAlpha(void) {
    Engine& e = globalEngine();
    // BlurPaintLayerAlpha is declared to throw std::bad_alloc. It is therefore called through
    // guarded, with the engine and a label, rather than directly.
    guarded(e, "BlurPaintLayerAlpha Excpt", [&] { BlurPaintLayerAlpha(e.layers.paint.writableAll()); });
}
void CVX_SetAlphaFromRGBAImageColor(uint8_t* picture, int32_t red, int32_t green, int32_t blue) {
    if (!canvasPicture(picture)) return;
    SetAlphaFromRGBAColor(globalEngine().canvas, picture, red, green, blue);
}
void CVX_CreateBlobFromImage(int32_t layer, int32_t mode) { CreateBlobFromImage(slotPixelsToWrite(layer), mode); }

}  // extern "C"
