/*
 * Builds the value slots for each script effect from the parameter block and canvas size, and runs
 * the matching numbered effect on the source picture. A step finds its recipe in kRecipes by the
 * row's name. RunScript then adds the effect number, sets every slot from kFirstScriptSlot up, and
 * executes on the RGBA32 view in place. Alpha-carrying distortions run the effect twice: first on
 * a picture whose red holds the alpha, so the moved alpha can be read back, then on the refreshed
 * source colours. After the second run the moved alpha is restored and the pixels are written back
 * through the mask.
 */
#include "effects/script/script_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "core/picture_view.h"
#include "core/plane.h"
#include "effects/frames.h"
#include "mask/adjust.h"

namespace calv {
namespace {

// Recipes number parameters from 1; percent(k − 1) reads the k-th.
double Percent(const EffectParams& a, int k) { return double(a.percent(k - 1)); }
// p / 3 and p / 4 as the recipes write them: products with a 32-bit float constant.
double Third(const EffectParams& a, int k) { return double(a.percent(k - 1) * 0.33333334f); }
double Quarter(const EffectParams& a, int k) { return double(a.percent(k - 1) * 0.25f); }
// The flag is read as an unsigned byte, so it is 0..255 and never negative.
int32_t Flag(const EffectParams& a, int k) { return uint8_t(a.flags[k - 1]); }

// Each call sets one slot and returns the writer, so calls can be chained in any order; slots
// never named keep the value ScriptSlots was built with.
struct SlotWriter {
    ScriptSlots s;
    SlotWriter& operator()(int32_t slot, int32_t value) {
        s.values[slot] = value;
        return *this;
    }
};

// The generator colour into three consecutive slots from `first`: the effect colour when
// option 1 is set, else white.
void ColourSlots(SlotWriter& w, const EffectParams& a, int32_t first) {
    const bool own = a.option1 != 0;
    w(first, own ? a.red : 255)(first + 1, own ? a.green : 255)(first + 2, own ? a.blue : 255);
}
// Area units times a percentage: (double) units x the float p, truncated.
int32_t Units(int32_t w, int32_t h, int64_t per, const EffectParams& a, int k) {
    // A 640x480 canvas with per 10000 gives 30 units; p = 50 then gives 1500.
    return Truncated(double(AreaUnits(w, h, per)) * double(a.percent(k - 1)));
}

using A = const EffectParams&;

// Distortions that carry the alpha along.
ScriptSlots Twirl(A a, int32_t, int32_t) {
    // Slot 3 is p1 × 7.2 − 360, so p1 = 50 gives 0 and p1 = 0 gives −360. Slots 4 and 5 are held
    // at 1 or more.
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 7.2 - 360))(4, Truncated(std::max(Percent(a, 2), 1.0)))(5, Truncated(std::max(Percent(a, 3), 1.0)))(
               7, Flag(a, 1))
        .s;
}
ScriptSlots SineDistortion(A a, int32_t w, int32_t h) {
    // Slots 3, 4, 7 and 8 scale with the canvas side: on a 400-wide canvas p1 = 25 gives 100, and
    // p5 = 25 gives 99 for slot 7.
    return SlotWriter{}(3, Truncated(w * 0.01 * Percent(a, 1)))(4, Truncated(h * 0.01 * Percent(a, 2)))(5, Truncated(Third(a, 3)))(6, Truncated(Third(a, 4)))(
               7, Truncated(w * 0.01 * Percent(a, 5) - 1))(8, Truncated(h * 0.01 * Percent(a, 6) - 1))(9, Flag(a, 1))
        .s;
}
// Slot 6 takes option 1 unchanged.
ScriptSlots Kaleidoscope(A a, int32_t w, int32_t h) {
    return SlotWriter{}(3, Truncated(w * 0.01 * Percent(a, 1)))(4, Truncated(h * 0.01 * Percent(a, 2)))(5, Truncated(Third(a, 3)))(6, a.option1).s;
}
// Slot 3 carries the random value unchanged; slot 8 is never set.
ScriptSlots ScratchSlots(A a, int32_t, int32_t) {
    return SlotWriter{}(3, a.randomValue)(4, Truncated(Percent(a, 1)))(5, Truncated(Percent(a, 2) * 4))(6, Truncated(Percent(a, 3) * 3.6))(7, Flag(a, 1))(
               9, Flag(a, 2))
        .s;
}
ScriptSlots Waves(A a, int32_t, int32_t) {
    // Slots are written out of numeric order; only the slot number decides where a value goes.
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 10))(4, Truncated(Percent(a, 2) * 5))(6, Truncated(Percent(a, 3) * 3.6))(5, Flag(a, 1)).s;
}
ScriptSlots Divider(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1)))(4, Truncated(Percent(a, 2))).s; }
ScriptSlots Carpet(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1) * 5))(4, Truncated(Percent(a, 2) * 5)).s; }
ScriptSlots Glass(A a, int32_t, int32_t) {
    return SlotWriter{}(3, a.randomValue)(4, Truncated(Percent(a, 1) * 10))(5, Truncated(Quarter(a, 2))).s;
}
ScriptSlots Voxel(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1) + 4)).s; }
ScriptSlots Zoom(A a, int32_t, int32_t) {
    // Slots 4 and 5 are p × 20 − 1000, so p = 50 gives 0 and p = 0 gives −1000. Slot 3 is p1 × 10
    // + 1, so p1 = 0 gives 1.
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 10 + 1))(4, Truncated(Percent(a, 2) * 20 - 1000))(5, Truncated(Percent(a, 3) * 20 - 1000))(7, Flag(a, 1))
        .s;
}
ScriptSlots Rotate(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1) * 7.2 - 360))(4, Truncated(Percent(a, 2) * 10)).s; }
ScriptSlots Tilt(A a, int32_t, int32_t) {
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 20 - 1000))(4, Truncated(Percent(a, 2) * 20 - 1000)).s;
}
ScriptSlots Seamless(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1) * 3)).s; }

// Filters.
ScriptSlots Colourize(A a, int32_t, int32_t) {
    // Each value is p × 2.559, truncated; p = 100 gives 255.
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 2.559))(4, Truncated(Percent(a, 2) * 2.559))(5, Truncated(Percent(a, 3) * 2.559)).s;
}
ScriptSlots Edge(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Percent(a, 1) * 2.559))(4, Truncated(Percent(a, 2)))(5, Truncated(Percent(a, 3))).s; }
ScriptSlots Bump(A a, int32_t, int32_t) {
    // Slot 5 is p3 × 0.5 − 25, so p3 = 50 gives 0.
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 2.559 + 1))(4, Truncated(Percent(a, 2) * 0.5 + 1))(5, Truncated(Percent(a, 3) * 0.5 - 25)).s;
}
ScriptSlots Emboss2(A a, int32_t, int32_t) {
    return SlotWriter{}(3, Truncated(Percent(a, 1) * 2.559 + 1))(4, Truncated(Percent(a, 2) * 3.6))(5, Truncated(Percent(a, 3) * 1.8))(7, Truncated(Percent(a, 4))).s;
}
// Maximum and Minimum share this builder. The single radius slot is p1/4 + 1; p1 = 10 gives 3.5,
// truncated to 3.
ScriptSlots RankRadius(A a, int32_t, int32_t) { return SlotWriter{}(3, Truncated(Quarter(a, 1) + 1)).s; }

// Generators: the remapped choice goes to the slot each names first.
SlotWriter GeneratorSlots(A a, int32_t choiceSlot) { return SlotWriter{}(choiceSlot, RemapGeneratorChoice(a.option2)); }
ScriptSlots Lines(A a, int32_t w, int32_t h) {
    // Each generator starts from the remapped choice in its own choice slot, and ColourSlots adds
    // its three colour slots.
    SlotWriter s = GeneratorSlots(a, 14);
    // Slot 6 is p4 × 0.01 × 360, so p4 = 50 gives 180.
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 10))(18, Truncated(Percent(a, 3)))(6, Truncated(Percent(a, 4) * 0.01 * 360))(
        7, Truncated(Quarter(a, 5)))(17, Truncated(Percent(a, 6)))(15, Flag(a, 1))(16, Flag(a, 2));
    ColourSlots(s, a, 8);
    return s.s;
}
ScriptSlots Points(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 12);
    s(3, a.randomValue)(4, Units(w, h, 1000, a, 1))(5, Truncated(Quarter(a, 2)))(14, Truncated(Percent(a, 3)))(13, Flag(a, 1));
    ColourSlots(s, a, 6);
    return s.s;
}
ScriptSlots Circles(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 14);
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 10))(18, Truncated(Percent(a, 3)))(7, Truncated(Quarter(a, 4)))(
        17, Truncated(Percent(a, 5)))(15, Flag(a, 1))(16, Flag(a, 2));
    ColourSlots(s, a, 8);
    return s.s;
}
ScriptSlots Rectangles(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 14);
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 10))(6, Truncated(Percent(a, 3) * 10))(18, Truncated(Percent(a, 4)))(
        7, Truncated(Quarter(a, 5)))(17, Truncated(Percent(a, 6)))(15, Flag(a, 1))(16, Flag(a, 2));
    ColourSlots(s, a, 8);
    return s.s;
}
ScriptSlots Splines(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 15);
    // Slot 5 is p2 × 0.64; p2 = 50 gives 32.
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 0.64))(7, Truncated(Percent(a, 3) * 10))(18, Truncated(Percent(a, 4)))(
        8, Truncated(Quarter(a, 5)))(17, Truncated(Percent(a, 6)))(16, Flag(a, 1));
    ColourSlots(s, a, 9);
    return s.s;
}
ScriptSlots Worms(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 14);
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 10))(6, Truncated(Percent(a, 3) * 10))(7, Truncated(Quarter(a, 4)))(
        16, Truncated(Percent(a, 5)))(15, Flag(a, 1));
    ColourSlots(s, a, 8);
    return s.s;
}
ScriptSlots Fibers(A a, int32_t, int32_t) {
    SlotWriter s = GeneratorSlots(a, 16);
    s(3, a.randomValue)(4, Truncated(Percent(a, 1) + 4))(5, Truncated(Percent(a, 2) * 10))(6, Truncated(Quarter(a, 3)))(12, Truncated(Percent(a, 4)))(
        7, Truncated(Quarter(a, 5)))(11, Truncated(Percent(a, 6)));
    ColourSlots(s, a, 8);
    return s.s;
}
ScriptSlots Trees(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 15);
    // Slot 6 is p4 × 0.1 truncated, so any p4 below 10 gives 0.
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(19, Truncated(Percent(a, 2)))(5, Truncated(Percent(a, 3) * 10))(6, Truncated(Percent(a, 4) * 0.1))(
        8, Truncated(Quarter(a, 5)))(17, Truncated(Percent(a, 6)))(16, Flag(a, 1));
    ColourSlots(s, a, 9);
    return s.s;
}
ScriptSlots Noise(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 13);
    s(3, a.randomValue);
    // With flag 2 set, slots 4 and 5 are fractions of the canvas: on a 200-wide canvas p1 = 10
    // gives 21. Without flag 2, p1 = 10 gives 11.
    if (Flag(a, 2) != 0)
        s(4, Truncated(Percent(a, 1) * 0.01 * w + 1))(5, Truncated(Percent(a, 2) * 0.01 * h + 1));
    else
        s(4, Truncated(Percent(a, 1) + 1))(5, Truncated(Percent(a, 2) + 1));
    s(6, Truncated(Percent(a, 3)))(14, Flag(a, 1));
    ColourSlots(s, a, 7);
    return s.s;
}
ScriptSlots Blobs(A a, int32_t w, int32_t h) {
    SlotWriter s = GeneratorSlots(a, 13);
    s(3, a.randomValue)(4, Units(w, h, 10000, a, 1))(5, Truncated(Percent(a, 2) * 10))(14, Flag(a, 1));
    ColourSlots(s, a, 7);
    return s.s;
}
ScriptSlots Plasma(A a, int32_t, int32_t) {
    SlotWriter s = GeneratorSlots(a, 11);
    s(3, a.randomValue)(4, Truncated(Percent(a, 1) * 5))(12, Flag(a, 1));
    ColourSlots(s, a, 5);
    return s.s;
}
ScriptSlots SinePlasma(A a, int32_t, int32_t) {
    SlotWriter s = GeneratorSlots(a, 13);
    // Slot 3 takes p1/3 rather than the random value.
    s(3, Truncated(Third(a, 1)))(4, Truncated(Third(a, 2)))(5, Truncated(Percent(a, 3) * 2.5))(6, Truncated(Percent(a, 4) * 2.5));
    ColourSlots(s, a, 7);
    return s.s;
}
ScriptSlots FractalPlasma(A a, int32_t, int32_t) {
    SlotWriter s = GeneratorSlots(a, 10);
    s(3, a.randomValue)(11, Flag(a, 1));
    ColourSlots(s, a, 4);
    return s.s;
}
ScriptSlots PerlinNoise(A a, int32_t, int32_t) {
    SlotWriter s = GeneratorSlots(a, 12);
    s(3, a.randomValue)(4, Truncated(Percent(a, 1) + 1))(5, Truncated(Percent(a, 2) + 1))(13, Flag(a, 1));
    ColourSlots(s, a, 6);
    return s.s;
}
ScriptSlots Pattern(A a, int32_t, int32_t) {
    // No colour: option 1 is passed as a value.
    return GeneratorSlots(a, 10)(3, Truncated(Percent(a, 1)))(4, Truncated(Percent(a, 2)))(12, Truncated(Percent(a, 3)))(5, Truncated(Quarter(a, 4)))(11, Truncated(Percent(a, 5)))(
               6, a.option1)(13, Flag(a, 1))
        .s;
}

// Searched by exact name, first match first. Maximum and Minimum differ only in effect number.
constexpr ScriptRecipe kRecipes[] = {
    {"Twirl", 6, Twirl},
    {"Sine Distortion", 13, SineDistortion},
    {"Kaleidoscope", 49, Kaleidoscope},
    {"Scratch", 56, ScratchSlots},
    {"Waves", 16, Waves},
    {"Divider", 17, Divider},
    {"Carpet", 18, Carpet},
    {"Glass", 39, Glass},
    {"Voxel", 22, Voxel},
    {"Zoom", 50, Zoom},
    {"Rotate", 51, Rotate},
    {"Tilt", 54, Tilt},
    {"Seamless", 52, Seamless},
    {"Colorize", 28, Colourize},
    {"Edge", 19, Edge},
    {"Bump", 27, Bump},
    {"Emboss2", 23, Emboss2},
    {"Maximum", 25, RankRadius},
    {"Minimum", 26, RankRadius},
    {"Lines", 1, Lines},
    {"Points", 43, Points},
    {"Circles", 2, Circles},
    {"Rectangles", 3, Rectangles},
    {"Splines", 4, Splines},
    {"Worms", 37, Worms},
    {"Fibers", 59, Fibers},
    {"Trees", 58, Trees},
    {"Generate Noise", 21, Noise},
    {"Blobs", 20, Blobs},
    {"Plasma", 5, Plasma},
    {"Sine Plasma", 24, SinePlasma},
    {"Fractal Plasma", 55, FractalPlasma},
    {"Generate Perlin Noise", 11, PerlinNoise},
    {"Pattern", 42, Pattern},
};

// One run of the recipe's numbered effect on an RGBA32 picture; false when it did not run.
bool RunScript(const ScriptRecipe& r, const EffectCall& call, BytePicture rgba) {
    // Each call starts a fresh run. If the effect number is not accepted, the call returns false
    // before any slots are built.
    ScriptRun run;
    if (!run.add(r.number)) return false;
    const ScriptSlots slots = r.slots(call.params, rgba.width, rgba.height);
    // Every slot from kFirstScriptSlot up is set, including those the recipe never wrote.
    for (int32_t k = kFirstScriptSlot; k < kScriptSlotCount; ++k) run.set(k, slots[k]);
    // The run works in place on the view's bytes, and its success is the step's result.
    return run.execute(rgba);
}

// The packed four-channel view below is built over these pixel bytes.
uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }

}  // namespace

int32_t RemapGeneratorChoice(int32_t option2) {
    // 0 becomes 12, 1 becomes 0, 12 becomes 11; 13 and −1 stay as they are.
    if (option2 == 0) return 12;
    if (option2 >= 1 && option2 <= 12) return option2 - 1;
    return option2;
}

int64_t AreaUnits(int32_t width, int32_t height, int64_t per) {
    // The product is taken in 64 bits, so it cannot overflow before the division. 50x50 with per
    // 10000 gives 0, which is raised to 1.
    return std::max<int64_t>(1, int64_t(width) * int64_t(height) / per);
}

const ScriptRecipe* FindScriptRecipe(const char* name) {
    // A null name finds no recipe instead of being compared.
    if (!name) return nullptr;
    for (const ScriptRecipe& r : kRecipes)
        if (std::string_view(r.name) == name) return &r;
    return nullptr;
}

bool StepAlphaCarryingDistortion(const EffectCall& call, const FramePictures&) {
    const ScriptRecipe* r = FindScriptRecipe(call.row.name);
    const EffectTarget& t = call.target;
    Plane<RGBA32>& s = t.effects.source32;
    // The source must match the canvas size, so both runs cover exactly w x h pixels.
    if (!r || s.empty() || s.width() != t.canvas.width || s.height() != t.canvas.height) return false;
    const int32_t w = s.width(), h = s.height();
    const size_t n = size_t(w) * size_t(h);
    // The alpha carrier: the numbered effect moves it as the red of a first run.
    Plane<uint8_t> alpha;
    // An allocation failure fails the step instead of throwing out of it.
    try {
        alpha.allocate(w, h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The frame has refreshed the source.
    RGBA32* px = s.data();
    uint8_t* a = alpha.data();
    // Keeps the alpha aside and copies it into red, so the first run moves the alpha as if it were
    // a colour.
    for (size_t i = 0; i < n; ++i) a[i] = px[i].a, px[i].r = px[i].a;
    const BytePicture picture = BytePicture::packed(AsBytes(px), w, h, 4);
    // If this run fails, `a` keeps the unmoved alpha.
    if (RunScript(*r, call, picture))
        for (size_t i = 0; i < n; ++i) a[i] = px[i].r;
    // Then the colour, and the moved alpha put back.
    RefreshSource(t);
    // Premultiplying, when the row asks for it, comes before the colour run. Unpremultiplying
    // comes after the moved alpha is back, so colours are divided by the alpha now under them.
    const bool premultiply = call.row.has(kPremultiply);
    if (premultiply) PremultiplyRGBA32(picture);
    // A failed colour run fails the step and nothing is written back.
    if (!RunScript(*r, call, picture)) return false;
    for (size_t i = 0; i < n; ++i) px[i].a = a[i];
    if (premultiply) UnpremultiplyRGBA32(picture);
    MaskedWriteBack(t, px);
    return true;
}

bool StepScriptFilter(const EffectCall& call, const FramePictures& p) {
    const ScriptRecipe* r = FindScriptRecipe(call.row.name);
    // Runs directly on the frame's four-channel source view; an unknown name fails the step.
    return r && RunScript(*r, call, p.sourceView(4));
}

// Generators take the same path as filters.
bool StepGenerator(const EffectCall& call, const FramePictures& p) { return StepScriptFilter(call, p); }

}  // namespace calv
