// Blurs and noise removal: the work images blurred, smoothed or rank-filtered.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include "effects/effect_step.h"

namespace calv {

bool StepBlur(const EffectCall& call, const FramePictures& pictures);
bool StepBlurMore(const EffectCall& call, const FramePictures& pictures);
bool StepGaussianBlur(const EffectCall& call, const FramePictures& pictures);
bool StepMotionBlur(const EffectCall& call, const FramePictures& pictures);
bool StepRadialBlur(const EffectCall& call, const FramePictures& pictures);
bool StepZoomBlur(const EffectCall& call, const FramePictures& pictures);
bool StepSurfaceBlur(const EffectCall& call, const FramePictures& pictures);
bool StepDespeckle(const EffectCall& call, const FramePictures& pictures);
bool StepDustAndScratches(const EffectCall& call, const FramePictures& pictures);
bool StepArithmeticMean(const EffectCall& call, const FramePictures& pictures);
bool StepMidpoint(const EffectCall& call, const FramePictures& pictures);
bool StepGeometricMean(const EffectCall& call, const FramePictures& pictures);
bool StepHarmonicMean(const EffectCall& call, const FramePictures& pictures);
bool StepMaximum2(const EffectCall& call, const FramePictures& pictures);
bool StepMinimum2(const EffectCall& call, const FramePictures& pictures);
bool StepMedian(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
