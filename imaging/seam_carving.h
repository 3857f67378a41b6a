// Seam carving: a picture made narrower or wider by removing or inserting connected
// vertical seams of least energy, so that the picture's busy parts keep their shape.
#pragma once
#include <cstdint>

namespace calv {

// Carves the w x h RGBA32 picture `src` (rows packed) to newWidth x h into `dst`. A pixel's
// energy is the gradient magnitude of its colour and alpha; seams are found by dynamic
// programming, one column a row, each step to one of the three neighbours below. Narrowing
// removes the lowest seams one by one; widening finds the lowest seams of the original and
// inserts beside each one a column averaged from it and its right neighbour. `protect`
// (w x h, row length `protectStride` values, or null) adds its values to the energy, so
// that seams go around pixels with high values. False, `dst` untouched, for empty sizes.
bool seamCarveWidth(const uint8_t* src, int32_t w, int32_t h, const uint16_t* protect, int32_t protectStride,
                    uint8_t* dst, int32_t newWidth);

}  // namespace calv
