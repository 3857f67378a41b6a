#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "layers/blend_modes.h"
#include "layers/compositor.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

// Rows laid by the AVX2 row kernels and by the reference row kernels, entry by entry: every
// mode, opacity and keep-alpha setting gives the same destination, bit for bit. The rows
// start off the vector alignment and end mid-block, and mix blocks of eight of every kind
// the wide kernels treat apart: random and edge pixels, a transparent source, an opaque
// source, an empty destination.
TEST(CompositorKernels, Avx2LaysWhatTheReferenceLays) {
    const CompositorKernels* avx2 = Avx2CompositorKernels();
    if (!avx2) GTEST_SKIP() << "this processor has no AVX2";
    const CompositorKernels& reference = GenericCompositorKernels();
    std::mt19937 pick(29);
    const uint16_t edgeAlphas[] = {0, 1, 255, 256, 32767, 65279, 65280, 65535};
    // 8160 and 32640 are exactly 1/8 and 1/2 of 65280: the ties of the modes' comparisons.
    const uint16_t edgeColours[] = {0, 1, 8160, 32640, 65279, 65280, 65535};
    const auto alpha = [&] { return pick() % 2 ? edgeAlphas[pick() % 8] : uint16_t(pick()); };
    const auto colour = [&] { return pick() % 3 ? uint16_t(pick() % 65281) : edgeColours[pick() % 7]; };
    const auto any = [&](uint16_t a) { return RGBA64{colour(), colour(), colour(), a}; };
    constexpr int32_t kCount = 203, kGuard = 9;
    const int32_t opacities[] = {0, 1, 128, 254, 255, 256};
    for (int32_t mode = 0; mode < kBlendModeCount; ++mode)
        for (const int32_t opacity : opacities)
            for (const bool keepAlpha : {false, true})
                for (const bool sameAlphaMode : {false, true}) {
                    std::vector<RGBA64> source(kCount + 1), under(kCount + kGuard, RGBA64{1, 2, 3, 4});
                    for (int32_t i = 0; i < kCount; ++i) {
                        RGBA64& s = source[size_t(i + 1)];
                        RGBA64& d = under[size_t(i + 1)];
                        switch (i / 8 % 4) {
                        case 0: s = any(alpha()), d = any(alpha()); break;
                        case 1: s = any(0), d = any(alpha()); break;
                        case 2: s = any(uint16_t(65280 + pick() % 256)), d = any(alpha()); break;
                        default: s = any(alpha()), d = any(pick() % 2 ? 0 : alpha());
                        }
                    }
                    BlendRequest q{};
                    q.opacity = opacity;
                    q.keepAlpha = keepAlpha;
                    q.sameAlphaMode = sameAlphaMode;
                    q.alphaLayerOpacity = uint16_t(pick());
                    std::vector<RGBA64> wide = under, plain = under;
                    avx2->rows[mode](source.data() + 1, nullptr, wide.data() + 1, kCount, q);
                    reference.rows[mode](source.data() + 1, nullptr, plain.data() + 1, kCount, q);
                    for (int32_t i = 0; i < kCount + kGuard; ++i)
                        ASSERT_EQ(wide[size_t(i)], plain[size_t(i)])
                            << BlendModeName(mode) << " (" << mode << "), opacity " << opacity << ", keep alpha "
                            << keepAlpha << ", same alpha mode " << sameAlphaMode << ", pixel " << i - 1 << ": "
                            << source[size_t(i)] << " over " << under[size_t(i)];
                }
}

// With a layer mask the wide kernels give the reference's result too.
TEST(CompositorKernels, Avx2MaskedRowsMatchTheReference) {
    const CompositorKernels* avx2 = Avx2CompositorKernels();
    if (!avx2) GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 pick(5);
    constexpr int32_t kCount = 40;
    std::vector<RGBA64> source(kCount), mask(kCount), under(kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        source[size_t(i)] = {uint16_t(pick()), uint16_t(pick()), uint16_t(pick()), uint16_t(pick())};
        mask[size_t(i)] = {uint16_t(pick()), uint16_t(pick()), uint16_t(pick()), uint16_t(i % 3 ? pick() : 0)};
        under[size_t(i)] = {uint16_t(pick()), uint16_t(pick()), uint16_t(pick()), uint16_t(pick())};
    }
    for (const int32_t mode : {0, 1, 2, 8, 10}) {
        BlendRequest q{};
        q.opacity = 200;
        std::vector<RGBA64> wide = under, plain = under;
        avx2->rows[mode](source.data(), mask.data(), wide.data(), kCount, q);
        GenericCompositorKernels().rows[mode](source.data(), mask.data(), plain.data(), kCount, q);
        EXPECT_EQ(wide, plain) << BlendModeName(mode);
        EXPECT_NE(plain, under) << BlendModeName(mode);
    }
}

}  // namespace
}  // namespace calv::test
