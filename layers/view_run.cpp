#include "layers/view_run.h"

#include "core/kernels.h"

namespace calv::view {
namespace {

// One pixel of a Normal run.
CALV_HOT void layNormal(const RGBA64& px, int32_t rawAlpha, int32_t opacity, Running& acc) {
    const int32_t sa = blend::applyMaskAndOpacity(rawAlpha, nullptr, opacity);
    if (acc.empty() || sa >= 65280)
        acc.copy(RGBA64{px.r, px.g, px.b, uint16_t(sa)});
    else if (sa != 0)
        acc.blendNormal(colourAndOne(px), sa);
}

// One source for every kernel set: each set's kernel inlines it, and everything it calls, with
// its own instruction set, so the operations and their order are the same in all of them.
CALV_HOT void layNormalRunOf(const RGBA64* row, int32_t n, int32_t opacity, bool background, Running* acc) {
    if (background) {
        for (int32_t i = 0; i < n; ++i) layNormal(row[i], 65535, opacity, acc[i]);
        return;
    }
    // Runs of painted pixels, found by passing over the transparent ones between them.
    for (int32_t i = nextPainted(row, 0, n); i < n; i = nextPainted(row, i, n))
        for (; i < n && row[i].a != 0; ++i) layNormal(row[i], row[i].a, opacity, acc[i]);
}

void layNormalRunGeneric(const RGBA64* row, int32_t n, int32_t opacity, bool background, Running* acc) {
    layNormalRunOf(row, n, opacity, background, acc);
}

constexpr ViewKernels kGeneric = {layNormalRunGeneric};

#ifdef CALV_AVX2_KERNELS
CALV_TARGET_AVX2 void layNormalRunAvx2(const RGBA64* row, int32_t n, int32_t opacity, bool background, Running* acc) {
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
