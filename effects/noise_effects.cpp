#include "effects/noise_effects.h"

namespace calv {

// Not yet built: each step reports that it produced nothing, so the layer is left alone.
bool StepAddGaussianNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepAddNegativeExponentialNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepAddRayleighNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepAddUniformNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepColorNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepHugoNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepPerlinNoise(const EffectCall&, const FramePictures&) { return false; }
bool StepHalftone(const EffectCall&, const FramePictures&) { return false; }
bool StepMosaic(const EffectCall&, const FramePictures&) { return false; }

}  // namespace calv
