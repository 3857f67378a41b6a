/*
 * Converts between the selection mask plane and grey pictures or a layer's pixels, using the
 * grey.h conversions so that an open mask reads as black and a protected one as white.
 * ForLayerAndMask pairs each layer pixel with the mask value at the same coordinates over the part
 * of the layer on the canvas. The four layer functions differ only in the lambda they pass it.
 * InvertMask and ClearMask act on the whole plane.
 */
#include "mask/mask_ops.h"

#include <algorithm>
#include <cstring>

#include "mask/grey.h"

namespace calv {
namespace {

// Calls fn(layerPixel, maskValue) for every pixel of the current layer that lies on the
// canvas; the mask plane is canvas-sized.
template <class LayerPlane, class Fn>
void ForLayerAndMask(const CanvasState& canvas, MaskState& mask, LayerPlane* layer, Fn&& fn) {
    // A missing or empty layer, or an empty mask, leaves both untouched.
    if (!layer || layer->empty() || mask.plane.empty()) return;
    // Layer and mask are both addressed from the origin. Because the mask plane is canvas-sized,
    // mask rows indexed by y stay inside it.
    const ClippedRect r = ClipRect(0, 0, canvas.width, canvas.height, layer->width(), layer->height());
    for (int32_t y = 0; y < r.height; ++y) {
        auto* p = layer->row(y);
        G16* m = mask.plane.row(y);
        for (int32_t x = 0; x < r.width; ++x) fn(p[x], m[x]);
    }
}

}  // namespace

void InvertMask(MaskState& mask) {
    G16* m = mask.plane.data();
    // Open 65535 becomes 0 and 0 becomes 65535. A level value 0xFF00 becomes 0x00FF, so inverting
    // twice restores the plane.
    for (std::size_t i = 0, n = mask.plane.pixelCount(); i < n; ++i) m[i] = uint16_t(kMaskOpen - m[i]);
}

void ClearMask(MaskState& mask, int32_t r, int32_t g, int32_t b) {
    // Components outside 0..65280 count as their nearest end.
    auto channel = [](int32_t v) { return uint32_t(std::clamp(v, 0, 65535)); };
    // For example (0, 0, 0) averages to 0, which is at most 255 and opens fully. (65280, 65280,
    // 65280) gives 65280 - 65280 = 0, fully protected, and so does (65535, 65535, 65535), whose
    // mean is above 65280.
    mask.plane.fill(MaskFromColour(channel(r), channel(g), channel(b)));
}

void SaveMask(const MaskState& mask, uint8_t* dst, int32_t stride) {
    if (!dst) return;
    for (int32_t y = 0; y < mask.plane.height(); ++y) {
        const G16* m = mask.plane.row(y);
        uint8_t* out = dst + std::ptrdiff_t(y) * stride;
        // The same grey goes into all three bytes: an open value 65535 gives 255 - 255 = 0
        // (black), and 0 gives 255 (white).
        for (int32_t x = 0; x < mask.plane.width(); ++x, out += 3) out[0] = out[1] = out[2] = GreyFromMask(m[x]);
    }
}

void LoadMask(MaskState& mask, ConstBytePicture src) {
    if (src.empty() || src.channels != 3) return;
    const ClippedRect r = ClipRect(0, 0, src.width, src.height, mask.plane.width(), mask.plane.height());
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* in = src.row(y);
        G16* m = mask.plane.row(y);
        // The mean is an integer: (0, 0, 0) opens fully, 255 grey gives 0 (protected), and 128
        // gives (255 - 128) << 8 = 32512.
        for (int32_t x = 0; x < r.width; ++x, in += 3) m[x] = MaskFromGrey8((in[0] + in[1] + in[2]) / 3u);
    }
}

void CreateImageFromMask(const CanvasState& canvas, MaskState& mask, Plane<RGBA64>* layer) {
    ForLayerAndMask(canvas, mask, layer, [](RGBA64& p, G16& m) {
        // Open 65535 gives 0 (black). Protected 0 would give 65535 but is capped at 65280, the
        // 16-bit form of 8-bit white. Alpha is always set to full.
        const uint16_t c = uint16_t(std::min<uint32_t>(kMaskOpen - m, 65280));
        p = {c, c, c, kFullAlpha16};
    });
}

void CreateAlphaFromMask(const CanvasState& canvas, MaskState& mask, Plane<RGBA64>* layer) {
    // The mask value becomes alpha unchanged, so open areas turn fully opaque and protected ones
    // fully clear.
    ForLayerAndMask(canvas, mask, layer, [](RGBA64& p, G16& m) { p.a = m; });
}

void CreateMaskFromImage(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>* layer) {
    ForLayerAndMask(canvas, mask, layer, [](const RGBA64& p, G16& m) { m = MaskFromColour(p.r, p.g, p.b); });
}

void CreateMaskFromAlpha(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>* layer) {
    ForLayerAndMask(canvas, mask, layer, [](const RGBA64& p, G16& m) { m = p.a; });
}

int32_t GetMask64(const MaskState& mask, int32_t x, int32_t y) {
    // Returns 0 both when the mask does not gate and when (x, y) lies off the plane. Inside it, an
    // open value reads 0 and a fully protected one 65535.
    if (!mask.gating() || !mask.plane.contains(x, y)) return 0;
    return kMaskOpen - mask.plane.at(x, y);
}

}  // namespace calv
