// The numbered effects of the effect-script library, by family: each changes an RGBA32
// picture (rows packed) in place from its value slots; false when it could not run.
#pragma once
#include <cstdint>

#include "imaging/effect_scripts/numbered_effects.h"

namespace calv {

// Geometric numbered effects: the picture moved around (a map computed once per run, resampled). (imaging/effect_scripts/script_distortions.cpp)
bool scriptTwirl(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptSineDistortion(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptWaves(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptDivider(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptCarpet(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptVoxel(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptGlass(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptKaleidoscope(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptZoom(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptRotate(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptSeamless(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptTilt(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptScratch(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);

// Numbered filters: colour, edges, relief and rank filters on the picture. (imaging/effect_scripts/script_pixel_effects.cpp)
bool scriptEdge(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptEmboss(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptMaximum(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptMinimum(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptBump(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptColourize(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);

// Numbered generators: shapes, noise and plasma drawn over the picture in a colour, from a seed. (imaging/effect_scripts/script_generators.cpp)
bool scriptLines(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptCircles(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptRectangles(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptSplines(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptPlasma(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptPerlinNoise(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptBlobs(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptNoise(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptSinePlasma(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptWorms(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptPattern(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptPoints(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptFractalPlasma(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptTrees(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);
bool scriptFibers(const ScriptSlots& slots, uint8_t* rgba, int32_t width, int32_t height);

}  // namespace calv
