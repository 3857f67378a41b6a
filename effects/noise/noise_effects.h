// Noise and generated texture: added noise, noise pictures, halftone and mosaic.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include "effects/effect_step.h"

namespace calv {

bool StepAddGaussianNoise(const EffectCall& call, const FramePictures& pictures);
bool StepAddNegativeExponentialNoise(const EffectCall& call, const FramePictures& pictures);
bool StepAddRayleighNoise(const EffectCall& call, const FramePictures& pictures);
bool StepAddUniformNoise(const EffectCall& call, const FramePictures& pictures);
bool StepColourNoise(const EffectCall& call, const FramePictures& pictures);
bool StepHugoNoise(const EffectCall& call, const FramePictures& pictures);
bool StepPerlinNoise(const EffectCall& call, const FramePictures& pictures);
bool StepHalftone(const EffectCall& call, const FramePictures& pictures);
bool StepMosaic(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
