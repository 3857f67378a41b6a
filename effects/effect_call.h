// What every effect recipe is handed: the parameter block of the effect entry and the
// parts of the engine an effect reads and writes.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/canvas_state.h"
#include "core/pixel.h"
#include "effects/effects_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

// A recipe's formula, evaluated in floating point, truncated toward zero and held to the
// int32 range (NaN gives 0): the integer arguments recipes pass on.
inline int32_t Truncated(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

struct EffectParams {
    int32_t randomValue = 0;
    int32_t sliders[6] = {};  // tenths of a per cent, 0..1000
    int32_t option1 = 0, option2 = 0;
    int32_t flags[6] = {};  // low bytes used
    int32_t red = 0, green = 0, blue = 0;
    const char* path = nullptr;

    // Slider k (0..5) as a percentage, a 32-bit float: the value recipes compute with.
    float percent(int k) const { return float(sliders[k] * 0.1); }
    // Flag k (0..5) holds exactly 1 in its low byte.
    bool flagIsOne(int k) const { return uint8_t(flags[k]) == 1; }
};

// What the effects read and write: the work images, the layers (the current one above
// all), the mask and paper texture that weigh the write-back, and the brush colour some
// effects tint with.
struct EffectTarget {
    const CanvasState& canvas;
    EffectsState& effects;
    LayerState& layers;
    MaskState& mask;
    RGBA64 brushColour;
    uint32_t randomSeed = 0;  // the engine's seed: random effects start from it
};

struct EffectRow;

// One run of an effect: where, with what, and the row of the table that chose it.
struct EffectCall {
    const EffectTarget& target;
    const EffectParams& params;
    const EffectRow& row;

    // The seed a random effect draws from: the engine's seed and the host's random value,
    // so that the same seed and parameters give the same picture.
    uint32_t seed() const { return target.randomSeed ^ (uint32_t(params.randomValue) * 2654435761u); }
};

}  // namespace calv
