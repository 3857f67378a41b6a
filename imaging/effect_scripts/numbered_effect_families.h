// The numbered effects of the effect-script library, by family: each changes an RGBA32
// picture (a view of four channels, rows any distance apart) in place from its value slots;
// false when it could not run or the view is not an RGBA32 picture.
#pragma once
#include <cstdint>

#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {

// Geometric numbered effects: the picture moved around (a map computed once per run, resampled). (imaging/effect_scripts/script_distortions.cpp)
bool ScriptTwirl(const ScriptSlots& slots, BytePicture rgba);
bool ScriptSineDistortion(const ScriptSlots& slots, BytePicture rgba);
bool ScriptWaves(const ScriptSlots& slots, BytePicture rgba);
bool ScriptDivider(const ScriptSlots& slots, BytePicture rgba);
bool ScriptCarpet(const ScriptSlots& slots, BytePicture rgba);
bool ScriptVoxel(const ScriptSlots& slots, BytePicture rgba);
bool ScriptGlass(const ScriptSlots& slots, BytePicture rgba);
bool ScriptKaleidoscope(const ScriptSlots& slots, BytePicture rgba);
bool ScriptZoom(const ScriptSlots& slots, BytePicture rgba);
bool ScriptRotate(const ScriptSlots& slots, BytePicture rgba);
bool ScriptSeamless(const ScriptSlots& slots, BytePicture rgba);
bool ScriptTilt(const ScriptSlots& slots, BytePicture rgba);
bool ScriptScratch(const ScriptSlots& slots, BytePicture rgba);

// Numbered filters: colour, edges, relief and rank filters on the picture. (imaging/effect_scripts/script_pixel_effects.cpp)
bool ScriptEdge(const ScriptSlots& slots, BytePicture rgba);
bool ScriptEmboss(const ScriptSlots& slots, BytePicture rgba);
bool ScriptMaximum(const ScriptSlots& slots, BytePicture rgba);
bool ScriptMinimum(const ScriptSlots& slots, BytePicture rgba);
bool ScriptBump(const ScriptSlots& slots, BytePicture rgba);
bool ScriptColourize(const ScriptSlots& slots, BytePicture rgba);

// Numbered generators: shapes, noise and plasma drawn over the picture in a colour, from a seed. (imaging/effect_scripts/script_generators.cpp)
bool ScriptLines(const ScriptSlots& slots, BytePicture rgba);
bool ScriptCircles(const ScriptSlots& slots, BytePicture rgba);
bool ScriptRectangles(const ScriptSlots& slots, BytePicture rgba);
bool ScriptSplines(const ScriptSlots& slots, BytePicture rgba);
bool ScriptPlasma(const ScriptSlots& slots, BytePicture rgba);
bool ScriptPerlinNoise(const ScriptSlots& slots, BytePicture rgba);
bool ScriptBlobs(const ScriptSlots& slots, BytePicture rgba);
bool ScriptNoise(const ScriptSlots& slots, BytePicture rgba);
bool ScriptSinePlasma(const ScriptSlots& slots, BytePicture rgba);
bool ScriptWorms(const ScriptSlots& slots, BytePicture rgba);
bool ScriptPattern(const ScriptSlots& slots, BytePicture rgba);
bool ScriptPoints(const ScriptSlots& slots, BytePicture rgba);
bool ScriptFractalPlasma(const ScriptSlots& slots, BytePicture rgba);
bool ScriptTrees(const ScriptSlots& slots, BytePicture rgba);
bool ScriptFibers(const ScriptSlots& slots, BytePicture rgba);

}  // namespace calv
