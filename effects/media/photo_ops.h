// Photo operations the natural-media recipes use: a contrast mask that evens out the
// light, and a shift of the whole picture. RGBA32 pictures: views of four channels.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

#include "imaging/colour_space.h"

namespace calv {

// Contrast masking as photographers do it in the darkroom: a blurred negative of the
// picture's grey (Gaussian of `radius`, at least 0.5) laid over it in soft light, which
// opens the shadows and holds back the highlights; `strong` lays it in overlay instead,
// for a harder look. Alpha kept. False for an empty view or one not of four channels.
bool ContrastMask(BytePicture rgba, bool strong, double radius);

// `destination` is `source` moved by (dx, dy) pixels; pixels the move uncovers take
// `fill` with alpha 0 (they show nothing). False for empty views, views not of four
// channels or of unlike sides.
bool OffsetPicture(ConstBytePicture source, BytePicture destination, int64_t dx, int64_t dy, RGB8 fill);

}  // namespace calv
