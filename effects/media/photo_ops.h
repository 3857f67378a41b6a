// Photo operations the natural-media recipes use: a contrast mask that evens out the
// light, and a shift of the whole picture. RGBA32 pictures, rows packed.
#pragma once
#include <cstdint>

#include "imaging/colour_space.h"

namespace calv {

// Contrast masking as photographers do it in the darkroom: a blurred negative of the
// picture's grey (Gaussian of `radius`, at least 0.5) laid over it in soft light, which
// opens the shadows and holds back the highlights; `strong` lays it in overlay instead,
// for a harder look. Alpha kept. False for null pictures or bad sizes.
bool contrastMask(uint8_t* rgba, int32_t width, int32_t height, bool strong, double radius);

// `destination` is `source` moved by (dx, dy) pixels; pixels the move uncovers take
// `fill` with alpha 0 (they show nothing). False for null pictures or bad sizes.
bool offsetPicture(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height, int64_t dx, int64_t dy,
                   RGB8 fill);

}  // namespace calv
