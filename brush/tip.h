// The brush tip and the grit buffers.
#pragma once
#include <cstdint>

#include "brush/brush_state.h"
#include "core/canvas_state.h"

namespace calv {

// Builds the tip from `source` turned by `angle`, or the circular tip when the source is
// empty or cannot be read. The full form reads a script file as a script (any other file as
// a picture) and lets an image tip be softened first; the earlier form reads pictures only,
// unsoftened.
void SetBrushShape(BrushState& brush, const char* source, int32_t angle, bool fullForm);

// The circular tip of the current size, softness, inversion and tip scale.
void BuildCircularTip(BrushState& brush);

// Fills the twenty grit buffers with random blocks from the grit tables.
void BuildGrit(BrushState& brush, const CanvasState& canvas);

// Loads a grit script or picture into the grit buffers; false when it cannot be read.
bool LoadGritSource(BrushState& brush, const CanvasState& canvas, const char* source);

}  // namespace calv
