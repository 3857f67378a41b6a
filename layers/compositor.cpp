/*
 * Lays a rectangle of one RGBA64 plane over another, with one row kernel per blend mode.
 * BlendLayerPixels normalises the mode, takes that mode's row function from the active table and
 * runs the rows in parallel bands. Each reference row calls ComposePixel, whose Mode template
 * argument lets the separable-mode and alpha-mode branches compile away. The active table is
 * picked once, either the generic one or the AVX2 one.
 */
#include "layers/compositor.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/kernels.h"
#include "core/worker_pool.h"
#include "layers/blend_math.h"

namespace calv {
namespace {

using namespace blend;

// One source pixel over one destination pixel; false when nothing is to be written.
template <int Mode>
inline bool ComposePixel(RGBA64 src, const uint16_t* maskPixel, const BlendRequest& q, RGBA64 d, RGBA64& out) {
    if constexpr (Mode <= kLastSeparableMode) {
        if (src.a == 0) return false;  // transparent pixels of these modes cost nothing
    }
    Source s{src.r, src.g, src.b, ApplyMaskAndOpacity(src.a, maskPixel, q.opacity), Mode};
    if constexpr (Mode > kLastSeparableMode) PrepareAlphaMode(s, Mode, q.sameAlphaMode, q.alphaLayerOpacity);
    // An empty destination, or one the alpha-mode preparation marks empty, takes the source
    // unblended. Texture modes instead take fully transparent.
    if (d.a == 0 || s.destEmpty) {
        out = IsTextureMode(s.h) ? RGBA64{0, 0, 0, 0}
                                 : RGBA64{uint16_t(s.r), uint16_t(s.g), uint16_t(s.b), uint16_t(s.sa)};
        return true;
    }
    if (s.sa == 0) return false;
    // For Normal, a source alpha of 65280 or more counts as opaque and is copied without the float
    // blend.
    if (s.sa >= 65280 && s.h == kBlendNormal) {
        out = {uint16_t(s.r), uint16_t(s.g), uint16_t(s.b), uint16_t(s.sa)};
        return true;
    }
    if constexpr (Mode == kBlendTexturize3) return false;  // the paper layer leaves what lies below
    // Alphas and colours become floats through their scales. Luminance is the mean of the three
    // source channels on the colour scale.
    const float Sa = float(s.sa) * kInvAlphaScale, Da = float(d.a) * kInvAlphaScale;
    const float sc[3] = {float(s.r) * kInvColourScale, float(s.g) * kInvColourScale, float(s.b) * kInvColourScale};
    const float dc[3] = {float(d.r) * kInvColourScale, float(d.g) * kInvColourScale, float(d.b) * kInvColourScale};
    const float luminance = float(s.r + s.g + s.b) * (kInvColourScale / 3.0f);
    Blended b;
    if constexpr (Mode <= kLastSeparableMode)
        b = BlendFloat<Mode>(Sa, sc, Da, dc, luminance);
    else if (s.h > kLastSeparableMode)  // an alpha mode that kept its own id lays as "Normal"
        b = BlendFloat<kBlendNormal>(Sa, sc, Da, dc, luminance);
    else
        b = BlendFloatAny(s.h, Sa, sc, Da, dc, luminance);
    // The float results are truncated, not rounded, back to 16 bits.
    out = {uint16_t(b.r * kColourScale), uint16_t(b.g * kColourScale), uint16_t(b.b * kColourScale),
           uint16_t(b.a * kAlphaScale)};
    return true;
}

template <int Mode>
void BlendRow(const RGBA64* s, const RGBA64* m, RGBA64* d, int32_t count, const BlendRequest& q) {
    for (int32_t i = 0; i < count; ++i) {
        RGBA64 out;
        // The mask is handed on as the address of the mask pixel's r word.
        if (!ComposePixel<Mode>(s[i], m ? &m[i].r : nullptr, q, d[i], out)) continue;
        d[i].r = out.r;
        d[i].g = out.g;
        d[i].b = out.b;
        // With keepAlpha only the colour changes, and the destination's alpha stays.
        if (!q.keepAlpha) d[i].a = out.a;
    }
}

// The pack expansion lists BlendRow<0> to BlendRow<41> in order, so rows[i] is mode i's kernel.
template <std::size_t... Modes>
constexpr CompositorKernels RowsTable(std::index_sequence<Modes...>) {
    return {{&BlendRow<int(Modes)>...}};
}

constexpr CompositorKernels kGeneric = RowsTable(std::make_index_sequence<kBlendModeCount>());

}  // namespace

const CompositorKernels& GenericCompositorKernels() { return kGeneric; }

// The function-local static is set on the first call only, from the generic table and the AVX2
// one, which is null without AVX2. Later calls return the same table.
const CompositorKernels& ActiveCompositorKernels() {
    static const CompositorKernels& chosen = ChooseKernels(kGeneric, Avx2CompositorKernels());
    return chosen;
}

// Negative ids and ids of kBlendModeCount or more give true, as every id up to kLastSeparableMode
// does.
bool ClearSourceLeavesDestination(int32_t mode) {
    // Modes out of range are laid as "Normal".
    return mode < 0 || mode >= kBlendModeCount || mode <= kLastSeparableMode;
}

// For example, rectangle (0, 0, 100, 100) with extent (10, 20, 50, 60) gives (10, 20, 50, 60), and
// a disjoint extent gives DirtyRect{}. Alpha modes keep the whole rectangle.
DirtyRect LayingArea(const Layer& source, int32_t mode, int32_t x, int32_t y, int32_t width, int32_t height) {
    DirtyRect area{x, y, x + width, y + height};
    if (!ClearSourceLeavesDestination(mode)) return area;
    const DirtyRect& painted = source.extent();
    area = {std::max(area.left, painted.left), std::max(area.top, painted.top), std::min(area.right, painted.right),
            std::min(area.bottom, painted.bottom)};
    return area.empty() ? DirtyRect{} : area;
}

void BlendLayerPixels(const BlendRequest& q) {
    if (q.width <= 0 || q.height <= 0 || !q.source || !q.destination) return;
    // Falling back to Normal also keeps the table index within 0..41.
    const int32_t mode = q.mode >= 0 && q.mode < kBlendModeCount ? q.mode : kBlendNormal;
    const BlendRowFn row = ActiveCompositorKernels().rows[std::size_t(mode)];
    // A mask pointer with any other mask mode is ignored, and rows get null.
    const bool masked = q.maskPixels && q.maskMode == kBlendLayerMask;
    // Rows are laid independently of each other: they split over the worker pool.
    ParallelRows(q.height, RowsPerBandFor(int64_t(q.width) * 8), [&](int32_t first, int32_t end) {
        for (int32_t j = first; j < end; ++j) {
            // Strides are in 16-bit units, four per RGBA64, hence the division. The mask row is
            // found from the source's coordinates.
            const RGBA64* s = q.source + std::ptrdiff_t(q.sourceY + j) * (q.sourceStride / 4) + q.sourceX;
            RGBA64* d = q.destination + std::ptrdiff_t(q.destY + j) * (q.destStride / 4) + q.destX;
            const RGBA64* m =
                masked ? q.maskPixels + std::ptrdiff_t(q.sourceY + j) * (q.maskStride / 4) + q.sourceX : nullptr;
            row(s, m, d, q.width, q);
        }
    });
}

}  // namespace calv
