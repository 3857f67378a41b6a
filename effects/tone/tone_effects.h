// Tone and colour adjustments, and the whole-picture flips.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include "effects/effect_step.h"

namespace calv {

// Sliders 1 and 2 become brightness and contrast from -1 to 1, with 50 % neutral: 75 % gives 0.5.
bool StepBrightnessContrast(const EffectCall& call, const FramePictures& pictures);
// Slider 1 times 0.02 is the gamma, so 50 % gives 1.
bool StepGamma(const EffectCall& call, const FramePictures& pictures);
// Both sliders are scaled to 0..255 by 2.559 and truncated: 100 % gives 255.
bool StepHistogramEqualize(const EffectCall& call, const FramePictures& pictures);
bool StepHistogramStretch(const EffectCall& call, const FramePictures& pictures);
bool StepHistogramEqualizePhasedOut(const EffectCall& call, const FramePictures& pictures);
bool StepHistogramStretchPhasedOut(const EffectCall& call, const FramePictures& pictures);
bool StepBrightnessHistogramStretchHSL(const EffectCall& call, const FramePictures& pictures);
bool StepAdjustColourBalance(const EffectCall& call, const FramePictures& pictures);
// The hue shift runs from -180 to 180 degrees, and saturation and lightness from -100 to 100, each
// neutral at 50 %.
bool StepAdjustHSL(const EffectCall& call, const FramePictures& pictures);
bool StepAdjustHSV(const EffectCall& call, const FramePictures& pictures);
bool StepDuotone(const EffectCall& call, const FramePictures& pictures);
// At 50 % the factor is 1; above that it rises to 10 at 100 %, below it falls to -10 at 0 %.
bool StepHyperSaturation(const EffectCall& call, const FramePictures& pictures);
bool StepTint(const EffectCall& call, const FramePictures& pictures);
// Both ends of the band are the sliders times 2.55, truncated.
bool StepThreshold(const EffectCall& call, const FramePictures& pictures);
bool StepPosterize(const EffectCall& call, const FramePictures& pictures);
// Flags 1 and 2 add 1 and 2 to the mode, and the kernel's own result is returned.
bool StepWatercolourTint(const EffectCall& call, const FramePictures& pictures);
bool StepGrayscale(const EffectCall& call, const FramePictures& pictures);
bool StepDeinterlace(const EffectCall& call, const FramePictures& pictures);
bool StepNegative(const EffectCall& call, const FramePictures& pictures);
bool StepSolarize(const EffectCall& call, const FramePictures& pictures);
bool StepHorizontalFlip(const EffectCall& call, const FramePictures& pictures);
bool StepVerticalFlip(const EffectCall& call, const FramePictures& pictures);
// Returns false when the source work image is not canvas-sized.
bool StepLevels(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
