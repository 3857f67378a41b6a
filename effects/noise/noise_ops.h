// Noise and generated texture on views of 8-bit pictures: added noise of four
// distributions, coloured speckles, smooth noise planes, a halftone screen and a mosaic.
// Random work draws from the engine's generator started at the seed given, so the same seed
// and parameters give the same picture, pixels drawn in reading order. Empty views and views
// of another channel count than the operation's leave the picture alone.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// The distribution of the offsets added noise draws. Every kind is scaled to mean 0 and a
// standard deviation of 1 before the spread multiplies it, so that one spread looks about as
// strong in each; they differ in shape: the bell, the flat one, and two leaning ones (many
// small darkenings against fewer strong brightenings), the exponential more than Rayleigh's.
enum class NoiseKind : uint8_t { Gaussian, Uniform, NegativeExponential, Rayleigh };

// Adds noise to R, G and B of an RGBA32 picture in place; alpha is kept. `spread` is the
// standard deviation of the offsets in levels (0 leaves the picture alone); `monochrome` adds
// one offset to all three channels of a pixel, a grey grain, instead of one per channel.
void AddNoiseRgbA32(BytePicture pixels, NoiseKind kind, double spread, bool monochrome, uint32_t seed);

// How coloured speckles are laid on a picture.
enum class SpeckleMode : uint8_t {
    Solid,   // the pixel becomes the colour
    Blend,   // the colour is mixed in at a random strength
    Shaded,  // the colour at a random brightness, from black to full
};

// Scatters speckles of `colour` (R, G, B) over an RGB24 picture in place: each pixel becomes a
// speckle with the chance `densityPercent` / 100 (0 leaves the picture alone, 100 covers all).
void ColourSpecklesRgB24(BytePicture pixels, const uint8_t colour[3], int32_t densityPercent, SpeckleMode mode,
                         uint32_t seed);

// Smooth value noise into a grey plane (a view of one channel): `octaves` layers (1..8) of
// random values on a lattice, each a cubic through its points; the first has `frequency` + 1
// cells across the plane's longer side (at most one a pixel) and each further one twice the
// cells of the one before, while they stay two pixels or more, at `persistence` (0..1) times
// its weight. Mid grey on average.
void ValueNoisePlane(BytePicture plane, int32_t octaves, double frequency, double persistence, uint32_t seed);

// Gradient noise into a grey plane: random gradients on a lattice, four cells across the
// longer side at first, then octaves of twice the cells each down to about two pixels a
// cell, each at `persistence` (0..1) times the weight of the one before. Mid grey on average.
void GradientNoisePlane(BytePicture plane, double persistence, uint32_t seed);

// Halftone of an RGB24 picture in place: a screen of round dots, `cellSize` pixels apart
// (at least 1), whose size follows the tone under them, ink on white. In colour each of R, G
// and B gets its own screen at its own angle (15, 75 and 0 degrees, as cyan, magenta and
// yellow inks); in mono the brightness is screened at 45 degrees into black dots.
void HalftoneRgB24(BytePicture pixels, int32_t cellSize, bool colour);

// Mosaic of a picture of 1 to 4 channels in place: square cells of
// `cellSize` pixels from the top left corner (the last ones cut by the edges) each filled
// with the cell's average. A cell size of 1 leaves the picture alone.
void Mosaic(BytePicture pixels, int32_t cellSize);

}  // namespace calv
