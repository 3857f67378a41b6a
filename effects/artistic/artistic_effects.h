// Relief and artistic effects: bevel, crackle, emboss, edges, fingerprint, gauze, scribble, oil paint, stipple.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include "effects/effect_step.h"

namespace calv {

bool StepBevel(const EffectCall& call, const FramePictures& pictures);
bool StepCrackle(const EffectCall& call, const FramePictures& pictures);
bool StepEmboss(const EffectCall& call, const FramePictures& pictures);
bool StepEdge2(const EffectCall& call, const FramePictures& pictures);
bool StepFingerprint(const EffectCall& call, const FramePictures& pictures);
bool StepGausy(const EffectCall& call, const FramePictures& pictures);
bool StepScribble(const EffectCall& call, const FramePictures& pictures);
bool StepOilPaint(const EffectCall& call, const FramePictures& pictures);
bool StepStipple(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
