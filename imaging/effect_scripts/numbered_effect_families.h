// The numbered effects of the effect-script library, by family: each changes an RGBA32
// picture (a view of four channels, rows any distance apart) in place from its value slots;
// false when it could not run or the view is not an RGBA32 picture.
#pragma once
#include <cstdint>

#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {

// Geometric numbered effects: the picture moved around (a map computed once per run, resampled). (imaging/effect_scripts/script_distortions.cpp)
bool scriptTwirl(const ScriptSlots& slots, BytePicture rgba);
bool scriptSineDistortion(const ScriptSlots& slots, BytePicture rgba);
bool scriptWaves(const ScriptSlots& slots, BytePicture rgba);
bool scriptDivider(const ScriptSlots& slots, BytePicture rgba);
bool scriptCarpet(const ScriptSlots& slots, BytePicture rgba);
bool scriptVoxel(const ScriptSlots& slots, BytePicture rgba);
bool scriptGlass(const ScriptSlots& slots, BytePicture rgba);
bool scriptKaleidoscope(const ScriptSlots& slots, BytePicture rgba);
bool scriptZoom(const ScriptSlots& slots, BytePicture rgba);
bool scriptRotate(const ScriptSlots& slots, BytePicture rgba);
bool scriptSeamless(const ScriptSlots& slots, BytePicture rgba);
bool scriptTilt(const ScriptSlots& slots, BytePicture rgba);
bool scriptScratch(const ScriptSlots& slots, BytePicture rgba);

// Numbered filters: colour, edges, relief and rank filters on the picture. (imaging/effect_scripts/script_pixel_effects.cpp)
bool scriptEdge(const ScriptSlots& slots, BytePicture rgba);
bool scriptEmboss(const ScriptSlots& slots, BytePicture rgba);
bool scriptMaximum(const ScriptSlots& slots, BytePicture rgba);
bool scriptMinimum(const ScriptSlots& slots, BytePicture rgba);
bool scriptBump(const ScriptSlots& slots, BytePicture rgba);
bool scriptColourize(const ScriptSlots& slots, BytePicture rgba);

// Numbered generators: shapes, noise and plasma drawn over the picture in a colour, from a seed. (imaging/effect_scripts/script_generators.cpp)
bool scriptLines(const ScriptSlots& slots, BytePicture rgba);
bool scriptCircles(const ScriptSlots& slots, BytePicture rgba);
bool scriptRectangles(const ScriptSlots& slots, BytePicture rgba);
bool scriptSplines(const ScriptSlots& slots, BytePicture rgba);
bool scriptPlasma(const ScriptSlots& slots, BytePicture rgba);
bool scriptPerlinNoise(const ScriptSlots& slots, BytePicture rgba);
bool scriptBlobs(const ScriptSlots& slots, BytePicture rgba);
bool scriptNoise(const ScriptSlots& slots, BytePicture rgba);
bool scriptSinePlasma(const ScriptSlots& slots, BytePicture rgba);
bool scriptWorms(const ScriptSlots& slots, BytePicture rgba);
bool scriptPattern(const ScriptSlots& slots, BytePicture rgba);
bool scriptPoints(const ScriptSlots& slots, BytePicture rgba);
bool scriptFractalPlasma(const ScriptSlots& slots, BytePicture rgba);
bool scriptTrees(const ScriptSlots& slots, BytePicture rgba);
bool scriptFibers(const ScriptSlots& slots, BytePicture rgba);

}  // namespace calv
