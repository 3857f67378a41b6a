// The effect entry: a name and one parameter block select a recipe that works on the
// effect work images and writes its result into the current layer through the mask.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/pixel.h"
#include "effects/effects_state.h"
#include "filters/filter_kit.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

struct EffectParams {
    int32_t randomValue = 0;
    int32_t sliders[6] = {};  // tenths of a per cent, 0..1000
    int32_t option1 = 0, option2 = 0;
    int32_t flags[6] = {};  // low bytes used
    int32_t red = 0, green = 0, blue = 0;
    const char* path = nullptr;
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
};

// What the kit's filters see around their pictures: the current layer's painted extents,
// the current layer for the line-art threshold (when the pictures cover the canvas), the
// mask for "Mask Detail", the brush colour.
KitSurroundings KitSurroundingsOf(const EffectTarget& target);
// Runs the kit's filter `name` from the RGBA32 source work image into the destination.
// False, doing nothing, when either is missing.
bool RunKitOnWorkImages(const EffectTarget& target, const char* name, const FilterArgs& args);

// Runs the effect `name` on the current layer. False, doing nothing, while either RGBA32
// work image is missing. Names without a recipe run nothing. The RGB24 images are freed.
bool ImageProcess(const EffectTarget& target, const char* name, const EffectParams& params);

}  // namespace calv
