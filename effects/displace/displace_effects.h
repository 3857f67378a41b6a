// Displacement: the picture pushed around, by a grey map an effect script draws or by a
// push from one point to another.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "effects/effect_step.h"

namespace calv {

// The source work image displaced by the slopes of a height map made by tiling `tile`
// (read as grey) over the canvas, into the destination, un-premultiplied and laid into the
// current layer through the mask. False, the layer left alone, without both work images or
// a tile.
bool DisplaceByMapTile(const EffectTarget& target, PixelView<const RGBA32> tile, double amount, int32_t edgeMode);
// The same with the tile an effect script file draws; nothing happens when the file does
// not render.
void DisplacementBump(const EffectTarget& target, const char* scriptPath, double amount, int32_t edgeMode);
// The source work image premultiplied and pushed from (x1, y1) towards (x2, y2) into the
// destination, un-premultiplied and laid into the current layer through the mask. Nothing
// without both work images.
void WarpPointToPoint(const EffectTarget& target, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The displacement effects: the script file at the path, slider 1 the amount, the effect
// colour the edge mode.
bool StepDisplacementBump(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
