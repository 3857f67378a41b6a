/*
 * Step functions for the blur, noise-removal and rank-filter effects, each with the EffectStep
 * signature so that effect table rows can point at them. None of them reads its call or its
 * pictures, and every one returns false, so its frame writes nothing back.
 */
#include "effects/blur_effects.h"

namespace calv {

// Not yet built: each step reports that it produced nothing, so the layer is left alone.
bool StepBlur(const EffectCall&, const FramePictures&) { return false; }
// The parameters are unnamed because no step here uses them; the false result is what the frame
// checks before any write-back.
bool StepBlurMore(const EffectCall&, const FramePictures&) { return false; }
bool StepGaussianBlur(const EffectCall&, const FramePictures&) { return false; }
bool StepMotionBlur(const EffectCall&, const FramePictures&) { return false; }
bool StepRadialBlur(const EffectCall&, const FramePictures&) { return false; }
bool StepZoomBlur(const EffectCall&, const FramePictures&) { return false; }
bool StepSurfaceBlur(const EffectCall&, const FramePictures&) { return false; }
bool StepDespeckle(const EffectCall&, const FramePictures&) { return false; }
bool StepDustAndScratches(const EffectCall&, const FramePictures&) { return false; }
bool StepArithmeticMean(const EffectCall&, const FramePictures&) { return false; }
bool StepMidpoint(const EffectCall&, const FramePictures&) { return false; }
bool StepGeometricMean(const EffectCall&, const FramePictures&) { return false; }
bool StepHarmonicMean(const EffectCall&, const FramePictures&) { return false; }
bool StepMaximum2(const EffectCall&, const FramePictures&) { return false; }
bool StepMinimum2(const EffectCall&, const FramePictures&) { return false; }
bool StepMedian(const EffectCall&, const FramePictures&) { return false; }

}  // namespace calv
