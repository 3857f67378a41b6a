/*
 * Holds the table of numbered effects and the lookup and run object built on it. The table is
 * sorted ascending by number with no duplicates, which FindNumberedEffect relies on for its binary
 * search. ScriptRun::add stores the entry found and zeroes the slots, set fills slots 3..19, and
 * execute passes the slots and the picture to that entry's function. Calls must come in the order
 * add, set, execute, because each add wipes any slot set before it. The table is a namespace-scope
 * constant, so the span and pointers handed out stay valid for the whole program.
 */
#include "imaging/effect_scripts/numbered_effects.h"

#include <algorithm>

#include "imaging/effect_scripts/numbered_effect_families.h"

namespace calv {
namespace {

// The numbered effects, in number order: number, name, function, slots.
constexpr NumberedEffect kNumberedEffects[] = {
    {1, "lines", ScriptLines,
     "3 seed; 4 count; 5 length (px); 6 angle (degrees); 7 width (px); 8-10 colour; 14 style; "
     "15 across the whole picture; 16 rays from the centre; 17 angle spread (%); 18 length variation (%)"},
    {2, "circles", ScriptCircles,
     "3 seed; 4 count; 5 diameter (px); 7 line width (px); 8-10 colour; 14 style; 15 filled; 16 ellipses; "
     "17 line width variation (%); 18 size variation (%)"},
    {3, "rectangles", ScriptRectangles,
     "3 seed; 4 count; 5 width (px); 6 height (px); 7 line width (px); 8-10 colour; 14 style; 15 filled; "
     "16 turned; 17 line width variation (%); 18 size variation (%)"},
    {4, "splines", ScriptSplines,
     "3 seed; 4 count; 5 curvature (0..64); 7 length (px); 8 line width (px); 9-11 colour; 15 style; "
     "16 closed loops; 17 line width variation (%); 18 length variation (%)"},
    {5, "plasma", ScriptPlasma,
     "3 seed; 4 roughness (0..500); 5-7 colour; 11 style; 12 veins"},
    {6, "twirl", ScriptTwirl,
     "3 angle at each cell's centre (degrees, clockwise, -3600..3600); 4 cells across; 5 cells down (1..1000); 7 switch: alternate the direction cell by cell"},
    {11, "Perlin noise", ScriptPerlinNoise,
     "3 seed; 4 scale across, 5 scale down (1..101, % of half the picture); 6-8 colour; 12 style; 13 turbulence"},
    {13, "sine distortion", ScriptSineDistortion,
     "3 amplitude x; 4 amplitude y (px, held below folding); 5 waves x (periods down the picture); 6 waves y (periods across); 7 phase x (px of the width); 8 phase y (px of the height); 9 switch: wrap around the edges"},
    {16, "waves", ScriptWaves,
     "3 wavelength (px, at least 4); 4 amplitude (px, at most the wavelength / 2 pi); 5 switch: parallel waves (0 = rings about the centre); 6 direction of the waves, or phase of the rings (degrees)"},
    {17, "divider", ScriptDivider,
     "3 panels across; 4 panels down (odd columns and rows of panels mirrored)"},
    {18, "carpet", ScriptCarpet,
     "3 tile width; 4 tile height (px, at least 4)"},
    {19, "edge", ScriptEdge,
     "3 threshold (0..255); 4 strength (0..100); 5 width (0..100); 6 switch: white lines on black"},
    {20, "blobs", ScriptBlobs,
     "3 seed; 4 count; 5 diameter (px); 7-9 colour; 13 style; 14 soft"},
    {21, "noise", ScriptNoise,
     "3 seed; 4 cell width (px); 5 cell height (px); 6 density (%); 7-9 colour; 13 style; 14 coloured"},
    {22, "voxel", ScriptVoxel,
     "3 block size (px, at least 2)"},
    {23, "emboss", ScriptEmboss,
     "3 depth (1..1000); 4 azimuth (degrees, counter-clockwise from the right); 5 elevation (degrees); 7 colour mixed in (0..100 %)"},
    {24, "sine plasma", ScriptSinePlasma,
     "3 waves across; 4 waves down; 5 phase across; 6 phase down (250 = a whole turn); 7-9 colour; 13 style"},
    {25, "maximum", ScriptMaximum,
     "3 radius (px, 1..100)"},
    {26, "minimum", ScriptMinimum,
     "3 radius (px, 1..100)"},
    {27, "bump", ScriptBump,
     "3 depth (1..1000); 4 light height (1..1000); 5 light offset toward the top left (-1000..1000)"},
    {28, "colorize", ScriptColourize,
     "3 hue; 4 saturation (each 0..255); 5 lightness (128 = kept, 0 = black, 255 = white)"},
    {37, "worms", ScriptWorms,
     "3 seed; 4 count; 5 length (px); 6 turn (0..1000); 7 width (px); 8-10 colour; 14 style; 15 tapered; "
     "16 length variation (%)"},
    {39, "glass tiles", ScriptGlass,
     "3 seed; 4 tile size (px, at least 4); 5 refraction (0..100)"},
    {42, "pattern", ScriptPattern,
     "3 size (px); 4 spacing (px); 5 line width (px); 6 kind (0 stripes, 1 checks, 2 dots, 3 grid, 4 zigzag, "
     "5 diamonds, 6 rings, 7 crosses, 8 waves); 10 style; 11 row offset (%); 12 rotation (100 = 180 degrees); "
     "13 black"},
    {43, "points", ScriptPoints,
     "3 seed; 4 count; 5 diameter (px); 6-8 colour; 12 style; 13 square; 14 size variation (%)"},
    {49, "kaleidoscope", ScriptKaleidoscope,
     "3 centre x (px); 4 centre y (px); 5 wedges (at least 2); 6 style (0 = mirrored wedges, else turned copies)"},
    {50, "zoom", ScriptZoom,
     "3 share of the side shown (per mille, 1000 = none, smaller zooms in); 4 fixed point x; 5 fixed point y (per mille of the half side from the middle, -1000..1000); 7 switch: crisp pixels"},
    {51, "rotate", ScriptRotate,
     "3 angle (degrees, clockwise); 4 size (%, 100 = as it is, 1..1000)"},
    {52, "seamless", ScriptSeamless,
     "3 blend width (0..300, 300 = from the edges to the middle)"},
    {54, "tilt", ScriptTilt,
     "3 tilt x; 4 tilt y (per mille, -1000..1000; positive brings the left or bottom side nearer)"},
    {55, "fractal plasma", ScriptFractalPlasma,
     "3 seed; 4-6 colour; 10 style; 11 marble"},
    {56, "scratch", ScriptScratch,
     "3 seed; 4 count; 5 length (px); 6 angle (degrees); 7 switch: dark scratches; 9 switch: random directions"},
    {58, "trees", ScriptTrees,
     "3 seed; 4 count; 5 trunk length (px); 6 spread (0..10); 8 trunk width (px); 9-11 colour; 15 style; "
     "16 leaves; 17 irregularity (%); 19 depth (0..100)"},
    {59, "fibers", ScriptFibers,
     "3 seed; 4 density (per 100000 px); 5 length (px); 6 waviness (px); 7 waves; 8-10 colour; "
     "11 direction spread (%); 12 direction (100 = 180 degrees); 16 style"},
};

}  // namespace

// The span covers the whole constant table in number order, so callers can list every effect with
// its slot text without copying.
std::span<const NumberedEffect> NumberedEffects() { return kNumberedEffects; }

const NumberedEffect* FindNumberedEffect(int32_t number) {
    // The search is binary, so the table must stay sorted by number: an entry inserted out of
    // order can make its neighbours unfindable. The comparator orders an entry before a bare
    // number, which is the form lower_bound takes.
    const auto it = std::lower_bound(std::begin(kNumberedEffects), std::end(kNumberedEffects), number,
                                     [](const NumberedEffect& e, int32_t n) { return e.number < n; });
    // lower_bound yields the first entry not below the number, so a gap must be checked. For
    // example, 7 lands on entry 11, which is not equal, so the result is null; 60 lands past the
    // end and is also null.
    return it != std::end(kNumberedEffects) && it->number == number ? it : nullptr;
}

bool ScriptRun::add(int32_t number) {
    // A failed lookup still overwrites the previous effect with null, so execute then returns
    // false and does not fall back to the earlier effect.
    effect_ = FindNumberedEffect(number);
    // Slots are reset on every add, whether or not the lookup succeeds, so values set for one
    // effect never leak into the next. Every unset slot reads as 0.
    slots_ = {};
    return effect_ != nullptr;
}

void ScriptRun::set(int32_t slot, int32_t value) {
    // Slots 0..2 and anything from 20 up are dropped silently. This keeps the write inside the
    // 20-entry array whatever int32 arrives.
    if (slot >= kFirstScriptSlot && slot < kScriptSlotCount) slots_.values[slot] = value;
}

bool ScriptRun::execute(BytePicture rgba) const {
    // The run is refused before the effect function is reached when add has not found an effect,
    // or when the view is empty or does not have four channels.
    if (!effect_ || !IsScriptPicture(rgba)) return false;
    // execute is const and leaves the slots untouched, so one run can be executed on several
    // pictures in turn with the same settings.
    return effect_->run(slots_, rgba);
}

}  // namespace calv
