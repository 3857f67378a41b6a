// The fill bucket and the magic wand around a clicked point, and the mask shapes.
//
// Connected fills use a key colour: the lowest colour the layer does not hold floods the
// region, and then exactly the key-coloured pixels become the result (the paint colour,
// transparency or the selection). Both refill the RGBA32 source work image from the
// current layer first and leave it freed, whatever the mode did.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "effects/effect_call.h"
#include "mask/mask_state.h"

namespace calv {

// The host's tolerance (0..50000 covers every colour) as a squared RGB distance:
// trunc(tolerance x 0.00002 x 195075).
int64_t FillDistance(int32_t tolerance);
// The host's mask level in per cent as an 8-bit level: trunc(level x 2.559).
int32_t FillLevel(int32_t level);

// Fill modes, by exact name: "Paint Non-connected", "Erase Non-connected", "Paint
// Connected", "Erase Connected" (erasing on layer 1 paints instead), "Paint Alpha
// Connected" (layers above 1 only) and "Paint Alpha Non-Connected". The result is written
// into the current layer through the mask. A seed off the canvas or another name does nothing.
void FloodFill(const EffectTarget& target, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y,
               int32_t tolerance, const char* mode);
// Wand modes, by exact name: "Non-connected", "Color Range", "Luminance Range", "Hue
// Range", "HSL Range", "Connected", "Alpha Connected" (layers above 1 only) and "Alpha
// Non-connected". Selected pixels take the mask level; the layer is left alone.
void MaskWand(const EffectTarget& target, int32_t x, int32_t y, int32_t tolerance, int32_t level, const char* mode);

// Draws a filled rectangle (corners included) or the ellipse inside the box into the mask
// as grey of the level (per cent); corners in any order.
void MaskRectangle(const CanvasState& canvas, MaskState& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t level);
void MaskEllipse(const CanvasState& canvas, MaskState& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t level);

}  // namespace calv
