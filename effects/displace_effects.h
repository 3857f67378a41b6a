// Displacement: the picture pushed around by a grey map an effect script draws.
#pragma once
#include "effects/effect_table.h"

namespace calv {

bool StepDisplacementBump(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
