// The compositor's AVX2 row kernels: eight pixels at a time for "Normal", "Multiply",
// "Screen", "Overlay" and "Soft Light" without a layer mask. Each lane does the reference's
// float operations in the reference's order (no fused multiply-add: the target is AVX2
// alone), so the results are bit-identical; other modes, masked rows and the row's last
// pixels go to the reference kernels.
#include <cstddef>
#include <cstdint>

#include "core/kernels.h"
#include "layers/blend_math.h"
#include "layers/compositor.h"

#ifdef CALV_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace calv {

#ifdef CALV_AVX2_KERNELS
namespace {

using namespace blend;

#define CALV_WIDE CALV_TARGET_AVX2 __attribute__((always_inline)) inline

// Eight pixels as 32-bit channel values, one vector per channel. The lanes hold the pixels
// in the order 0 1 4 5 2 3 6 7, which pack() undoes.
struct Eight {
    __m256i r, g, b, a;
};

// Pixels 0..3 in `first`, 4..7 in `second`, split into channels.
CALV_WIDE Eight Unpack(__m256i first, __m256i second) {
    // Within each half: r0 r1 g0 g1 b0 b1 a0 a1.
    const __m256i group = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                           0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m256i x = _mm256_shuffle_epi8(first, group), y = _mm256_shuffle_epi8(second, group);
    const __m256i rg = _mm256_permute4x64_epi64(_mm256_unpacklo_epi32(x, y), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i ba = _mm256_permute4x64_epi64(_mm256_unpackhi_epi32(x, y), _MM_SHUFFLE(3, 1, 2, 0));
    return {_mm256_cvtepu16_epi32(_mm256_castsi256_si128(rg)), _mm256_cvtepu16_epi32(_mm256_extracti128_si256(rg, 1)),
            _mm256_cvtepu16_epi32(_mm256_castsi256_si128(ba)), _mm256_cvtepu16_epi32(_mm256_extracti128_si256(ba, 1))};
}

// The inverse of unpack for channel values in 0..65535.
CALV_WIDE void Pack(const Eight& p, __m256i& first, __m256i& second) {
    const __m256i rg = _mm256_shuffle_epi32(_mm256_packus_epi32(p.r, p.g), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i ba = _mm256_shuffle_epi32(_mm256_packus_epi32(p.b, p.a), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i spread = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15,  //
                                            0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    first = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(rg, ba), spread);
    second = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(rg, ba), spread);
}

CALV_WIDE __m256 ToFloats(__m256i v) { return _mm256_cvtepi32_ps(v); }
CALV_WIDE __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
CALV_WIDE __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
CALV_WIDE __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
CALV_WIDE __m256 Splat(float x) { return _mm256_set1_ps(x); }
// a ? b : c lane by lane.
CALV_WIDE __m256 Pick(__m256 a, __m256 b, __m256 c) { return _mm256_blendv_ps(c, b, a); }
// std::clamp(x, 0, 1) lane by lane, comparisons and all: x < 0 ? 0 : 1 < x ? 1 : x.
CALV_WIDE __m256 ClampUnit(__m256 x) { return _mm256_min_ps(Splat(1.0f), _mm256_max_ps(_mm256_setzero_ps(), x)); }

// One channel of blend H on premultiplied s and d, as BlendFloat computes it.
template <int H>
CALV_WIDE __m256 BlendChannel(__m256 s, __m256 d, __m256 Sa, __m256 Da, __m256 outsideS, __m256 outsideD) {
    const __m256 two = Splat(2.0f);
    if constexpr (H == kBlendNormal) return Add(s, Mul(d, outsideS));
    const __m256 X = Add(Mul(s, outsideD), Mul(d, outsideS));
    if constexpr (H == 1) return Add(X, Mul(s, d));       // Multiply
    if constexpr (H == 2) return Sub(Add(s, d), Mul(s, d));  // Screen
    if constexpr (H == 8) {                               // Overlay
        const __m256 low = Add(X, Mul(Mul(two, s), d));
        const __m256 high = Sub(Add(X, Mul(Sa, Da)), Mul(Mul(two, Sub(Da, d)), Sub(Sa, s)));
        return Pick(_mm256_cmp_ps(Da, Mul(two, d), _CMP_GT_OQ), low, high);
    }
    if constexpr (H == 10) {  // Soft Light
        const __m256 m = _mm256_div_ps(d, Da), twoSMinusSa = Sub(Mul(two, s), Sa);
        const __m256 darker = Mul(twoSMinusSa, Sub(Splat(1.0f), m));
        const __m256 first = Add(X, Mul(d, Add(Sa, darker)));
        const __m256 second = Add(X, Mul(d, Add(Sa, Mul(darker, Sub(Splat(3.0f), Mul(Splat(8.0f), m))))));
        const __m256 third = Add(Add(X, Mul(d, Sa)), Mul(Sub(Mul(_mm256_sqrt_ps(m), Da), d), twoSMinusSa));
        return Pick(_mm256_cmp_ps(Sa, Mul(two, s), _CMP_GT_OQ), first,
                    Pick(_mm256_cmp_ps(Da, Mul(Splat(8.0f), d), _CMP_GE_OQ), second, third));
    }
}

// One channel of blend H over eight pixels, as 16-bit values in 32-bit lanes.
template <int H>
CALV_WIDE __m256i BlendedChannel(__m256i sc, __m256i dc, __m256 Sa, __m256 Da, __m256 outsideS, __m256 outsideD,
                                 __m256 invA) {
    const __m256 invColour = Splat(kInvColourScale);
    const __m256 s = Mul(Mul(ToFloats(sc), invColour), Sa), d = Mul(Mul(ToFloats(dc), invColour), Da);
    const __m256 Rc = BlendChannel<H>(s, d, Sa, Da, outsideS, outsideD);
    return _mm256_cvttps_epi32(Mul(ClampUnit(Mul(Rc, invA)), Splat(kColourScale)));
}

// The blend of eight source pixels (alpha after opacity in `sa`) over eight destination
// pixels, every lane as if it blended; the caller keeps the lanes that do.
template <int H>
CALV_WIDE Eight BlendEight(const Eight& S, __m256i sa, const Eight& D) {
    const __m256 one = Splat(1.0f), invAlpha = Splat(kInvAlphaScale);
    const __m256 Sa = Mul(ToFloats(sa), invAlpha), Da = Mul(ToFloats(D.a), invAlpha);
    const __m256 outsideS = Sub(one, Sa), outsideD = Sub(one, Da);
    const __m256 Ao = Add(Sa, Mul(Da, outsideS));
    const __m256 A = ClampUnit(Ao), invA = _mm256_div_ps(one, A);
    return {BlendedChannel<H>(S.r, D.r, Sa, Da, outsideS, outsideD, invA),
            BlendedChannel<H>(S.g, D.g, Sa, Da, outsideS, outsideD, invA),
            BlendedChannel<H>(S.b, D.b, Sa, Da, outsideS, outsideD, invA),
            _mm256_cvttps_epi32(Mul(A, Splat(kAlphaScale)))};
}

CALV_WIDE __m256i PickInt(__m256i a, __m256i b, __m256i c) { return _mm256_blendv_epi8(c, b, a); }

template <int Mode>
CALV_TARGET_AVX2 void BlendRowWide(const RGBA64* s, const RGBA64* m, RGBA64* d, int32_t count, const BlendRequest& q) {
    const BlendRowFn reference = GenericCompositorKernels().rows[Mode];
    if (m || q.opacity < 0 || q.opacity > 256) return reference(s, m, d, count, q);
    const __m256i alphaWords = _mm256_set1_epi64x(int64_t(0xFFFF) << 48);
    const __m256i opaqueBits = _mm256_set1_epi64x(int64_t(0xFF00) << 48);
    const __m256i zero = _mm256_setzero_si256(), factor = _mm256_set1_epi32(q.opacity + 1);
    const __m256i belowOpaque = _mm256_set1_epi32(65279);
    const bool scaled = q.opacity < 255;
    int32_t i = 0;
    for (; i + 8 <= count; i += 8, s += 8, d += 8) {
        const __m256i s0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i s1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4));
        if (_mm256_testz_si256(_mm256_or_si256(s0, s1), alphaWords)) continue;  // nothing painted
        __m256i* const out = reinterpret_cast<__m256i*>(d);
        if constexpr (Mode == kBlendNormal) {
            // Every alpha at 65280 or more: the source is copied whatever lies below.
            if (!scaled && _mm256_testc_si256(_mm256_and_si256(s0, s1), opaqueBits)) {
                if (q.keepAlpha) {
                    _mm256_storeu_si256(out, _mm256_blend_epi16(s0, _mm256_loadu_si256(out), 0x88));
                    _mm256_storeu_si256(out + 1, _mm256_blend_epi16(s1, _mm256_loadu_si256(out + 1), 0x88));
                } else {
                    _mm256_storeu_si256(out, s0);
                    _mm256_storeu_si256(out + 1, s1);
                }
                continue;
            }
        }
        const __m256i d0 = _mm256_loadu_si256(out), d1 = _mm256_loadu_si256(out + 1);
        const Eight S = Unpack(s0, s1), D = Unpack(d0, d1);
        const __m256i sa = scaled ? _mm256_srli_epi32(_mm256_mullo_epi32(S.a, factor), 8) : S.a;
        // Per pixel as the reference: a transparent source leaves the pixel; an empty
        // destination takes the source; a source left at alpha 0 leaves it; an opaque
        // "Normal" source is copied; everything else blends.
        const __m256i sourceClear = _mm256_cmpeq_epi32(S.a, zero), destEmpty = _mm256_cmpeq_epi32(D.a, zero);
        __m256i copied = destEmpty;
        if constexpr (Mode == kBlendNormal) copied = _mm256_or_si256(copied, _mm256_cmpgt_epi32(sa, belowOpaque));
        copied = _mm256_andnot_si256(sourceClear, copied);
        const __m256i kept =
            _mm256_or_si256(sourceClear, _mm256_andnot_si256(destEmpty, _mm256_cmpeq_epi32(sa, zero)));
        const __m256i settled = _mm256_or_si256(copied, kept);
        Eight result;
        if (_mm256_testz_si256(settled, settled)) {  // every pixel blends
            result = BlendEight<Mode>(S, sa, D);
            if (q.keepAlpha) result.a = D.a;
        } else {
            result = {S.r, S.g, S.b, sa};
            if (!_mm256_testc_si256(settled, _mm256_set1_epi32(-1))) {
                const Eight b = BlendEight<Mode>(S, sa, D);
                result = {PickInt(copied, S.r, b.r), PickInt(copied, S.g, b.g), PickInt(copied, S.b, b.b),
                          PickInt(copied, sa, b.a)};
            }
            result = {PickInt(kept, D.r, result.r), PickInt(kept, D.g, result.g), PickInt(kept, D.b, result.b),
                      q.keepAlpha ? D.a : PickInt(kept, D.a, result.a)};
        }
        __m256i o0, o1;
        Pack(result, o0, o1);
        _mm256_storeu_si256(out, o0);
        _mm256_storeu_si256(out + 1, o1);
    }
    if (i < count) reference(s, nullptr, d, count - i, q);
}

// The reference table with the wide rows in place of the reference rows where there are any.
CompositorKernels WideTable() {
    CompositorKernels t = GenericCompositorKernels();
    t.rows[kBlendNormal] = &BlendRowWide<kBlendNormal>;
    t.rows[1] = &BlendRowWide<1>;    // Multiply
    t.rows[2] = &BlendRowWide<2>;    // Screen
    t.rows[8] = &BlendRowWide<8>;    // Overlay
    t.rows[10] = &BlendRowWide<10>;  // Soft Light
    return t;
}

}  // namespace
#endif

const CompositorKernels* Avx2CompositorKernels() {
#ifdef CALV_AVX2_KERNELS
    if (ProcessorHasAvx2()) {
        static const CompositorKernels wide = WideTable();
        return &wide;
    }
#endif
    return nullptr;
}

}  // namespace calv
