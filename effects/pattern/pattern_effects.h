// Pattern effects: the canvas covered with a repeated tile. The tile is a scaled copy of the
// layer ("Patternizer") or a picture a script file renders ("Pattern Explorer", the
// "Backgrounds" family), distorted by a fixed chain of numbered effects before it is laid.
// The "Texturize" families lay a tiled script picture as a relief: "Texturize Emboss"
// embosses the layer's colours with it, "Texturize Bump" shades it and merges it into the
// layer in a texturize blend mode.
#pragma once
#include <cstdint>
#include <vector>

#include "core/picture_view.h"
#include "effects/effect_step.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {

// One run of the tile chain: a numbered effect and its slots.
struct TileChainStep {
    int32_t number;
    ScriptSlots slots;
};

// The runs that distort a tileWidth x tileHeight tile before it is repeated, in order: a
// turn (slider 4 off the middle), waves (slider 1 or 2 up), a sine distortion (slider 3 up),
// a twirl (flag 2 = 1), a tilt (slider 5 off the middle), and always a kaleidoscope centred
// by the random value (mirrored wedges; flag 1 doubles them).
std::vector<TileChainStep> TileChainSteps(const EffectParams& params, int32_t tileWidth, int32_t tileHeight);
// Runs the chain on the tile (RGBA32, a view of four channels) in place; a run that cannot
// run leaves the tile as it was, and so does a view of another channel count.
void RunTileChain(BytePicture tile, const EffectParams& params);

bool StepPatternizer(const EffectCall& call, const FramePictures& pictures);
bool StepPatternExplorer(const EffectCall& call, const FramePictures& pictures);
bool StepBackgrounds(const EffectCall& call, const FramePictures& pictures);
bool StepTexturizeEmboss(const EffectCall& call, const FramePictures& pictures);
bool StepTexturizeBump(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
