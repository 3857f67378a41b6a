// The effect entry: a name and one parameter block select a recipe that works on the
// effect work images and writes its result into the current layer through the mask.
#pragma once
#include "effects/effect_call.h"

namespace calv {

// Runs the effect `name` on the current layer. False, doing nothing, while either RGBA32
// work image is missing. Names without a recipe run nothing. The RGB24 images are freed.
bool ImageProcess(const EffectTarget& target, const char* name, const EffectParams& params);

}  // namespace calv
