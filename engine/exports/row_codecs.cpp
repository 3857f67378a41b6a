// Exports: Row codecs: colour runs of 5 bytes (count, R, G, B, A), mask runs of 2 bytes.
#include <algorithm>

#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/row_codec.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

extern "C" {

// The buffer checks use max(count, 1) pixels, so a count of 0 still needs room for one 8-byte
// pixel in and one run out; the encoder itself is given the unclamped count.
int32_t CVX_RLECompressRGBA64ToRGBA32(const uint16_t* src, uint8_t* dst, int32_t count) {
    // Below two pixels one run of the first pixel is written.
    const int32_t pixels = std::max(count, 1);
    // The destination is sized for the worst case of one run per pixel. For example, 10 pixels
    // need 10 × 5 = 50 bytes. A refused buffer returns 0, and the encoder's result is returned
    // otherwise.
    if (!CountBuffer(src, pixels, 8, 2).valid() || !CountBuffer(dst, pixels, kColourRunBytes).valid()) return 0;
    return int32_t(EncodeColourRuns(reinterpret_cast<const RGBA64*>(src), count, dst));
}

void CVX_RLEUncompressRGBA32ToRGBA64(const uint8_t* src, uint16_t* dst, int32_t count) {
    // The encoded length is taken to be count × kColourRunBytes, the worst case, and that becomes
    // the decoder's byte limit. If either buffer is refused, nothing is decoded and no error is
    // set.
    if (CountBuffer(src, count, kColourRunBytes).valid() && CountBuffer(dst, count, 8, 2).valid())
        DecodeColourRuns(src, std::size_t(count) * kColourRunBytes, reinterpret_cast<RGBA64*>(dst), count);
}

int32_t CVX_RLECompressG16ToG8(const uint16_t* src, uint8_t* dst, int32_t count) {
    const int32_t pixels = std::max(count, 1);
    // The same checks are made as for colour runs, but with 2 bytes per 16-bit grey value in and
    // kMaskRunBytes per run out.
    if (!CountBuffer(src, pixels, 2, 2).valid() || !CountBuffer(dst, pixels, kMaskRunBytes).valid()) return 0;
    return int32_t(EncodeMaskRuns(src, count, dst));
}

void CVX_RLEUncompressG8ToG16(const uint8_t* src, uint16_t* dst, int32_t count) {
    if (CountBuffer(src, count, kMaskRunBytes).valid() && CountBuffer(dst, count, 2, 2).valid())
        DecodeMaskRuns(src, std::size_t(count) * kMaskRunBytes, dst, count);
}

int32_t CVX_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t layer, int32_t row) {
    Engine& e = GlobalEngine();
    const Layer* l = e.layers.withPixels(layer);
    // Returns 0 when the layer holds no pixels.
    return l ? GetPlaneLineRLE(e.canvas, l->pixels(), row, dst) : 0;
}

void CVX_PutRGBA32LayerLineRLE(const uint8_t* src, int32_t layer, int32_t row) {
    Engine& e = GlobalEngine();
    // Only the one row, across the full canvas width, is requested for writing. A layer without
    // pixels is skipped silently.
    if (Layer* l = e.layers.withPixels(layer))
        PutPlaneLineRLE(e.canvas, l->writable(0, row, e.canvas.width, 1), row, src);
}

int32_t CVX_GetMaskLineRLE(uint8_t* dst, int32_t row) {
    Engine& e = GlobalEngine();
    // The mask plane is read directly, with no layer involved.
    return GetPlaneLineRLE(e.canvas, e.mask.plane, row, dst);
}

void CVX_PutMaskLineRLE(const uint8_t* src, int32_t row) {
    Engine& e = GlobalEngine();
    PutPlaneLineRLE(e.canvas, e.mask.plane, row, src);
}

}  // extern "C"
