// The paper texture: a canvas-sized byte plane taken from a "Texturize3" layer.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "mask/mask_state.h"

namespace calv {

// Builds the texture plane from a layer's pixels: t = ((R + G + B) / 3) >> 8 kept to
// 4..250. Returns the plane. Throws std::bad_alloc when no plane could be had.
uint8_t* CreateTexture(const CanvasState& canvas, MaskState& mask, const Plane<RGBA64>& layer);
void DeleteTexture(MaskState& mask);

}  // namespace calv
