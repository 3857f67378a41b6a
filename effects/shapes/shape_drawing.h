// Shapes, gradients and the pan on RGBA32 pictures: views of four channels (bytes R, G, B,
// A). Empty views, or views of another channel count, are left alone.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "core/pixel.h"

namespace calv {

// Sets the pixels of columns left..right and rows top..bottom (both ends included) to
// `colour`, clipped to the picture; nothing when left > right or top > bottom.
void FillRectRgbA32(BytePicture picture, int64_t left, int64_t top, int64_t right, int64_t bottom, RGBA32 colour);

// Fills the ellipse centred on pixel (cx, cy) with half-axes a and b (at least 1),
// anti-aliased: each pixel moves towards `colour`, all four bytes, by the part of it the
// ellipse covers (half on the outline).
void FillEllipseRgbA32(BytePicture picture, int64_t cx, int64_t cy, int64_t a, int64_t b, RGBA32 colour);

// One stop of a gradient: four bytes and a position 0..100 along it.
struct GradientStop {
    uint8_t bytes[4];
    double position;
};

// Every pixel gets the four bytes of the stops interpolated at its position: before the
// first stop the first stop's bytes, after the last the last's. Stops are in increasing
// position; count is 1 or more.
// Linear: position 0 at (x1, y1) and 100 at (x2, y2), constant across the line between
// them; every pixel is at 0 when the two points are one.
void LinearGradientRgbA32(BytePicture picture, double x1, double y1, double x2, double y2, const GradientStop* stops,
                          int32_t count);
// Radial: position 0 at (cx, cy) and 100 at distance `radius`; every pixel but the centre
// is past the end when the radius is 0.
void RadialGradientRgbA32(BytePicture picture, double cx, double cy, double radius, const GradientStop* stops,
                          int32_t count);

// The pan: `source` moved by (dx, dy) into `dest`; nothing unless both have the same sides.
// Without wrap, pixels moved off the picture are lost and those nothing lands on take
// `fill`; with wrap, what leaves one edge comes in at the opposite one.
void PanRgbA32(ConstBytePicture source, BytePicture dest, int64_t dx, int64_t dy, bool wrap, RGBA32 fill);

}  // namespace calv
