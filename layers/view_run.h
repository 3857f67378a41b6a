// The view's running pixel (what the layers laid so far make of one canvas pixel) and the
// view's row kernels: they lay a run of one layer's row pixels onto a row of running pixels,
// write the view bytes of running pixels, or take a chunk of Normal layers all the way from
// their pixels to the view bytes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/pixel.h"
#include "layers/blend_math.h"

namespace calv::view {

// Four floats r g b a, worked on together (one register where the processor has them).
using Float4 = float __attribute__((vector_size(16)));

using Int4 = int32_t __attribute__((vector_size(16)));
using Channels4 = uint16_t __attribute__((vector_size(8)));

// The per-pixel steps below are inlined into the loops over a row (and built with the wide
// instruction set of the kernel that inlines them).
#define CALV_HOT [[gnu::always_inline]] inline

CALV_HOT Float4 Splat(float x) { return Float4{x, x, x, x}; }
CALV_HOT Float4 FloatsOf(Int4 v) { return __builtin_convertvector(v, Float4); }
CALV_HOT Float4 FloatsOf(Channels4 c) { return FloatsOf(__builtin_convertvector(c, Int4)); }
CALV_HOT Float4 FloatsOf(const RGBA64& p) {
    Channels4 c;
    std::memcpy(&c, &p, sizeof c);
    return FloatsOf(c);
}
// The pixel's colour with 1 in place of its alpha.
CALV_HOT Float4 ColourAndOne(const RGBA64& p) {
    Channels4 c;
    std::memcpy(&c, &p, sizeof c);
    c[3] = 1;
    return FloatsOf(c);
}
// The lane-wise forms of std::min(x, hi) and std::max(x, lo), comparisons and all.
CALV_HOT Float4 LanesMin(Float4 x, Float4 hi) { return hi < x ? hi : x; }
CALV_HOT Float4 LanesAtLeast(Float4 x, Float4 lo) { return x < lo ? lo : x; }

// The running result of one canvas pixel: exact 16-bit values until an entry blends,
// then floating point from there on. The floating-point colour is kept premultiplied and
// clamped to the alpha, which is the straight colour clamped to 0..1 of each step.
struct Running {
    Float4 v = {0, 0, 0, 0};  // premultiplied r g b, and a, once floating
    RGBA64 exact{0, 0, 0, 0};
    bool isFloat = false;

    CALV_HOT bool empty() const { return isFloat ? v[3] <= 0.0f : exact.a == 0; }
    CALV_HOT void copy(const blend::Source& s, bool texture) {
        copy(texture ? RGBA64{0, 0, 0, 0} : RGBA64{uint16_t(s.r), uint16_t(s.g), uint16_t(s.b), uint16_t(s.sa)});
    }
    CALV_HOT void copy(const RGBA64& p) {
        if (!isFloat) {
            exact = p;
            return;
        }
        const float a = float(p.a) * blend::kInvAlphaScale, k = a * blend::kInvColourScale;
        v = LanesMin(FloatsOf(p) * Float4{k, k, k, blend::kInvAlphaScale}, Splat(a));
    }
    CALV_HOT void toFloat() {
        if (isFloat) return;
        isFloat = true;
        const float k = float(exact.a) * blend::kInvAlphaScale * blend::kInvColourScale;
        v = FloatsOf(exact) * Float4{k, k, k, blend::kInvAlphaScale};
    }
    // "Normal" on premultiplied values: Rc = Sc + Dc (1 - Sa), Ao = Sa + Da (1 - Sa).
    CALV_HOT void blendNormal(const blend::Source& s) { blendNormal(FloatsOf(Int4{s.r, s.g, s.b, 1}), s.sa); }
    // The same with the source colour in lanes 0..2 of `colour` and 1 in lane 3.
    CALV_HOT void blendNormal(Float4 colour, int32_t sa) {
        toFloat();
        const float Sa = float(sa) * blend::kInvAlphaScale, k = 1.0f - Sa, sk = Sa * blend::kInvColourScale;
        const Float4 t = colour * Float4{sk, sk, sk, Sa} + v * k;
        const float a = std::min(t[3], 1.0f);
        v = LanesMin(LanesAtLeast(t, Splat(0.0f)), Splat(a));
    }
    void blend(const blend::Source& s) {
        if (s.h == kBlendNormal || s.h > blend::kLastSeparableMode) return blendNormal(s);
        toFloat();
        const float a = v[3], invA = 1.0f / a;
        const float dc[3] = {v[0] * invA, v[1] * invA, v[2] * invA};
        const float sc[3] = {float(s.r) * blend::kInvColourScale, float(s.g) * blend::kInvColourScale,
                             float(s.b) * blend::kInvColourScale};
        const float luminance = float(s.r + s.g + s.b) * (blend::kInvColourScale / 3.0f);
        const blend::Blended out = blend::BlendFloatAny(s.h, float(s.sa) * blend::kInvAlphaScale, sc, a, dc, luminance);
        v = Float4{out.r * out.a, out.g * out.a, out.b * out.a, out.a};
    }
    CALV_HOT RGBA64 result() const {
        if (!isFloat) return exact;
        const float a = v[3], k = a > 0.0f ? blend::kColourScale / a : 0.0f;
        const Float4 most = {blend::kColourScale, blend::kColourScale, blend::kColourScale, blend::kAlphaScale};
        const Float4 t = LanesMin(v * Float4{k, k, k, blend::kAlphaScale}, most);
        return {uint16_t(t[0]), uint16_t(t[1]), uint16_t(t[2]), uint16_t(t[3])};
    }
};

// The first pixel from i on with some alpha, or n.
CALV_HOT int32_t NextPainted(const RGBA64* row, int32_t i, int32_t n) {
    if (i < n && row[i].a != 0) return i;
    for (; i + 4 <= n; i += 4)
        if ((row[i].a | row[i + 1].a | row[i + 2].a | row[i + 3].a) != 0) break;
    while (i < n && row[i].a == 0) ++i;
    return i;
}

// The view's row kernels work on a chunk of canvas pixels of one row at a time.
constexpr int32_t kRunLength = 1024;
// They take eight pixels at once; the planes go on for one such group past the chunk so that
// the last group may read and write whole.
constexpr int32_t kLanes = 8;

// The running pixels of a chunk, a plane for each value (the values of `Running`), so that
// the kernels lay eight pixels at once with the operations `Running` does on one.
struct RunningRow {
    static constexpr int32_t kSize = kRunLength + kLanes;
    alignas(32) float r[kSize], g[kSize], b[kSize], a[kSize];  // premultiplied, once floating
    alignas(32) int32_t isFloat[kSize];                        // -1 floating, 0 exact
    alignas(32) uint16_t er[kSize], eg[kSize], eb[kSize], ea[kSize];

    // Pixels 0 .. n empty and exact, as `Running{}`, and the group of lanes past them cleared
    // too, since kernels read whole groups.
    void clear(int32_t n) {
        const int32_t m = std::min(n + kLanes, kSize);
        std::fill_n(r, m, 0.0f), std::fill_n(g, m, 0.0f), std::fill_n(b, m, 0.0f), std::fill_n(a, m, 0.0f);
        std::fill_n(isFloat, m, 0);
        std::fill_n(er, m, 0), std::fill_n(eg, m, 0), std::fill_n(eb, m, 0), std::fill_n(ea, m, 0);
    }
    Running load(int32_t i) const {
        Running run;
        run.v = Float4{r[i], g[i], b[i], a[i]};
        run.exact = RGBA64{er[i], eg[i], eb[i], ea[i]};
        run.isFloat = isFloat[i] != 0;
        return run;
    }
    void store(int32_t i, const Running& run) {
        r[i] = run.v[0], g[i] = run.v[1], b[i] = run.v[2], a[i] = run.v[3];
        er[i] = run.exact.r, eg[i] = run.exact.g, eb[i] = run.exact.b, ea[i] = run.exact.a;
        isFloat[i] = run.isFloat ? -1 : 0;
    }
};

// The view's checkerboard behind pixels that are not opaque: 32-pixel cells of these greys.
constexpr uint32_t kCheckerLight = 65535;
constexpr uint32_t kCheckerDark = 40959;  // 0x9FFF
// A channel of a pixel of alpha A < 65535 over a checkerboard cell: 16-bit values, one pixel
// or a lane each (U is uint32_t or a vector of them).
template <class U>
CALV_HOT U OverChecker(U channel, U A, U cell) {
    const U grey = cell * (65535 - A) / 256;
    return (A * channel / 256 + grey) / 256;
}

// Lays row[0 .. count) of a "Normal" layer at `opacity` (0..255), without a layer mask, onto
// running pixels at .. at + count of `acc`: a pixel at alpha 65280 or more, or over an empty
// running pixel, is copied, any other painted one blended. The background layer lays every
// pixel as opaque; other layers pass over their transparent pixels. Unless null, ahead[0 ..
// count) (the same pixels of the layer's next row) is asked into the cache on the way.
using LayNormalRunFn = void (*)(const RGBA64* row, const RGBA64* ahead, int32_t count, int32_t opacity, bool background,
                                RunningRow& acc, int32_t at);
// Writes the view bytes B, G, R of running pixels 0 .. count of `acc`, canvas pixels
// (cx[i], cy), over the checkerboard (the view without tracing or selection tint). `cx` goes
// on for one group of lanes past count.
using FinishRunFn = void (*)(const RunningRow& acc, const int32_t* cx, int32_t count, int32_t cy, uint8_t* out);

// One "Normal" layer without a layer mask, as `flattenNormalRuns` lays it over a chunk.
struct NormalRun {
    const RGBA64* row;    // the layer's pixels at the chunk's canvas columns, from the chunk's first
    const RGBA64* ahead;  // the same of the layer's next row, asked into the cache on the way; or null
    int32_t from, to;     // the chunk's pixels the layer can show (only those are read)
    int32_t opacity;      // 0..255
    bool background;
};
// Lays runs[0 .. runCount), bottom first, as `LayNormalRunFn` lays each, over pixels 0 .. count
// of a chunk of canvas row cy that starts empty, and writes the view bytes as `FinishRunFn` does.
using FlattenNormalRunsFn = void (*)(const NormalRun* runs, int32_t runCount, const int32_t* cx, int32_t count,
                                     int32_t cy, uint8_t* out);

// The view's row kernels (chosen as core/kernels.h describes).
struct ViewKernels {
    LayNormalRunFn layNormalRun;
    FinishRunFn finishRun;
    FlattenNormalRunsFn flattenNormalRuns;
};

// This process's kernels.
const ViewKernels& ActiveViewKernels();
// The reference kernels, and the AVX2 ones (null where the processor has no AVX2).
const ViewKernels& GenericViewKernels();
const ViewKernels* Avx2ViewKernels();

}  // namespace calv::view
