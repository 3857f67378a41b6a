#include "effects/artistic_effects.h"

namespace calv {

// Not yet built: each step reports that it produced nothing, so the layer is left alone.
bool StepBevel(const EffectCall&, const FramePictures&) { return false; }
bool StepCrackle(const EffectCall&, const FramePictures&) { return false; }
bool StepEmboss(const EffectCall&, const FramePictures&) { return false; }
bool StepEdge2(const EffectCall&, const FramePictures&) { return false; }
bool StepFingerprint(const EffectCall&, const FramePictures&) { return false; }
bool StepGausy(const EffectCall&, const FramePictures&) { return false; }
bool StepScribble(const EffectCall&, const FramePictures&) { return false; }
bool StepOilPaint(const EffectCall&, const FramePictures&) { return false; }
bool StepStipple(const EffectCall&, const FramePictures&) { return false; }

}  // namespace calv
