// Exports: Selection mask: 65535 open, 0 protected; as grey pictures black opens.
#include <cstring>

#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "mask/mask_ops.h"
#include "mask/range_masks.h"

using namespace calv;

namespace {

// The pixels of the current layer, or of layer `slot`, to read or to change anywhere;
// null when it holds none.
const Plane<RGBA64>* CurrentPixels() {
    // Returns null when the current layer has no pixels.
    const Layer* layer = GlobalEngine().layers.currentWithPixels();
    return layer ? &layer->pixels() : nullptr;
}

}  // namespace

extern "C" {

// Only the low byte counts. For example, 256 reads as 0 and turns the mask off.
void CVX_EnableMask(int32_t enable) { GlobalMaskState().enabled = FlagSet(enable); }

void CVX_DisplayMask(int32_t show) { GlobalMaskState().displayed = FlagSet(show); }

void CVX_SetMaskOptions(int32_t redA, int32_t greenA, int32_t blueA, int32_t redB, int32_t greenB, int32_t blueB,
                        int32_t fullStrength) {
    MaskState& m = GlobalMaskState();
    const int32_t a[3] = {redA, greenA, blueA}, b[3] = {redB, greenB, blueB};
    // 8-bit channels are widened by × 256, so 255 becomes 65280, not 65535. Likewise, 300 keeps
    // its low byte 44 and becomes 11264.
    for (int c = 0; c < 3; ++c) m.colourA[c] = ByteArg(a[c]) * 256, m.colourB[c] = ByteArg(b[c]) * 256;
    // fullStrength is stored exactly as given.
    m.fullStrength = fullStrength;
}

void CVX_InvertMask(void) { InvertMask(GlobalMaskState()); }

void CVX_ClearMask(int32_t red, int32_t green, int32_t blue) { ClearMask(GlobalMaskState(), red, green, blue); }

void CVX_SaveMask(uint8_t* dst, int32_t stride) {
    // The destination must be a canvas-sized picture with the given stride and 3 bytes per pixel.
    // If it is refused, nothing is written.
    if (CanvasBuffer(GlobalCanvasState(), dst, stride, 3).valid()) SaveMask(GlobalMaskState(), dst, stride);
}

void CVX_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height) {
    // The source is described as width × height 24-bit rows, and LoadMask receives a read-only
    // view of it.
    const HostBuffer host = HostRgB24(src, stride, width, height);
    if (host.valid()) LoadMask(GlobalMaskState(), ConstBytePicture(host));
}

void CVX_CreateImageFromMask(void) { CreateImageFromMask(GlobalEngine().canvas, GlobalMaskState(), CurrentPixelsToWrite()); }

void CVX_CreateAlphaFromMask(void) { CreateAlphaFromMask(GlobalEngine().canvas, GlobalMaskState(), CurrentPixelsToWrite()); }

void CVX_CreateMaskFromImage(void) { CreateMaskFromImage(GlobalEngine().canvas, GlobalMaskState(), CurrentPixels()); }

void CVX_CreateMaskFromAlpha(void) { CreateMaskFromAlpha(GlobalEngine().canvas, GlobalMaskState(), CurrentPixels()); }

void CVX_GetMaskData16(uint16_t* dst) {
    const Plane<G16>& plane = GlobalMaskState().plane;
    // The host buffer must hold width × height packed 16-bit values. The whole plane is then
    // copied as one block.
    if (PackedBuffer(dst, plane.width(), plane.height(), 2, 2).valid()) std::memcpy(dst, plane.data(), plane.bytes());
}

void CVX_SetMaskData16(const uint16_t* src) {
    const Plane<G16>& plane = GlobalMaskState().plane;
    // The write goes through GlobalMaskState() again, because `plane` is a const reference.
    if (PackedBuffer(src, plane.width(), plane.height(), 2, 2).valid())
        std::memcpy(GlobalMaskState().plane.data(), src, plane.bytes());
}

// Returns 0 whenever the current layer has no pixels, whatever the mask holds.
int32_t CVX_GetMask64(int32_t x, int32_t y) { return CurrentPixels() ? GetMask64(GlobalMaskState(), x, y) : 0; }

}  // extern "C"
