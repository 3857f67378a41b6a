// Effects the effect-script library carries out: a numbered effect run on the source work
// image with value slots formed from the parameter block. Three kinds: distortions that
// carry the alpha along in a run of their own, filters, and generators that draw over the
// current layer.
#pragma once
#include <cstdint>

#include "effects/effect_step.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {

struct ScriptRecipe {
    const char* name;  // the effect's name
    int32_t number;    // the numbered effect it runs
    // The slots from the parameter block and the canvas size.
    ScriptSlots (*slots)(const EffectParams& params, int32_t width, int32_t height);
};

// The recipe of a script effect by name; null for other names.
const ScriptRecipe* FindScriptRecipe(const char* name);

// The three kinds of step; each finds its recipe by the row's name.
bool StepAlphaCarryingDistortion(const EffectCall& call, const FramePictures& pictures);
bool StepScriptFilter(const EffectCall& call, const FramePictures& pictures);
bool StepGenerator(const EffectCall& call, const FramePictures& pictures);

// Slot arithmetic the recipes share, exposed for tests.
// The generators' choice remap: 0 becomes 12, 1..12 become 0..11, others stay.
int32_t RemapGeneratorChoice(int32_t option2);
// Area units: max(1, width x height / per), integer division.
int64_t AreaUnits(int32_t width, int32_t height, int64_t per);

}  // namespace calv
