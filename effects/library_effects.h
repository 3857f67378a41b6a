// Effects of the library catalogue: one imaging service each, between the work images and
// the current layer.
#pragma once
#include "effects/effect_call.h"

namespace calv {

// The source mirrored left to right / top to bottom, written back through the mask.
void RunHorizontalFlip(const EffectCall& call);
void RunVerticalFlip(const EffectCall& call);
// The layer's colour as a negative / solarized, alpha kept, through the mask.
void RunNegative(const EffectCall& call);
void RunSolarize(const EffectCall& call);

}  // namespace calv
