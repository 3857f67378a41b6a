// What the brush reads and writes when it lays or picks up paint: the brush's own state,
// the layers (the paint layer, else the current layer), and the mask and paper texture
// that weigh each dab.
#pragma once
#include "brush/brush_state.h"
#include "core/canvas_state.h"
#include "layers/layer_state.h"
#include "mask/mask_state.h"

namespace calv {

struct BrushTarget {
    const CanvasState& canvas;
    BrushState& brush;
    LayerState& layers;
    MaskState& mask;
};

}  // namespace calv
