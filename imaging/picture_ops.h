// Whole-picture operations on packed 8-bit pictures (rows `width` x `channels` bytes) that
// effects run in place: mirroring, and the tone inversions.
#pragma once
#include <cstdint>

namespace calv {

// Mirrors the picture left to right, or top to bottom.
void flipHorizontal(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
void flipVertical(uint8_t* pixels, int32_t width, int32_t height, int32_t channels);
// Turns the picture a quarter turn into `turned` (height x width, rows packed):
// counter-clockwise when `left`, else clockwise.
void rotateQuarter(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, uint8_t* turned, bool left);
// R, G, B become 255 - v: a photographic negative.
void invertRGB24(uint8_t* pixels, int32_t width, int32_t height);
// Solarization: R, G, B above 127 become 255 - v, as if the film had been exposed to light
// while developing; darker values stay.
void solarizeRGB24(uint8_t* pixels, int32_t width, int32_t height);

}  // namespace calv
