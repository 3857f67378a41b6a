// Fills by colour on plain 8-bit pictures: replacing a colour within a tolerance, the
// connected region around a seed, the key colour a picture does not hold, and filled
// rectangles and ellipses of one colour. Colours are packed red | green << 8 | blue << 16
// (and alpha << 24 where one is written); tolerances are squared RGB distances, so 0
// matches exactly and 195075 (3 x 255 x 255) matches everything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/picture_view.h"
#include "core/pixel.h"

namespace calv {

constexpr int64_t kAllColoursDistance = 3 * 255 * 255;

// The distance of (r, g, b) from a packed colour, squared.
inline int64_t SquaredDistance(const uint8_t* p, uint32_t colour) {
    const int32_t dr = int32_t(p[0]) - int32_t(colour & 0xFF), dg = int32_t(p[1]) - int32_t((colour >> 8) & 0xFF),
                  db = int32_t(p[2]) - int32_t((colour >> 16) & 0xFF);
    return int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
}

enum class Replace {
    // Pixels within the tolerance of the colour take the new colour's R, G, B; alpha kept.
    WithinTolerance,
    // Pixels of exactly the colour take all four bytes of the new one (alpha its top byte).
    ExactWithAlpha,
};
// Replaces a colour in an RGBA32 picture (a view of four channels). False (nothing done)
// for an empty view or one of another channel count.
bool ReplaceColourRGBA32(BytePicture picture, uint32_t colour, uint32_t replacement, int64_t tolerance, Replace how);

// The 4-connected region around (seedX, seedY) of pixels within the tolerance of the
// seed's own colour, set to 1 in `flags` (width bytes a row, packed, cleared by the caller).
// The picture has 3 channels (RGB24) or 4 (RGBA32; alpha not compared). A seed off the picture marks
// nothing. The fill walks spans from an explicit stack: time in proportion to the area,
// no recursion. `spans` is the stack's storage, kept by a caller that fills often.
struct FillSpan {
    int32_t left, right, y, dy;
};
bool FloodFlags(ConstBytePicture picture, int32_t seedX, int32_t seedY, int64_t tolerance, uint8_t* flags,
                std::vector<FillSpan>& spans);
// The same region in a 16-bit RGBA plane, compared as its
// 8-bit narrowing (the high byte of each channel), marked with one bit a pixel: bit x % 64
// of word x / 64 of row y, rows `wordsPerRow` words apart in `bits`, cleared by the caller
// (FloodBitWords gives the row length). This reads the layer in place, without an 8-bit
// copy of it. False, nothing marked, for a missing plane or a seed off it.
int32_t FloodBitWords(int32_t width);
bool FloodBits64(PixelView<const RGBA64> plane, int32_t seedX, int32_t seedY, int64_t tolerance, uint64_t* bits,
                 std::vector<FillSpan>& spans);
inline bool FloodBit(const uint64_t* row, int32_t x) { return (row[x >> 6] >> (x & 63)) & 1; }
// The rows and columns a bit plane marks: empty (right < left) when none.
struct FillBox {
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};
FillBox MarkedBox(const uint64_t* bits, int32_t width, int32_t height);

// Paints the connected region around the seed (FloodFlags on RGBA32) in the colour's R, G
// and B, alpha kept. False for a missing picture, a wrong size or a seed off the picture.
// A colour the picture does not hold (a key colour) marks the region by itself, which
// spares the flag plane and a pass; one it may hold goes through flags.
enum class FillColour { MayBeHeld, Absent };
bool FloodFillRGBA32(BytePicture picture, int32_t seedX, int32_t seedY, uint32_t colour, int64_t tolerance,
                     FillColour fillColour = FillColour::MayBeHeld);

// Every pixel of a packed RGBA32 picture whose flag byte is exactly 1 becomes (r, g, b, a).
void ColourFlaggedRGBA32(uint8_t* picture, const uint8_t* flags, std::size_t count, uint8_t r, uint8_t g, uint8_t b,
                         uint8_t a);

// The lowest packed colour red | green << 8 | blue << 16 that no pixel of a packed RGBA32
// picture holds (alpha not looked at): searched blue first, then green, then red. 256
// (green 1) when the picture holds every colour.
uint32_t FirstAbsentColour(const uint8_t* picture, std::size_t count);

// Fills the rectangle x0..x1 x y0..y1 (corners included, any order) of an RGB24 picture
// (a view of three channels) with one colour, clipped to the picture.
void FillRectRGB24(BytePicture picture, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const uint8_t rgb[3]);
// Fills the ellipse centred on (cx, cy) with half-axes a and b (at least 1), clipped.
void FillEllipseRGB24(BytePicture picture, int64_t cx, int64_t cy, int64_t a, int64_t b, const uint8_t rgb[3]);

}  // namespace calv
