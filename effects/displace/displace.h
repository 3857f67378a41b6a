// Pictures pushed around: a finger-like push from one point to another, and a displacement
// by the slopes of a grey height map. RGBA32 pictures: views of four channels; a source and
// destination of unlike sides are refused.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// How a displaced sample that falls outside the picture is read.
enum class DisplaceEdge : int32_t {
    Clamp = 0,        // the nearest edge pixel
    Wrap = 1,         // the picture repeats
    Mirror = 2,       // the picture is mirrored at its edges
    Transparent = 3,  // transparent black
};
// An edge mode from a caller's integer: its two low bits.
inline DisplaceEdge DisplaceEdgeOf(int32_t mode) { return DisplaceEdge(mode & 3); }

// The content at (x1, y1) pushed towards (x2, y2), as a finger drags wet paint: pixels
// near (x2, y2) take what lay up to one push length behind them, the pull fading smoothly
// to nothing at a radius of twice the push length (at least 8 pixels). Bilinear samples.
// `destination` receives the whole picture. False for empty or mismatched views.
bool PushPicture(ConstBytePicture source, BytePicture destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Every pixel of `destination` reads `source` displaced by the slope of the grey height
// map `heights` (a view of one channel, same sides) at that pixel, as light bends through an
// embossed glass: the offset in pixels is the slope in grey levels a pixel (a central
// difference) x amount x 0.02 in x and in y, so at amount 50 a map rising from black to
// white over 32 pixels shifts the picture by 8. Amount 0 copies the picture; a flat map
// copies it too. False for empty or mismatched views.
bool DisplaceByHeights(ConstBytePicture source, BytePicture destination, ConstBytePicture heights, double amount,
                       DisplaceEdge edge);

}  // namespace calv
