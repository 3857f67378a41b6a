// Sharpening of packed 8-bit pictures (rows `width` x `channels` bytes, 1..4 channels, every
// channel treated alike) from a source into a destination of the same size. Edges are read
// as if the border pixels went on outwards; results are rounded and held to 0..255.
#pragma once
#include <cstdint>

namespace calv {

// The 3 x 3 sharpen: each pixel gains `amount` / 100 of its difference from its four
// neighbours (4 v - left - right - up - down), so 100 is the classic [0 -1 0; -1 5 -1; 0 -1 0]
// kernel and 0 copies the picture.
void sharpen(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels, int32_t amount);

// The stronger sharpen: the picture's difference from a Gaussian blur reaching `radius`
// pixels (at least 1; sigma radius / 2) is added twice over, and the result is mixed with
// the picture at `blend` (0 copies the picture, 1 is the full sharpen).
void sharpenMore(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels, int32_t radius,
                 double blend);

// The unsharp mask: where a pixel differs from a Gaussian blur of sigma `radius` pixels by
// more than `threshold` levels, it gains `amountPercent` / 100 of that difference; pixels of
// smaller differences (flat areas, grain) are copied. A radius or amount of 0 copies the
// picture. The source and destination are separate pictures.
void unsharpMask(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels,
                 int32_t amountPercent, double radius, double threshold);

}  // namespace calv
