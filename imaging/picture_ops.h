// Whole-picture operations on views of 8-bit pictures that effects run in place:
// mirroring, quarter turns and the tone inversions. Empty views are left alone.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Mirrors a picture of 1 to 4 channels left to right, or top to bottom.
void FlipHorizontal(BytePicture pixels);
void FlipVertical(BytePicture pixels);
// Turns the picture a quarter turn into `turned` (height x width, as many channels):
// counter-clockwise when `left`, else clockwise. Nothing when `turned` has another shape.
void RotateQuarter(ConstBytePicture pixels, BytePicture turned, bool left);
// R, G, B (a view of three channels) become 255 - v: a photographic negative.
void InvertRgB24(BytePicture pixels);
// Solarization: R, G, B above 127 become 255 - v, as if the film had been exposed to light
// while developing; darker values stay.
void SolarizeRgB24(BytePicture pixels);

}  // namespace calv
