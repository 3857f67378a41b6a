// Exports: Alpha operations.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "mask/alpha_ops.h"
#include "mask/range_masks.h"

using namespace calv;

namespace {

// The slot's pixels for in-place change, or null when withPixels finds none; the alpha functions
// are handed that null as it is.
Plane<RGBA64>* SlotPixelsToWrite(int32_t slot) {
    Layer* layer = GlobalEngine().layers.withPixels(slot);
    return layer ? &layer->writableAll() : nullptr;
}

}  // namespace

extern "C" {

void CVX_InvertAlpha_RGBA32(uint8_t* picture) {
    // Acts only when CanvasPicture accepts the pointer, and the picture is then taken at the
    // canvas size.
    if (CanvasPicture(picture)) InvertAlphaRGBA32(GlobalEngine().canvas, picture);
}

void CVX_InvertAlpha(int32_t layer) { InvertAlpha(SlotPixelsToWrite(layer)); }

void CVX_SetColorAlpha(int32_t red, int32_t green, int32_t blue) {
    SetColourAlpha(CurrentPixelsToWrite(), red, green, blue);
}

void CVX_SetColorAlphaRGBABuf(uint8_t* picture, int32_t width, int32_t height, int32_t red, int32_t green,
                              int32_t blue) {
    // Rows are described as width x 4 bytes; a buffer PackedBuffer rejects leaves the call doing
    // nothing and setting no error text.
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    SetColourAlphaRGBA32(BytePicture::writable(host), red, green, blue);
}

void CVX_SetColorRGBABuf(uint8_t* picture, int32_t width, int32_t height, int32_t red, int32_t green, int32_t blue) {
    const HostBuffer host = PackedBuffer(picture, width, height, 4);
    if (!host.valid()) return;
    SetColourRGBA32(BytePicture::writable(host), red, green, blue);
}

void CVX_SetLayerAlpha(int32_t layer, int32_t value) { SetLayerAlpha(SlotPixelsToWrite(layer), value); }

void CVX_NormalizeLayerAlpha(int32_t layer) {
    Layer* l = GlobalEngine().layers.withPixels(layer);
    if (!l) return;
    // The old opacity must reach NormalizeLayerAlpha before the next line sets it to 256, so these
    // two lines cannot swap.
    NormalizeLayerAlpha(&l->writableAll(), l->opacity);
    l->opacity = 256;
}

void CVX_BlurPaintLayerAlpha(void) {
    Engine& e = GlobalEngine();
    // Any exception, such as a failed allocation, becomes the error text; rows already blurred are
    // not restored.
    Guarded(e, "BlurPaintLayerAlpha Excpt", [&] { BlurPaintLayerAlpha(e.layers.paint.writableAll()); });
}

void CVX_SetAlphaFromRGBAImageColor(uint8_t* picture, int32_t red, int32_t green, int32_t blue) {
    // The same pointer check as the alpha inversion above.
    if (!CanvasPicture(picture)) return;
    SetAlphaFromRGBAColour(GlobalEngine().canvas, picture, red, green, blue);
}

// Mode is passed on unchanged.
void CVX_CreateBlobFromImage(int32_t layer, int32_t mode) { CreateBlobFromImage(SlotPixelsToWrite(layer), mode); }

}  // extern "C"
