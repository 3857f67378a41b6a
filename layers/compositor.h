// The pixel compositor: lays a rectangle of one RGBA64 plane onto another under a blend
// mode, an opacity, an optional layer mask and the keep-alpha rule.
#pragma once
#include <cstdint>

#include "core/pixel.h"
#include "layers/blend_modes.h"
#include "layers/layer_state.h"

namespace calv {

struct BlendRequest {
    const RGBA64* source;
    int32_t sourceX, sourceY, width, height;
    int32_t sourceStride;        // 16-bit units
    const RGBA64* maskPixels;    // a "Layer Mask" layer at the source's coordinates, or null
    int32_t maskStride;          // 16-bit units
    RGBA64* destination;
    int32_t destX, destY;
    int32_t destStride;          // 16-bit units
    int32_t mode;
    int32_t maskMode;            // 39 when maskPixels applies
    int32_t opacity;             // 0..256
    bool keepAlpha;
    bool sameAlphaMode;          // merging into a layer of the same alpha mode
    uint16_t alphaLayerOpacity;  // the alpha modes' replacement alpha
};

void BlendLayerPixels(const BlendRequest& request);

// True when a transparent (0, 0, 0, 0) source pixel leaves the destination exactly as it is
// under `mode`, whatever the opacity, mask and alpha settings: the separable modes skip
// such pixels; the alpha modes may turn them into paint or rewrite a transparent
// destination's colour, so they are laid everywhere.
bool ClearSourceLeavesDestination(int32_t mode);

// The part of the rectangle [x, x + width) x [y, y + height) of `source` (in its own
// coordinates, already on it) whose pixels can change a destination under `mode`: the
// rectangle within the source's painted extent when clear pixels change nothing, else the
// whole rectangle. Empty when nothing is to be laid.
DirtyRect LayingArea(const Layer& source, int32_t mode, int32_t x, int32_t y, int32_t width, int32_t height);

// One row of the compositor under one mode: `count` source pixels (with the layer mask's
// pixels at the same place, or null) laid over `count` destination pixels with the request's
// opacity, keep-alpha rule and alpha-mode settings. The request's mode and rectangle are not read.
using BlendRowFn = void (*)(const RGBA64* source, const RGBA64* mask, RGBA64* destination, int32_t count,
                            const BlendRequest& request);

// The compositor's row kernels, one per mode (chosen as core/kernels.h describes).
struct CompositorKernels {
    BlendRowFn rows[kBlendModeCount];
};

// This process's kernels.
const CompositorKernels& ActiveCompositorKernels();
// The reference kernels, and the AVX2 ones (null where the processor has no AVX2).
const CompositorKernels& GenericCompositorKernels();
const CompositorKernels* Avx2CompositorKernels();

}  // namespace calv
