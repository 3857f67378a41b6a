#include "effects/displace_effects.h"

namespace calv {

// The map comes from an effect script; until scripts render, nothing is displaced.
bool StepDisplacementBump(const EffectCall&, const FramePictures&) { return false; }

}  // namespace calv
