// The dab's "over": paint laid over layer pixels at per-pixel coverage, one pixel at a time
// for any paint, and a row at a time for paint of one colour through the dab's row kernels.
#pragma once
#include <cstdint>

#include "core/pixel.h"

namespace calv {

// One dab's paint for the row: one colour and alpha, normal or multiply laying, and what
// happens to the pixels' alpha.
struct OverRowPaint {
    uint32_t colour[3] = {0, 0, 0};
    uint32_t alpha = 65535;
    bool multiply = false;
    bool alphaFixed = false;     // alpha stays as it is
    bool alphaLevelled = false;  // otherwise alphaLevel is laid in place of the new alpha
    uint16_t alphaLevel = 0;
};

// Straight-alpha "over" of paint P (r g b a) at coverage w on a pixel D with some alpha: a is the
// paint's effective alpha, Dp and Pp the premultiplied channels; multiply adds the product term.
// Writes the colour and returns the new alpha.
inline uint32_t LayOver(const uint32_t P[4], uint32_t w, const uint32_t D[4], bool normal, uint32_t colour[3]) {
    constexpr uint32_t kMax = 65535;
    const uint32_t Da = D[3], a = (w * P[3]) / kMax;
    const uint32_t Na = ((kMax - Da) * a) / kMax + Da;
    // Over an opaque result the division by Na is by the constant: skip it.
    auto unpremultiply = [Na](uint32_t v) { return Na == kMax ? v : v * kMax / Na; };
    for (int c = 0; c < 3; ++c) {
        const uint32_t Dp = (D[c] * Da) >> 16, Pp = (a * P[c]) >> 16;
        colour[c] = normal ? unpremultiply(Dp * (kMax - a) / kMax + Pp)
                           : unpremultiply((kMax - a) * Dp / kMax + (kMax - Da) * Pp / kMax + Dp * Pp / kMax);
    }
    return Na;
}

// Lays `paint` over out[0 .. count) at coverage[i] (0 leaves the pixel as it is): over a
// transparent pixel the paint lays as it is, at alpha (w x Pa) >> 16, otherwise by LayOver.
using LayOverRowFn = void (*)(RGBA64* out, const uint32_t* coverage, int32_t count, const OverRowPaint& paint);

// The dab's row kernels (chosen as core/kernels.h describes).
struct DabRowKernels {
    LayOverRowFn layOver;
};

// This process's kernels.
const DabRowKernels& ActiveDabRowKernels();
// The reference kernels, and the AVX2 ones (null where the processor has no AVX2).
const DabRowKernels& GenericDabRowKernels();
const DabRowKernels* Avx2DabRowKernels();

}  // namespace calv
