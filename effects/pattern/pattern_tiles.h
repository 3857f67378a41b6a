// Tiles: a small RGBA32 picture scaled to a tile size and repeated over a larger one, for
// the pattern, background and texture effects. Pictures are RGBA32: views of four channels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// The top-left corner of `src` scaled to tileWidth x tileHeight (bicubic; area-averaged
// where both sides shrink), as much of it as `dst` holds. The caller asks only for the part
// it will use, so an enlargement far past the canvas costs no more than the canvas. False
// for empty views or sizes, views not of four channels, or a `dst` larger than the tile.
bool ScaleTile(ConstBytePicture src, int32_t tileWidth, int32_t tileHeight, BytePicture dst);

// Repeats the tile over `dst` from its top-left corner, copying it unchanged (alpha too)
// and clipping at the right and bottom edges. Nothing for empty views or views not of four
// channels.
void TilePicture(ConstBytePicture tile, BytePicture dst);

// Every alpha byte of `count` RGBA32 pixels becomes 255.
void MakeOpaque(uint8_t* rgba, std::size_t count);

// R, G and B of `count` RGBA32 pixels become 255 - v; alpha stays.
void InvertColoursRgba(uint8_t* rgba, std::size_t count);

}  // namespace calv
