// The view: flattens the visible layers and the stroke in progress for a rectangle of the
// canvas, shows transparency as a checkerboard, tints the protected selection, scales,
// and writes B, G, R bytes into the host's buffer.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

void Render(const CanvasState& canvas, const LayerState& layers, const ViewState& view, const MaskState& mask,
            uint8_t* buffer, int32_t bufferStride, int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace calv
