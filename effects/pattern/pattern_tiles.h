// Tiles: a small RGBA32 picture scaled to a tile size and repeated over a larger one, for
// the pattern, background and texture effects. Pictures are RGBA32, rows packed.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calv {

// The top-left outWidth x outHeight pixels of the w x h picture scaled to tileWidth x
// tileHeight (bicubic; area-averaged where both sides shrink), into `dst` (outWidth x
// outHeight). The caller asks only for the part it will use, so an enlargement far past the
// canvas costs no more than the canvas. False for empty sizes.
bool scaleTile(const uint8_t* src, int32_t w, int32_t h, int32_t tileWidth, int32_t tileHeight, uint8_t* dst,
               int32_t outWidth, int32_t outHeight);

// Repeats the tw x th tile over the w x h picture from its top-left corner, copying it
// unchanged (alpha too) and clipping at the right and bottom edges. Nothing for empty sizes.
void tilePicture(const uint8_t* tile, int32_t tw, int32_t th, uint8_t* dst, int32_t w, int32_t h);

// Every alpha byte of `count` RGBA32 pixels becomes 255.
void makeOpaque(uint8_t* rgba, std::size_t count);

// R, G and B of `count` RGBA32 pixels become 255 - v; alpha stays.
void invertColoursRGBA(uint8_t* rgba, std::size_t count);

}  // namespace calv
