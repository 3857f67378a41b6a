// Resampling of RGBA32 pictures to a new size by a method chosen by name: four OpenCV
// interpolations and fourteen filters of our own run by one separable resampler.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Whether `method` names a resampling method (exact, case-sensitive): "Area Average",
// "Nearest Neighbor", "Bilinear", "Bicubic", or one of the filters "Box", "Triangle",
// "Hamming", "Gaussian", "Bell", "B-Spline", "Cubic 1", "Cubic 2", "Lanczos3", "Mitchell",
// "Sinc", "Hermite", "Hanning", "Catrom".
bool IsResizeMethod(const char* method);

// Scales the RGBA32 picture `src` (a view of four channels) to the size of `dst` by
// `method`. False, `dst` untouched, for an unknown method, an empty view or one of another
// number of channels.
//
// The named filters weigh colours premultiplied by alpha, so that transparent pixels lend
// no colour to their neighbours; weights are computed once per output column and row,
// normalised to sum 1, widened by the scale when shrinking, and reach past the edges by
// repeating the edge pixels. An axis whose size does not change is copied, not filtered.
bool ResizeByName(ConstBytePicture src, BytePicture dst, const char* method);

}  // namespace calv
