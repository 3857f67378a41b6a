#include "effects/sharpen_effects.h"

namespace calv {

// Not yet built: each step reports that it produced nothing, so the layer is left alone.
bool StepSharpen(const EffectCall&, const FramePictures&) { return false; }
bool StepSharpenMore(const EffectCall&, const FramePictures&) { return false; }
bool StepUnsharpMask(const EffectCall&, const FramePictures&) { return false; }

}  // namespace calv
