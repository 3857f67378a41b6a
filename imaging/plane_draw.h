// Drawing and blurring on planes of one byte a pixel (views of one channel), for the
// filters' weight maps. Views of other channel counts are left alone.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Fills columns left..right-1 and rows top..bottom-1, clipped to the plane.
void FillRect8(BytePicture plane, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t value);
// Fills the ellipse centred on (cx, cy) with half-axes rx and ry, clipped to the plane.
void FillEllipse8(BytePicture plane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t value);
// Gaussian blur reaching `radius` pixels (sigma = radius / 3), edges replicated; nothing
// when dst is not src's size.
void GaussianBlur8(ConstBytePicture src, BytePicture dst, double radius);

}  // namespace calv
