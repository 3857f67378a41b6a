/*
 * Keeps a table of numbered picture effects and looks effects up by number. Each entry pairs a
 * number and a name with the function that runs the effect and a description of the parameter
 * slots it reads. ScriptRun prepares one call: add selects an effect and clears the slots, set
 * fills slots, and execute hands the slots and an RGBA buffer to the selected function. The calls
 * must come in that order, because add wipes any slots set before it and execute fails while no
 * effect is selected.
 */
#include "imaging/numbered_effects.h"

#include <algorithm>

#include "imaging/numbered_effect_families.h"

namespace calv {
namespace {

// The numbered effects, in number order: number, name, function, slots.
constexpr NumberedEffect kNumberedEffects[] = {
    {1, "lines", scriptLines,
     "3 seed; 4 count; 5 length (px); 6 angle (degrees); 7 width (px); 8-10 colour; 14 style; "
     "15 across the whole picture; 16 rays from the centre; 17 angle spread (%); 18 length variation (%)"},
    {2, "circles", scriptCircles,
     "3 seed; 4 count; 5 diameter (px); 7 line width (px); 8-10 colour; 14 style; 15 filled; 16 ellipses; "
     "17 line width variation (%); 18 size variation (%)"},
    {3, "rectangles", scriptRectangles,
     "3 seed; 4 count; 5 width (px); 6 height (px); 7 line width (px); 8-10 colour; 14 style; 15 filled; "
     "16 turned; 17 line width variation (%); 18 size variation (%)"},
    {4, "splines", scriptSplines,
     "3 seed; 4 count; 5 curvature (0..64); 7 length (px); 8 line width (px); 9-11 colour; 15 style; "
     "16 closed loops; 17 line width variation (%); 18 length variation (%)"},
    {5, "plasma", scriptPlasma,
     "3 seed; 4 roughness (0..500); 5-7 colour; 11 style; 12 veins"},
    {6, "twirl", scriptTwirl,
     "3 angle (degrees, -360..360); 4 radius (% of the half diagonal); 5 strength (%); 7 switch"},
    {11, "Perlin noise", scriptPerlinNoise,
     "3 seed; 4 scale across, 5 scale down (1..101, % of half the picture); 6-8 colour; 12 style; 13 turbulence"},
    {13, "sine distortion", scriptSineDistortion,
     "3 amplitude x (px); 4 amplitude y (px); 5 waves x; 6 waves y; 7 phase x; 8 phase y; 9 switch"},
    {16, "waves", scriptWaves,
     "3 wavelength; 4 amplitude; 5 switch; 6 direction (degrees)"},
    {17, "divider", scriptDivider,
     "3 divisions across; 4 divisions down"},
    {18, "carpet", scriptCarpet,
     "3 tile width; 4 tile height"},
    {19, "edge", scriptEdge,
     "3 threshold (0..255); 4 strength; 5 width"},
    {20, "blobs", scriptBlobs,
     "3 seed; 4 count; 5 diameter (px); 7-9 colour; 13 style; 14 soft"},
    {21, "noise", scriptNoise,
     "3 seed; 4 cell width (px); 5 cell height (px); 6 density (%); 7-9 colour; 13 style; 14 coloured"},
    {22, "voxel", scriptVoxel,
     "3 block size (px)"},
    {23, "emboss", scriptEmboss,
     "3 depth (1..256); 4 azimuth (degrees); 5 elevation (degrees); 7 mix"},
    {24, "sine plasma", scriptSinePlasma,
     "3 waves across; 4 waves down; 5 phase across; 6 phase down (250 = a whole turn); 7-9 colour; 13 style"},
    {25, "maximum", scriptMaximum,
     "3 radius (px)"},
    {26, "minimum", scriptMinimum,
     "3 radius (px)"},
    {27, "bump", scriptBump,
     "3 depth (1..256); 4 light height; 5 light offset"},
    {28, "colorize", scriptColorize,
     "3 hue; 4 saturation; 5 lightness (each 0..255)"},
    {37, "worms", scriptWorms,
     "3 seed; 4 count; 5 length (px); 6 turn (0..1000); 7 width (px); 8-10 colour; 14 style; 15 tapered; "
     "16 length variation (%)"},
    {39, "glass tiles", scriptGlass,
     "3 seed; 4 tile size; 5 refraction"},
    {42, "pattern", scriptPattern,
     "3 size (px); 4 spacing (px); 5 line width (px); 6 kind (0 stripes, 1 checks, 2 dots, 3 grid, 4 zigzag, "
     "5 diamonds, 6 rings, 7 crosses, 8 waves); 10 style; 11 row offset (%); 12 rotation (100 = 180 degrees); "
     "13 black"},
    {43, "points", scriptPoints,
     "3 seed; 4 count; 5 diameter (px); 6-8 colour; 12 style; 13 square; 14 size variation (%)"},
    {49, "kaleidoscope", scriptKaleidoscope,
     "3 centre x (px); 4 centre y (px); 5 wedges; 6 style"},
    {50, "zoom", scriptZoom,
     "3 zoom (per mille, 1000 = none); 4 centre offset x; 5 centre offset y (per mille of the half side, -1000..1000); 7 switch"},
    {51, "rotate", scriptRotate,
     "3 angle (degrees, clockwise); 4 size (%, 100 = as it is)"},
    {52, "seamless", scriptSeamless,
     "3 blend width (% of the picture)"},
    {54, "tilt", scriptTilt,
     "3 tilt x; 4 tilt y (per mille, -1000..1000)"},
    {55, "fractal plasma", scriptFractalPlasma,
     "3 seed; 4-6 colour; 10 style; 11 marble"},
    {56, "scratch", scriptScratch,
     "3 seed; 4 count; 5 length; 6 angle (degrees); 7, 9 switches"},
    {58, "trees", scriptTrees,
     "3 seed; 4 count; 5 trunk length (px); 6 spread (0..10); 8 trunk width (px); 9-11 colour; 15 style; "
     "16 leaves; 17 irregularity (%); 19 depth (0..100)"},
    {59, "fibers", scriptFibers,
     "3 seed; 4 density (per 100000 px); 5 length (px); 6 waviness (px); 7 waves; 8-10 colour; "
     "11 direction spread (%); 12 direction (100 = 180 degrees); 16 style"},
};

}  // namespace

// A view over the whole table in number order, with no copy made.
std::span<const NumberedEffect> numberedEffects() { return kNumberedEffects; }

// Binary search, which depends on the table staying sorted by ascending number. A number that
// falls between entries, such as 7 between 6 and 11, returns null.
const NumberedEffect* findNumberedEffect(int32_t number) {
    // lower_bound stops at the first entry whose number is not below the one asked for.
    const auto it = std::lower_bound(std::begin(kNumberedEffects), std::end(kNumberedEffects), number,
                                     [](const NumberedEffect& e, int32_t n) { return e.number < n; });
    // That position may be past the end or hold a larger number, so both are checked. For example,
    // 12 lands on 13 and gives null.
    return it != std::end(kNumberedEffects) && it->number == number ? it : nullptr;
}

bool ScriptRun::add(int32_t number) {
    // An unknown number leaves effect_ null, so a later execute returns false rather than running
    // a previously chosen effect.
    effect_ = findNumberedEffect(number);
    // The slots are reset on every add, so values set for one effect never carry into the next.
    slots_ = {};
    return effect_ != nullptr;
}

// Slots below kFirstScriptSlot, or from kScriptSlotCount on, are ignored without error, which
// keeps every write inside slots_.values.
void ScriptRun::set(int32_t slot, int32_t value) {
    if (slot >= kFirstScriptSlot && slot < kScriptSlotCount) slots_.values[slot] = value;
}

// The effect's function is reached only with a selected effect, a non-null buffer and positive
// sizes, and its own result is returned.
bool ScriptRun::execute(uint8_t* rgba, int32_t width, int32_t height) const {
    if (!effect_ || !rgba || width <= 0 || height <= 0) return false;
    return effect_->run(slots_, rgba, width, height);
}

}  // namespace calv
