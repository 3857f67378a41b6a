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
const Plane<RGBA64>* currentPixels() {
    const Layer* layer = globalEngine().layers.currentWithPixels();
    return layer ? &layer->pixels() : nullptr;
}

}  // namespace

extern "C" {

void CVX_EnableMask(int32_t enable) { maskState().enabled = flagSet(enable); }

void CVX_DisplayMask(int32_t show) { maskState().displayed = flagSet(show); }

void CVX_SetMaskOptions(int32_t redA, int32_t greenA, int32_t blueA, int32_t redB, int32_t greenB, int32_t blueB,
                        int32_t fullStrength) {
    MaskState& m = maskState();
    const int32_t a[3] = {redA, greenA, blueA}, b[3] = {redB, greenB, blueB};
    for (int c = 0; c < 3; ++c) m.colourA[c] = byteArg(a[c]) * 256, m.colourB[c] = byteArg(b[c]) * 256;
    m.fullStrength = fullStrength;
}

void CVX_InvertMask(void) { InvertMask(maskState()); }

void CVX_ClearMask(int32_t red, int32_t green, int32_t blue) { ClearMask(maskState(), red, green, blue); }

void CVX_SaveMask(uint8_t* dst, int32_t stride) {
    if (canvasBuffer(canvasState(), dst, stride, 3).valid()) SaveMask(maskState(), dst, stride);
}

void CVX_LoadMask(const uint8_t* src, int32_t stride, int32_t width, int32_t height) {
    const HostBuffer host = hostRGB24(src, stride, width, height);
    if (host.valid()) LoadMask(maskState(), ConstBytePicture(host));
}

void CVX_CreateImageFromMask(void) { CreateImageFromMask(globalEngine().canvas, maskState(), currentPixelsToWrite()); }

void CVX_CreateAlphaFromMask(void) { CreateAlphaFromMask(globalEngine().canvas, maskState(), currentPixelsToWrite()); }

void CVX_CreateMaskFromImage(void) { CreateMaskFromImage(globalEngine().canvas, maskState(), currentPixels()); }

void CVX_CreateMaskFromAlpha(void) { CreateMaskFromAlpha(globalEngine().canvas, maskState(), currentPixels()); }

void CVX_GetMaskData16(uint16_t* dst) {
    const Plane<G16>& plane = maskState().plane;
    if (packedBuffer(dst, plane.width(), plane.height(), 2, 2).valid()) std::memcpy(dst, plane.data(), plane.bytes());
}

void CVX_SetMaskData16(const uint16_t* src) {
    const Plane<G16>& plane = maskState().plane;
    if (packedBuffer(src, plane.width(), plane.height(), 2, 2).valid())
        std::memcpy(maskState().plane.data(), src, plane.bytes());
}

int32_t CVX_GetMask64(int32_t x, int32_t y) { return currentPixels() ? GetMask64(maskState(), x, y) : 0; }

}  // extern "C"
