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

double p(const EffectParams& a, int k) { return double(a.percent(k - 1)); }
// p / 3 and p / 4 as the recipes write them: products with a 32-bit float constant.
double third(const EffectParams& a, int k) { return double(a.percent(k - 1) * 0.33333334f); }
double quarter(const EffectParams& a, int k) { return double(a.percent(k - 1) * 0.25f); }
int32_t flag(const EffectParams& a, int k) { return uint8_t(a.flags[k - 1]); }

struct SlotWriter {
    ScriptSlots s;
    SlotWriter& operator()(int32_t slot, int32_t value) {
        s.values[slot] = value;
        return *this;
    }
};

// The generator colour into three consecutive slots from `first`: the effect colour when
// option 1 is set, else white.
void colourSlots(SlotWriter& w, const EffectParams& a, int32_t first) {
    const bool own = a.option1 != 0;
    w(first, own ? a.red : 255)(first + 1, own ? a.green : 255)(first + 2, own ? a.blue : 255);
}
// Area units times a percentage: (double) units x the float p, truncated.
int32_t units(int32_t w, int32_t h, int64_t per, const EffectParams& a, int k) {
    return truncated(double(AreaUnits(w, h, per)) * double(a.percent(k - 1)));
}

using A = const EffectParams&;

// Distortions that carry the alpha along.
ScriptSlots twirl(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 7.2 - 360))(4, truncated(std::max(p(a, 2), 1.0)))(5, truncated(std::max(p(a, 3), 1.0)))(
               7, flag(a, 1))
        .s;
}
ScriptSlots sineDistortion(A a, int32_t w, int32_t h) {
    return SlotWriter{}(3, truncated(w * 0.01 * p(a, 1)))(4, truncated(h * 0.01 * p(a, 2)))(5, truncated(third(a, 3)))(6, truncated(third(a, 4)))(
               7, truncated(w * 0.01 * p(a, 5) - 1))(8, truncated(h * 0.01 * p(a, 6) - 1))(9, flag(a, 1))
        .s;
}
ScriptSlots kaleidoscope(A a, int32_t w, int32_t h) {
    return SlotWriter{}(3, truncated(w * 0.01 * p(a, 1)))(4, truncated(h * 0.01 * p(a, 2)))(5, truncated(third(a, 3)))(6, a.option1).s;
}
ScriptSlots scratch(A a, int32_t, int32_t) {
    return SlotWriter{}(3, a.randomValue)(4, truncated(p(a, 1)))(5, truncated(p(a, 2) * 4))(6, truncated(p(a, 3) * 3.6))(7, flag(a, 1))(
               9, flag(a, 2))
        .s;
}
ScriptSlots waves(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 10))(4, truncated(p(a, 2) * 5))(6, truncated(p(a, 3) * 3.6))(5, flag(a, 1)).s;
}
ScriptSlots divider(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1)))(4, truncated(p(a, 2))).s; }
ScriptSlots carpet(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1) * 5))(4, truncated(p(a, 2) * 5)).s; }
ScriptSlots glass(A a, int32_t, int32_t) {
    return SlotWriter{}(3, a.randomValue)(4, truncated(p(a, 1) * 10))(5, truncated(quarter(a, 2))).s;
}
ScriptSlots voxel(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1) + 4)).s; }
ScriptSlots zoom(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 10 + 1))(4, truncated(p(a, 2) * 20 - 1000))(5, truncated(p(a, 3) * 20 - 1000))(7, flag(a, 1))
        .s;
}
ScriptSlots rotate(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1) * 7.2 - 360))(4, truncated(p(a, 2) * 10)).s; }
ScriptSlots tilt(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 20 - 1000))(4, truncated(p(a, 2) * 20 - 1000)).s;
}
ScriptSlots seamless(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1) * 3)).s; }

// Filters.
ScriptSlots colourize(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 2.559))(4, truncated(p(a, 2) * 2.559))(5, truncated(p(a, 3) * 2.559)).s;
}
ScriptSlots edge(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(p(a, 1) * 2.559))(4, truncated(p(a, 2)))(5, truncated(p(a, 3))).s; }
ScriptSlots bump(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 2.559 + 1))(4, truncated(p(a, 2) * 0.5 + 1))(5, truncated(p(a, 3) * 0.5 - 25)).s;
}
ScriptSlots emboss2(A a, int32_t, int32_t) {
    return SlotWriter{}(3, truncated(p(a, 1) * 2.559 + 1))(4, truncated(p(a, 2) * 3.6))(5, truncated(p(a, 3) * 1.8))(7, truncated(p(a, 4))).s;
}
ScriptSlots rankRadius(A a, int32_t, int32_t) { return SlotWriter{}(3, truncated(quarter(a, 1) + 1)).s; }

// Generators: the remapped choice goes to the slot each names first.
SlotWriter generator(A a, int32_t choiceSlot) { return SlotWriter{}(choiceSlot, RemapGeneratorChoice(a.option2)); }
ScriptSlots lines(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 14);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 10))(18, truncated(p(a, 3)))(6, truncated(p(a, 4) * 0.01 * 360))(
        7, truncated(quarter(a, 5)))(17, truncated(p(a, 6)))(15, flag(a, 1))(16, flag(a, 2));
    colourSlots(s, a, 8);
    return s.s;
}
ScriptSlots points(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 12);
    s(3, a.randomValue)(4, units(w, h, 1000, a, 1))(5, truncated(quarter(a, 2)))(14, truncated(p(a, 3)))(13, flag(a, 1));
    colourSlots(s, a, 6);
    return s.s;
}
ScriptSlots circles(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 14);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 10))(18, truncated(p(a, 3)))(7, truncated(quarter(a, 4)))(
        17, truncated(p(a, 5)))(15, flag(a, 1))(16, flag(a, 2));
    colourSlots(s, a, 8);
    return s.s;
}
ScriptSlots rectangles(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 14);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 10))(6, truncated(p(a, 3) * 10))(18, truncated(p(a, 4)))(
        7, truncated(quarter(a, 5)))(17, truncated(p(a, 6)))(15, flag(a, 1))(16, flag(a, 2));
    colourSlots(s, a, 8);
    return s.s;
}
ScriptSlots splines(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 15);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 0.64))(7, truncated(p(a, 3) * 10))(18, truncated(p(a, 4)))(
        8, truncated(quarter(a, 5)))(17, truncated(p(a, 6)))(16, flag(a, 1));
    colourSlots(s, a, 9);
    return s.s;
}
ScriptSlots worms(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 14);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 10))(6, truncated(p(a, 3) * 10))(7, truncated(quarter(a, 4)))(
        16, truncated(p(a, 5)))(15, flag(a, 1));
    colourSlots(s, a, 8);
    return s.s;
}
ScriptSlots fibers(A a, int32_t, int32_t) {
    SlotWriter s = generator(a, 16);
    s(3, a.randomValue)(4, truncated(p(a, 1) + 4))(5, truncated(p(a, 2) * 10))(6, truncated(quarter(a, 3)))(12, truncated(p(a, 4)))(
        7, truncated(quarter(a, 5)))(11, truncated(p(a, 6)));
    colourSlots(s, a, 8);
    return s.s;
}
ScriptSlots trees(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 15);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(19, truncated(p(a, 2)))(5, truncated(p(a, 3) * 10))(6, truncated(p(a, 4) * 0.1))(
        8, truncated(quarter(a, 5)))(17, truncated(p(a, 6)))(16, flag(a, 1));
    colourSlots(s, a, 9);
    return s.s;
}
ScriptSlots noise(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 13);
    s(3, a.randomValue);
    if (flag(a, 2) != 0)
        s(4, truncated(p(a, 1) * 0.01 * w + 1))(5, truncated(p(a, 2) * 0.01 * h + 1));
    else
        s(4, truncated(p(a, 1) + 1))(5, truncated(p(a, 2) + 1));
    s(6, truncated(p(a, 3)))(14, flag(a, 1));
    colourSlots(s, a, 7);
    return s.s;
}
ScriptSlots blobs(A a, int32_t w, int32_t h) {
    SlotWriter s = generator(a, 13);
    s(3, a.randomValue)(4, units(w, h, 10000, a, 1))(5, truncated(p(a, 2) * 10))(14, flag(a, 1));
    colourSlots(s, a, 7);
    return s.s;
}
ScriptSlots plasma(A a, int32_t, int32_t) {
    SlotWriter s = generator(a, 11);
    s(3, a.randomValue)(4, truncated(p(a, 1) * 5))(12, flag(a, 1));
    colourSlots(s, a, 5);
    return s.s;
}
ScriptSlots sinePlasma(A a, int32_t, int32_t) {
    SlotWriter s = generator(a, 13);
    s(3, truncated(third(a, 1)))(4, truncated(third(a, 2)))(5, truncated(p(a, 3) * 2.5))(6, truncated(p(a, 4) * 2.5));
    colourSlots(s, a, 7);
    return s.s;
}
ScriptSlots fractalPlasma(A a, int32_t, int32_t) {
    SlotWriter s = generator(a, 10);
    s(3, a.randomValue)(11, flag(a, 1));
    colourSlots(s, a, 4);
    return s.s;
}
ScriptSlots perlinNoise(A a, int32_t, int32_t) {
    SlotWriter s = generator(a, 12);
    s(3, a.randomValue)(4, truncated(p(a, 1) + 1))(5, truncated(p(a, 2) + 1))(13, flag(a, 1));
    colourSlots(s, a, 6);
    return s.s;
}
ScriptSlots pattern(A a, int32_t, int32_t) {
    // No colour: option 1 is passed as a value.
    return generator(a, 10)(3, truncated(p(a, 1)))(4, truncated(p(a, 2)))(12, truncated(p(a, 3)))(5, truncated(quarter(a, 4)))(11, truncated(p(a, 5)))(
               6, a.option1)(13, flag(a, 1))
        .s;
}

constexpr ScriptRecipe kRecipes[] = {
    {"Twirl", 6, twirl},
    {"Sine Distortion", 13, sineDistortion},
    {"Kaleidoscope", 49, kaleidoscope},
    {"Scratch", 56, scratch},
    {"Waves", 16, waves},
    {"Divider", 17, divider},
    {"Carpet", 18, carpet},
    {"Glass", 39, glass},
    {"Voxel", 22, voxel},
    {"Zoom", 50, zoom},
    {"Rotate", 51, rotate},
    {"Tilt", 54, tilt},
    {"Seamless", 52, seamless},
    {"Colorize", 28, colourize},
    {"Edge", 19, edge},
    {"Bump", 27, bump},
    {"Emboss2", 23, emboss2},
    {"Maximum", 25, rankRadius},
    {"Minimum", 26, rankRadius},
    {"Lines", 1, lines},
    {"Points", 43, points},
    {"Circles", 2, circles},
    {"Rectangles", 3, rectangles},
    {"Splines", 4, splines},
    {"Worms", 37, worms},
    {"Fibers", 59, fibers},
    {"Trees", 58, trees},
    {"Generate Noise", 21, noise},
    {"Blobs", 20, blobs},
    {"Plasma", 5, plasma},
    {"Sine Plasma", 24, sinePlasma},
    {"Fractal Plasma", 55, fractalPlasma},
    {"Generate Perlin Noise", 11, perlinNoise},
    {"Pattern", 42, pattern},
};

// One run of the recipe's numbered effect on an RGBA32 picture; false when it did not run.
bool runScript(const ScriptRecipe& r, const EffectCall& call, BytePicture rgba) {
    ScriptRun run;
    if (!run.add(r.number)) return false;
    const ScriptSlots slots = r.slots(call.params, rgba.width, rgba.height);
    for (int32_t k = kFirstScriptSlot; k < kScriptSlotCount; ++k) run.set(k, slots[k]);
    return run.execute(rgba);
}

uint8_t* bytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }

}  // namespace

int32_t RemapGeneratorChoice(int32_t option2) {
    if (option2 == 0) return 12;
    if (option2 >= 1 && option2 <= 12) return option2 - 1;
    return option2;
}

int64_t AreaUnits(int32_t width, int32_t height, int64_t per) {
    return std::max<int64_t>(1, int64_t(width) * int64_t(height) / per);
}

const ScriptRecipe* findScriptRecipe(const char* name) {
    if (!name) return nullptr;
    for (const ScriptRecipe& r : kRecipes)
        if (std::string_view(r.name) == name) return &r;
    return nullptr;
}

bool StepAlphaCarryingDistortion(const EffectCall& call, const FramePictures&) {
    const ScriptRecipe* r = findScriptRecipe(call.row.name);
    const EffectTarget& t = call.target;
    Plane<RGBA32>& s = t.effects.source32;
    if (!r || s.empty() || s.width() != t.canvas.width || s.height() != t.canvas.height) return false;
    const int32_t w = s.width(), h = s.height();
    const size_t n = size_t(w) * size_t(h);
    // The alpha carrier: the numbered effect moves it as the red of a first run.
    Plane<uint8_t> alpha;
    try {
        alpha.allocate(w, h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The frame has refreshed the source.
    RGBA32* px = s.data();
    uint8_t* a = alpha.data();
    for (size_t i = 0; i < n; ++i) a[i] = px[i].a, px[i].r = px[i].a;
    const BytePicture picture = BytePicture::packed(bytes(px), w, h, 4);
    if (runScript(*r, call, picture))
        for (size_t i = 0; i < n; ++i) a[i] = px[i].r;
    // Then the colour, and the moved alpha put back.
    RefreshSource(t);
    const bool premultiply = call.row.has(kPremultiply);
    if (premultiply) PremultiplyRGBA32(picture);
    if (!runScript(*r, call, picture)) return false;
    for (size_t i = 0; i < n; ++i) px[i].a = a[i];
    if (premultiply) UnpremultiplyRGBA32(picture);
    MaskedWriteBack(t, px);
    return true;
}

bool StepScriptFilter(const EffectCall& call, const FramePictures& p) {
    const ScriptRecipe* r = findScriptRecipe(call.row.name);
    return r && runScript(*r, call, p.sourceView(4));
}

bool StepGenerator(const EffectCall& call, const FramePictures& p) { return StepScriptFilter(call, p); }

}  // namespace calv
