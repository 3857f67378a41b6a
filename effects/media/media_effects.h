// Natural-media and photo recipes: charcoal, pencils, crayon, pointillism, ink, photo pop,
// contrast mask, glows, outlines, emboss and drop shadow. Each is a fixed chain of
// filter-kit runs, imaging services and layer composites whose order and constants make
// the look; every write-back lands in the layer, so later steps start from it.
#pragma once
#include <cstdint>

#include "effects/effect_step.h"

namespace calv {

// Photo pop on the current layer: a light sharpen, "Hyper Contrast" (twice with flag 1),
// then the saturation scaled by the factor of `saturation` per cent. False, doing nothing,
// without both RGBA32 work images.
bool PhotoPop(const EffectTarget& target, int32_t strength, double saturation, int32_t flag);
// The saturation factor from a percentage: -2 at 0, 1 at 50, 3 at 100.
double SaturationFactor(double percent);

bool StepCharcoal(const EffectCall& call, const FramePictures& pictures);
bool StepColourPencil(const EffectCall& call, const FramePictures& pictures);
bool StepCrayon(const EffectCall& call, const FramePictures& pictures);
bool StepPointillism(const EffectCall& call, const FramePictures& pictures);
bool StepColourPencil2(const EffectCall& call, const FramePictures& pictures);
bool StepWatercolourAndInk(const EffectCall& call, const FramePictures& pictures);
bool StepContrastMask(const EffectCall& call, const FramePictures& pictures);
bool StepPhotoPop(const EffectCall& call, const FramePictures& pictures);
bool StepPhotoDetailer(const EffectCall& call, const FramePictures& pictures);
bool StepRadiant(const EffectCall& call, const FramePictures& pictures);
bool StepRadiant2(const EffectCall& call, const FramePictures& pictures);
bool StepGlow(const EffectCall& call, const FramePictures& pictures);
bool StepEdge3(const EffectCall& call, const FramePictures& pictures);
bool StepOutliner1(const EffectCall& call, const FramePictures& pictures);
bool StepOutliner2(const EffectCall& call, const FramePictures& pictures);
bool StepEmboss3(const EffectCall& call, const FramePictures& pictures);
bool StepDropShadow(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
