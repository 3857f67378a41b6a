// Sharpening: the picture's edges made crisper.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include "effects/effect_step.h"

namespace calv {

bool StepSharpen(const EffectCall& call, const FramePictures& pictures);
bool StepSharpenMore(const EffectCall& call, const FramePictures& pictures);
bool StepUnsharpMask(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
