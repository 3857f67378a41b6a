// Sharpening of views of 8-bit pictures (1..4 channels, every channel treated alike, rows as
// far apart as each view says) from a source into a destination of the same sides and
// channels; on a mismatch, or an empty view, nothing is done. Edges are read as if the
// border pixels went on outwards; results are rounded and held to 0..255. Only the pixels
// of a view are read or written, never the bytes between its rows.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// The 3 x 3 sharpen: each pixel gains `amount` / 100 of its difference from its four
// neighbours (4 v - left - right - up - down), so 100 is the classic [0 -1 0; -1 5 -1; 0 -1 0]
// kernel and 0 copies the picture.
void Sharpen(ConstBytePicture source, BytePicture dest, int32_t amount);

// The stronger sharpen: the picture's difference from a Gaussian blur reaching `radius`
// pixels (at least 1; sigma radius / 2) is added twice over, and the result is mixed with
// the picture at `blend` (0 copies the picture, 1 is the full sharpen).
void SharpenMore(ConstBytePicture source, BytePicture dest, int32_t radius, double blend);

// The unsharp mask: where a pixel differs from a Gaussian blur of sigma `radius` pixels by
// more than `threshold` levels, it gains `amountPercent` / 100 of that difference; pixels of
// smaller differences (flat areas, grain) are copied. A radius or amount of 0 copies the
// picture. The source and destination are separate pictures.
void UnsharpMask(ConstBytePicture source, BytePicture dest, int32_t amountPercent, double radius, double threshold);

}  // namespace calv
