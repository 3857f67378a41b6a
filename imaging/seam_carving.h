// Seam carving: a picture made narrower or wider by removing or inserting connected
// vertical seams of least energy, so that the picture's busy parts keep their shape.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Carves the RGBA32 picture `src` (a view of four channels) to the width of `dst`, which
// has src's height and four channels. A pixel's
// energy is the gradient magnitude of its colour and alpha; seams are found by dynamic
// programming, one column a row, each step to one of the three neighbours below. Narrowing
// removes the lowest seams one by one; widening finds the lowest seams of the original and
// inserts beside each one a column averaged from it and its right neighbour. `protect` (a
// plane of one value a pixel covering src, or an empty view for none) adds its values to
// the energy, so that seams go around pixels with high values. False, `dst` untouched, for
// empty views or unlike shapes.
bool SeamCarveWidth(ConstBytePicture src, ChannelView<const uint16_t> protect, BytePicture dst);

}  // namespace calv
