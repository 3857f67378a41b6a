#include "layers/view_run.h"

#include "core/kernels.h"

namespace calv::view {
namespace {

// One source for every kernel set: each set's kernel inlines it with its own instruction set,
// so the operations and their order are the same in all of them.
CALV_HOT void layNormalRunOf(const RGBA64* row, int32_t n, int32_t opacity, bool background, Running* acc) {
    auto lay = [&](int32_t i, int32_t rawAlpha) {
        const RGBA64 px = row[i];
        const int32_t sa = blend::applyMaskAndOpacity(rawAlpha, nullptr, opacity);
        Running& a = acc[i];
        if (a.empty() || sa >= 65280)
            a.copy(RGBA64{px.r, px.g, px.b, uint16_t(sa)});
        else if (sa != 0)
            a.blendNormal(colourAndOne(px), sa);
    };
    if (background) {
        for (int32_t i = 0; i < n; ++i) lay(i, 65535);
        return;
    }
    // Runs of painted pixels, found by passing over the transparent ones between them.
    for (int32_t i = nextPainted(row, 0, n); i < n; i = nextPainted(row, i, n))
        for (; i < n && row[i].a != 0; ++i) lay(i, row[i].a);
}

void layNormalRunGeneric(const RGBA64* row, int32_t n, int32_t opacity, bool background, Running* acc) {
    layNormalRunOf(row, n, opacity, background, acc);
}

constexpr ViewKernels kGeneric = {layNormalRunGeneric};

#ifdef CALV_AVX2_KERNELS
CALV_TARGET_AVX2 void layNormalRunAvx2(const RGBA64* row, int32_t n, int32_t opacity, bool background,
                                       Running* acc) {
    layNormalRunOf(row, n, opacity, background, acc);
}

constexpr ViewKernels kAvx2 = {layNormalRunAvx2};
#endif

}  // namespace

const ViewKernels& genericViewKernels() { return kGeneric; }

const ViewKernels* avx2ViewKernels() {
#ifdef CALV_AVX2_KERNELS
    if (processorHasAvx2()) return &kAvx2;
#endif
    return nullptr;
}

const ViewKernels& viewKernels() {
    static const ViewKernels& chosen = chooseKernels(kGeneric, avx2ViewKernels());
    return chosen;
}

}  // namespace calv::view
