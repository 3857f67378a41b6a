// Geometric reshaping of RGBA32 pictures (views of 4 channels, rows as far apart as each
// view says) from a source into a separate destination of the same sides: a rectangle
// mapped onto a quadrilateral, and the distortions that move every pixel by a rule of its
// position. A destination of other sides, views of other channel counts and empty views
// are refused: nothing is done. Only the pixels of a view are read or written, never the
// bytes between its rows.
// Pixels are resampled bilinearly (Frosted Glass picks whole pixels). Destination pixels
// that no source pixel covers become `fill` with alpha 0; where a result pixel straddles
// the edge of the covered area it is blended with transparent black, which suits
// premultiplied pictures. The work runs in strips of rows, so the extra memory is small and
// does not grow with the picture.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "core/pixel.h"

namespace calv {

struct WarpPoint {
    int32_t x = 0, y = 0;
};

// The source rectangle (x0, y0)..(x1, y1), inclusive pixel coordinates, mapped onto the
// quadrilateral of the four moved corners, given in the order bottom-left, top-left,
// top-right, bottom-right: each corner pixel of the rectangle lands on its moved corner.
// A convex quadrilateral gets the projective (perspective) map; one that is folded,
// concave or has corners meeting (a triangle) gets the bilinear map, in which straight
// lines between opposite edges stay straight. Destination pixels outside the quadrilateral
// are `fill` with alpha 0. False, with the destination untouched, when the rectangle has
// no width or height or does not lie inside the picture, or the views are refused.
bool WarpQuad(ConstBytePicture source, BytePicture dest, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              const WarpPoint corners[4], RGBA32 fill);

// The distortions. Centres are the picture's centre moved by (cx, cy) pixels. Each is the
// identity at the neutral value its comment names.

// An elliptical dome over the ellipse of half-axes a, b about the centre: inside it the
// picture bulges out (`option` 0; any unknown value) or sinks in like a bowl (1). Neutral: a
// or b at most 0.
void EllipticalDistort(ConstBytePicture source, BytePicture dest, double a, double b, int32_t option, RGBA32 fill);

// A spherical lens of radius r at the centre: the picture under it is magnified (most at
// the middle, 1.57 times) and meets the rest at the rim. Neutral: r at most 0.
void LensDistort(ConstBytePicture source, BytePicture dest, double radius, RGBA32 fill);

// Marble: each pixel moved by a smooth turbulent field (three octaves of value noise of
// feature sizes scaleX x scaleY pixels and half, quarter that) by up to
// amount x (scaleX + scaleY) / 8 pixels in each direction. The field is fixed by `seed`.
void MarbleDistort(ConstBytePicture source, BytePicture dest, double amount, double scaleX, double scaleY,
                   uint32_t seed, RGBA32 fill);

// The picture moved by (dx, dy) pixels; `option` 0 (and unknown values) wraps what leaves
// one side round to the other, 1 leaves the uncovered band `fill`. Neutral: (0, 0).
void OffsetDistort(ConstBytePicture source, BytePicture dest, int32_t dx, int32_t dy, int32_t option, RGBA32 fill);

// A pinch of radius r at the centre: the picture inside is drawn in toward the centre, by
// `amount` (0..100; more is taken as 100). A pixel at distance d < r shows what lay at
// r (d / r)^(1 / (1 + amount / 100)). Neutral: r or amount at most 0.
void PinchDistort(ConstBytePicture source, BytePicture dest, double radius, double amount, int32_t cx, int32_t cy,
                  RGBA32 fill);

// Concentric ripples within radius r of the centre: pixels move along the radius by
// amplitude / 4 pixels x sin(2 pi d / wavelength) (wavelength at least 4 pixels), fading
// to nothing at r (`option` 0; unknown values) or at full strength up to r (1). Neutral:
// r or amplitude at most 0.
void RippleDistort(ConstBytePicture source, BytePicture dest, double radius, double amplitude, double wavelength,
                   int32_t cx, int32_t cy, int32_t option, RGBA32 fill);

// A spin within radius r of the centre: the picture turns by `degrees` at the centre
// (clockwise on the screen for positive angles), falling off as (1 - d / r)^2 to nothing
// at r. Neutral: angle 0 or r at most 0.
void SpinDistort(ConstBytePicture source, BytePicture dest, double radius, double degrees, int32_t cx, int32_t cy,
                 RGBA32 fill);

// A spin whose angle swings back and forth `waves` times between the centre and r:
// degrees x sin(2 pi waves d / r) x (1 - d / r). Neutral: angle 0, no waves or r at most 0.
void SpinWaveDistort(ConstBytePicture source, BytePicture dest, double radius, double degrees, int32_t waves,
                     int32_t cx, int32_t cy, RGBA32 fill);

// Sine waves of `amplitude` pixels and `length` pixels (at least 2): `option` 0 (unknown
// values) shifts rows sideways by a wave running down the picture, 1 shifts columns up and
// down by a wave running across, 2 both. Neutral: amplitude 0.
void WaveDistort(ConstBytePicture source, BytePicture dest, double amplitude, double length, int32_t option,
                 RGBA32 fill);

// A wobble within radius r of the canvas centre: the radius of each pixel swells and
// shrinks with its angle in 4 lobes (`option` 0; unknown values), 6 (1) or 8 (2), by up to
// a third of it at the centre, fading to nothing at r. Neutral: r at most 0.
void WowDistort(ConstBytePicture source, BytePicture dest, double radius, int32_t option, RGBA32 fill);

// Zig-zags of `amplitude` pixels, `count` of them across the picture: a triangle wave that
// shifts rows sideways (`option` 0; unknown values), columns up and down (1), or moves
// pixels along the radius about the centre in rings (2). Neutral: amplitude 0 or count at
// most 0.
void ZigZagDistort(ConstBytePicture source, BytePicture dest, double amplitude, int32_t count, int32_t option,
                   RGBA32 fill);

// Frosted glass: each pixel takes a whole pixel chosen at random within `spread` pixels
// across and down (held inside the picture), drawn from `seed`. Neutral: spread at most 0.
void FrostedGlassDistort(ConstBytePicture source, BytePicture dest, int32_t spread, uint32_t seed);

}  // namespace calv
