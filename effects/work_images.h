// The effect work images: canvas-sized 8-bit pictures the effects read and write, filled
// from the current layer or by the host.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/pixel.h"
#include "core/plane.h"
#include "effects/effects_state.h"
#include "layers/layer_state.h"

namespace calv {

// `current` is the current layer, or null when none holds pixels.
// Allocates (replacing) the RGBA32 source and fills it from the current layer (zeros
// without one). Throws std::bad_alloc; the image is then empty.
void AllocSrcBuffer32(EffectsState& effects, const CanvasState& canvas, const Layer* current);
// Refills the source from the current layer: the canvas height, or 0 without a layer or
// without the image.
int32_t UpdateSrcBuffer32(EffectsState& effects, const CanvasState& canvas, const Layer* current);
// Allocates (replacing) the RGBA32 destination; contents undefined.
void AllocDstBuffer32(EffectsState& effects, const CanvasState& canvas);
// Allocates the RGB24 source filled from the current layer, and the RGB24 destination.
void AllocSrcBuffer24(EffectsState& effects, const CanvasState& canvas, const Layer* current);
void AllocDstBuffer24(EffectsState& effects, const CanvasState& canvas);
// Copies the image's width x height pixels from the host into it; nothing for null.
void SetBuffer32(Plane<RGBA32>& image, const uint8_t* pixels);

}  // namespace calv
