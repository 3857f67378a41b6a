// The dab rasteriser: lays the brush tip once at a position.
#pragma once
#include <cstdint>

#include "brush/brush_target.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

// Both dabs return the area they may have changed, whether or not they laid anything: the
// dab's square clipped to the canvas, (srcX, srcY) the first dab column and row inside it.
// A dab that misses the canvas returns an empty area (width or height 0 or less) whose
// edges are still those the clip gives. They leave the brush colour as it is; growing the
// undo area by the dab is the caller's.

// Lays one dab centred on (x, y) in `colour` (16-bit channels; its alpha is not read) into
// the paint layer, or the current layer when there is none, and consumes the one-dab
// controls. Under the mask maker the dab goes to DrawDabGritMask instead.
ClippedRect DrawDabGrit(const BrushTarget& scene, int32_t x, int32_t y, RGBA64 colour);

// Lays one dab of `colour`, as a mask value, into the selection mask.
ClippedRect DrawDabGritMask(const BrushTarget& scene, int32_t x, int32_t y, RGBA64 colour);

}  // namespace calv
