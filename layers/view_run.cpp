// The eight-lane helpers here (and `OverChecker`) take and return wide vectors; they are
// always inlined into the kernels, so no call passes one and the note that such calls change
// with the instruction set does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "layers/view_run.h"

#include "core/kernels.h"

namespace calv::view {
namespace {

// Eight lanes of one value of eight pixels.
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));
using Uints8 = uint32_t __attribute__((vector_size(32)));
using Halves8 = uint16_t __attribute__((vector_size(16)));
using Ints4 = int32_t __attribute__((vector_size(16)));
using Bytes32 = uint8_t __attribute__((vector_size(32)));

template <class V, class T>
CALV_HOT V LoadLanes(const T* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V, class T>
CALV_HOT void StoreLanes(T* p, V v) {
    std::memcpy(p, &v, sizeof v);
}
CALV_HOT Floats8 Splat8(float x) { return Floats8{x, x, x, x, x, x, x, x}; }
CALV_HOT Ints8 Widen(Halves8 h) { return __builtin_convertvector(h, Ints8); }
CALV_HOT Floats8 FloatsOf(Ints8 v) { return __builtin_convertvector(v, Floats8); }
CALV_HOT Floats8 LanesMin(Floats8 x, Floats8 hi) { return hi < x ? hi : x; }
CALV_HOT Floats8 LanesAtLeast(Floats8 x, Floats8 lo) { return x < lo ? lo : x; }
CALV_HOT bool AnyLane(Ints8 m) {
    const Ints4 half = __builtin_shufflevector(m, m, 0, 1, 2, 3) | __builtin_shufflevector(m, m, 4, 5, 6, 7);
    uint64_t words[2];
    std::memcpy(words, &half, sizeof words);
    return (words[0] | words[1]) != 0;
}

// The channels of eight pixels, each in lanes 0..7.
struct Pixels8 {
    Ints8 r, g, b, a;
};
CALV_HOT Pixels8 ChannelsOf(const RGBA64* p) {
    // Each pixel is two 32-bit words, r | g << 16 and b | a << 16.
    const Uints8 first = LoadLanes<Uints8>(p), second = LoadLanes<Uints8>(p + 4);
    const Uints8 rg = __builtin_shufflevector(first, second, 0, 2, 4, 6, 8, 10, 12, 14);
    const Uints8 ba = __builtin_shufflevector(first, second, 1, 3, 5, 7, 9, 11, 13, 15);
    return {Ints8(rg & 0xFFFF), Ints8(rg >> 16), Ints8(ba & 0xFFFF), Ints8(ba >> 16)};
}
CALV_HOT Halves8 NarrowPixel(Ints8 v) { return __builtin_convertvector(v, Halves8); }

// Eight running pixels, the values of `Running` a lane each.
struct Lanes {
    Ints8 isFloat;
    Floats8 r, g, b, a;
    Ints8 er, eg, eb, ea;
};

CALV_HOT Lanes LoadRunning(const RunningRow& acc, int32_t at) {
    return {LoadLanes<Ints8>(acc.isFloat + at),       LoadLanes<Floats8>(acc.r + at),
            LoadLanes<Floats8>(acc.g + at),           LoadLanes<Floats8>(acc.b + at),
            LoadLanes<Floats8>(acc.a + at),           Widen(LoadLanes<Halves8>(acc.er + at)),
            Widen(LoadLanes<Halves8>(acc.eg + at)),   Widen(LoadLanes<Halves8>(acc.eb + at)),
            Widen(LoadLanes<Halves8>(acc.ea + at))};
}

// What a lay changed, so that planes it left alone need not be written back.
constexpr int kExactChanged = 1, kFloatChanged = 2;

CALV_HOT void StoreRunning(RunningRow& acc, int32_t at, const Lanes& run, int changed) {
    if (changed & kExactChanged) {
        StoreLanes(acc.er + at, NarrowPixel(run.er)), StoreLanes(acc.eg + at, NarrowPixel(run.eg));
        StoreLanes(acc.eb + at, NarrowPixel(run.eb)), StoreLanes(acc.ea + at, NarrowPixel(run.ea));
    }
    if (changed & kFloatChanged) {
        StoreLanes(acc.r + at, run.r), StoreLanes(acc.g + at, run.g), StoreLanes(acc.b + at, run.b);
        StoreLanes(acc.a + at, run.a), StoreLanes(acc.isFloat + at, run.isFloat);
    }
}

// Over floating running pixels `copies` take the source, premultiplied and clamped to its
// alpha; `blends` blend the source onto d (the running pixel, or what toFloat makes of an
// exact one) and become floating; the rest stay as they are.
struct Floats4x8 {
    Floats8 r, g, b, a;
};
CALV_HOT void LayFloats(const Pixels8& px, Ints8 sa, Ints8 copies, Ints8 blends, const Floats4x8& d, Lanes& run) {
    const Floats8 fr = FloatsOf(px.r), fg = FloatsOf(px.g), fb = FloatsOf(px.b);
    const Floats8 Sa = FloatsOf(sa) * blend::kInvAlphaScale;
    const Floats8 k = Sa * blend::kInvColourScale;
    const Floats8 cr = LanesMin(fr * k, Sa), cg = LanesMin(fg * k, Sa), cb = LanesMin(fb * k, Sa);
    const Floats8 keep = 1.0f - Sa;
    const Floats8 tr = fr * k + d.r * keep, tg = fg * k + d.g * keep, tb = fb * k + d.b * keep, ta = Sa + d.a * keep;
    const Floats8 one = Splat8(1.0f), zero = Splat8(0.0f);
    const Floats8 alpha = LanesMin(ta, one);
    const Floats8 br = LanesMin(LanesAtLeast(tr, zero), alpha), bg = LanesMin(LanesAtLeast(tg, zero), alpha);
    const Floats8 bb = LanesMin(LanesAtLeast(tb, zero), alpha), ba = LanesMin(LanesAtLeast(ta, zero), alpha);
    run.r = blends ? br : copies ? cr : run.r;
    run.g = blends ? bg : copies ? cg : run.g;
    run.b = blends ? bb : copies ? cb : run.b;
    run.a = blends ? ba : copies ? Sa : run.a;
    run.isFloat |= blends;
}

// The source alpha of eight pixels of a Normal layer at `opacity`: the background lays every
// pixel as opaque, and the opacity is applied as the general path applies it
// (sa x (opacity + 1) / 256 stays below 2^24).
CALV_HOT Ints8 RawAlphaOf(const Pixels8& px, bool background) { return background ? Ints8{} + 65535 : px.a; }
CALV_HOT Ints8 WithOpacity(Ints8 rawAlpha, int32_t opacity) {
    return opacity < 255 ? (rawAlpha * (opacity + 1)) >> 8 : rawAlpha;
}

// Eight pixels of a Normal layer onto eight running pixels, the `painted` lanes only:
// `Running`'s copy, toFloat and blendNormal, lane by lane. Says what it changed.
CALV_HOT int LayNormalLanes(const Pixels8& px, Ints8 painted, Ints8 sa, Lanes& run) {
    const Ints8 isFloat = run.isFloat;
    if (!AnyLane(~isFloat)) {  // all floating, as most are once a layer has blended
        const Ints8 copies = painted & ((run.a <= 0.0f) | (sa >= 65280));
        LayFloats(px, sa, copies, painted & ~copies & (sa != 0), Floats4x8{run.r, run.g, run.b, run.a}, run);
        return kFloatChanged;
    }
    const Ints8 empty = isFloat ? (run.a <= 0.0f) : (run.ea == 0);
    const Ints8 copies = painted & (empty | (sa >= 65280));
    const Ints8 blends = painted & ~copies & (sa != 0);
    int changed = 0;
    // Copied onto exact running pixels: the 16-bit values.
    const Ints8 exactCopies = copies & ~isFloat;
    if (AnyLane(exactCopies)) {
        run.er = exactCopies ? px.r : run.er, run.eg = exactCopies ? px.g : run.eg;
        run.eb = exactCopies ? px.b : run.eb, run.ea = exactCopies ? sa : run.ea;
        changed = kExactChanged;
    }
    const Ints8 floatCopies = copies & isFloat;
    if (!AnyLane(blends | floatCopies)) return changed;
    // Exact pixels that blend become floating first.
    const Floats8 k0 = FloatsOf(run.ea) * blend::kInvAlphaScale * blend::kInvColourScale;
    const Floats4x8 d = {isFloat ? run.r : FloatsOf(run.er) * k0, isFloat ? run.g : FloatsOf(run.eg) * k0,
                         isFloat ? run.b : FloatsOf(run.eb) * k0,
                         isFloat ? run.a : FloatsOf(run.ea) * blend::kInvAlphaScale};
    LayFloats(px, sa, floatCopies, blends, d, run);
    return changed | kFloatChanged;
}

CALV_HOT Ints8 LanesFrom(int32_t first) { return Ints8{0, 1, 2, 3, 4, 5, 6, 7} + first; }

// Eight pixels of a Normal run onto running pixels at .. at + 8, lanes at `live` or beyond
// left as they are.
CALV_HOT void LayNormal8(const Pixels8& px, int32_t opacity, bool background, int32_t live, RunningRow& acc, int32_t at) {
    const Ints8 rawAlpha = RawAlphaOf(px, background);
    const Ints8 painted = (rawAlpha != 0) & (LanesFrom(0) < live);
    if (!AnyLane(painted)) return;
    Lanes run = LoadRunning(acc, at);
    StoreRunning(acc, at, run, LayNormalLanes(px, painted, WithOpacity(rawAlpha, opacity), run));
}

// One source for every kernel set: each set's kernel inlines it, and everything it calls, with
// its own instruction set, so the operations and their order are the same in all of them.
CALV_HOT void LayNormalRunOf(const RGBA64* row, const RGBA64* ahead, int32_t n, int32_t opacity, bool background,
                             RunningRow& acc, int32_t at) {
    int32_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        if (ahead) __builtin_prefetch(ahead + i);
        LayNormal8(ChannelsOf(row + i), opacity, background, kLanes, acc, at + i);
    }
    if (i == n) return;
    RGBA64 last[kLanes] = {};
    std::copy(row + i, row + n, last);
    LayNormal8(ChannelsOf(last), opacity, background, n - i, acc, at + i);
}

// `Running::result` and the checkerboard for eight pixels, written as B, G, R bytes.
CALV_HOT void FinishLanes(const Lanes& run, Ints8 cx, int32_t cy, uint8_t* out, int32_t count) {
    const Ints8 isFloat = run.isFloat;
    const Floats8 a = run.a;
    const Floats8 k = a > 0.0f ? blend::kColourScale / (a > 0.0f ? a : Splat8(1.0f)) : Splat8(0.0f);
    const Floats8 most = Splat8(blend::kColourScale);
    const Ints8 alphaFromFloat = __builtin_convertvector(LanesMin(a * blend::kAlphaScale, Splat8(blend::kAlphaScale)), Ints8);
    const Uints8 A = Uints8(isFloat ? alphaFromFloat : run.ea);
    Uints8 c[3] = {Uints8(isFloat ? __builtin_convertvector(LanesMin(run.r * k, most), Ints8) : run.er),
                   Uints8(isFloat ? __builtin_convertvector(LanesMin(run.g * k, most), Ints8) : run.eg),
                   Uints8(isFloat ? __builtin_convertvector(LanesMin(run.b * k, most), Ints8) : run.eb)};
    const Ints8 oddCell = ((cx >> 5) + (cy >> 5)) & 1;
    const Uints8 cell = oddCell ? Uints8{} + kCheckerDark : Uints8{} + kCheckerLight;
    const Ints8 showsChecker = A < 65535;
    for (Uints8& ch : c) ch = (showsChecker ? OverChecker(ch, A, cell) : ch) / 256;
    // Each lane's B, G, R bytes, the lanes' three bytes one after another.
    const Bytes32 bgrx = Bytes32(c[2] | c[1] << 8 | c[0] << 16);
    const Bytes32 bgr = __builtin_shufflevector(bgrx, bgrx, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 16, 17, 18, 20, 21,
                                                22, 24, 25, 26, 28, 29, 30, -1, -1, -1, -1, -1, -1, -1, -1);
    if (count == kLanes)
        std::memcpy(out, &bgr, 3 * kLanes);
    else
        std::memcpy(out, &bgr, size_t(count) * 3);
}

// Each group of eight pixels goes through every layer with its running pixels in registers,
// and is finished at once.
CALV_HOT void FlattenNormalRunsOf(const NormalRun* runs, int32_t runCount, const int32_t* cx, int32_t n, int32_t cy,
                                  uint8_t* out) {
    for (int32_t i = 0; i < n; i += kLanes, out += 3 * kLanes) {
        Lanes run{};
        for (const NormalRun* layer = runs; layer < runs + runCount; ++layer) {
            if (i + kLanes <= layer->from || i >= layer->to) continue;
            Pixels8 px;
            Ints8 inRun;
            if (i >= layer->from && i + kLanes <= layer->to) {
                if (layer->ahead) __builtin_prefetch(layer->ahead + i);
                px = ChannelsOf(layer->row + i);
                inRun = Ints8{} - 1;
            } else {  // the group holds an end of the layer's part: only that part is read
                const int32_t first = std::max(i, layer->from), end = std::min(i + kLanes, layer->to);
                RGBA64 part[kLanes] = {};
                std::copy(layer->row + first, layer->row + end, part + (first - i));
                px = ChannelsOf(part);
                inRun = (LanesFrom(i) >= first) & (LanesFrom(i) < end);
            }
            const Ints8 rawAlpha = RawAlphaOf(px, layer->background);
            const Ints8 painted = (rawAlpha != 0) & inRun;
            if (AnyLane(painted)) LayNormalLanes(px, painted, WithOpacity(rawAlpha, layer->opacity), run);
        }
        FinishLanes(run, LoadLanes<Ints8>(cx + i), cy, out, std::min(kLanes, n - i));
    }
}

CALV_HOT void FinishRunOf(const RunningRow& acc, const int32_t* cx, int32_t n, int32_t cy, uint8_t* out) {
    for (int32_t i = 0; i < n; i += kLanes, out += 3 * kLanes)
        FinishLanes(LoadRunning(acc, i), LoadLanes<Ints8>(cx + i), cy, out, std::min(kLanes, n - i));
}

void LayNormalRunGeneric(const RGBA64* row, const RGBA64* ahead, int32_t n, int32_t opacity, bool background,
                         RunningRow& acc, int32_t at) {
    LayNormalRunOf(row, ahead, n, opacity, background, acc, at);
}
void FinishRunGeneric(const RunningRow& acc, const int32_t* cx, int32_t n, int32_t cy, uint8_t* out) {
    FinishRunOf(acc, cx, n, cy, out);
}
void FlattenNormalRunsGeneric(const NormalRun* runs, int32_t runCount, const int32_t* cx, int32_t n, int32_t cy,
                              uint8_t* out) {
    FlattenNormalRunsOf(runs, runCount, cx, n, cy, out);
}

constexpr ViewKernels kGeneric = {LayNormalRunGeneric, FinishRunGeneric, FlattenNormalRunsGeneric};

#ifdef CALV_AVX2_KERNELS
CALV_TARGET_AVX2 void LayNormalRunAvx2(const RGBA64* row, const RGBA64* ahead, int32_t n, int32_t opacity,
                                       bool background, RunningRow& acc, int32_t at) {
    LayNormalRunOf(row, ahead, n, opacity, background, acc, at);
}
CALV_TARGET_AVX2 void FinishRunAvx2(const RunningRow& acc, const int32_t* cx, int32_t n, int32_t cy, uint8_t* out) {
    FinishRunOf(acc, cx, n, cy, out);
}
CALV_TARGET_AVX2 void FlattenNormalRunsAvx2(const NormalRun* runs, int32_t runCount, const int32_t* cx, int32_t n,
                                            int32_t cy, uint8_t* out) {
    FlattenNormalRunsOf(runs, runCount, cx, n, cy, out);
}

constexpr ViewKernels kAvx2 = {LayNormalRunAvx2, FinishRunAvx2, FlattenNormalRunsAvx2};
#endif

}  // namespace

const ViewKernels& GenericViewKernels() { return kGeneric; }

const ViewKernels* Avx2ViewKernels() {
#ifdef CALV_AVX2_KERNELS
    if (ProcessorHasAvx2()) return &kAvx2;
#endif
    return nullptr;
}

const ViewKernels& ActiveViewKernels() {
    static const ViewKernels& chosen = ChooseKernels(kGeneric, Avx2ViewKernels());
    return chosen;
}

}  // namespace calv::view
