// Shapes, gradients and the pan: drawn or moved into the destination work image, then laid
// over the current layer in "Normal".
#pragma once
#include <cstdint>

#include "core/pixel.h"
#include "effects/effect_call.h"
#include "effects/shapes/shape_drawing.h"

namespace calv {

// The box two corners span: on x the column of the second corner is left out (right of
// the first: left = x1, right = x2 - 1; otherwise left = x2 + 1, right = x1); on y both
// rows are in. Ends are included; left > right for an empty box.
struct ShapeBox {
    int64_t left, top, right, bottom;
};
ShapeBox NormalisedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The gradient's stops from up to four colours: 0 colours is the first fading in (from
// transparent at the start to opaque at the end), 1 the first fading out, 2..4 opaque
// colours spread evenly at whole positions (four at 0, 33, 66, 99). Bytes are red, green,
// blue and transparency (0 opaque, 255 transparent). Returns the number of stops.
int32_t GradientStops(const RGB24 colours[4], int32_t count, GradientStop stops[4]);

// The filled rectangle / ellipse of the box of two corners, in `colour`, at opacity 0..255
// over the current layer, weighted by the mask and texture. The destination work image is
// allocated for the drawing and empty afterwards. The ellipse's half-axes are half the
// box's sides, at least 2, centred on the box's top left corner plus the half-axes.
void DrawRectangle(const EffectTarget& target, RGB24 colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t opacity);
void DrawEllipse(const EffectTarget& target, RGB24 colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t opacity);
// The gradient of `count` colours from (x1, y1) to (x2, y2), linear or radial around
// (x1, y1), over the current layer weighted by the mask and texture. The destination is
// empty afterwards.
void DrawGradient(const EffectTarget& target, const RGB24 colours[4], int32_t count, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, bool linear);

// The source work image moved by (dx, dy) into the destination and laid over the current
// layer. edgeMode 0: no wrap, uncovered pixels transparent; 1: wrap around; other values:
// no wrap, uncovered pixels take `fill`. With `useMask` the moved picture is weighted by
// the mask and texture first. Nothing without both work images at the canvas size.
void Pan(const EffectTarget& target, int32_t dx, int32_t dy, int32_t edgeMode, RGBA32 fill, bool useMask);

}  // namespace calv
