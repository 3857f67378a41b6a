// The artistic family's pixel work over views of 8-bit pictures: bevelled frames, crackle,
// emboss, edges, fingerprint ridges, gauze, scribbles, oil paint and stipple. Each takes views
// and its parameters, nothing of the engine; the random ones draw from a RandomGenerator
// started at the seed they are given, so the same seed and parameters give the same picture.
// Empty views, views of another channel count than the kernel's (3 for RGB24, 1 for grey) or
// pictures of unlike sides do nothing.
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// A raised frame `size` pixels wide around the picture's edge, its four faces mitred at the
// corners and lit from `lightDegrees` (0 = from the right, 90 = from above, counter-clockwise;
// any value, taken modulo 360). A face turned towards the light moves towards the highlight
// grey by up to highlightOpacity / 255, one turned away towards the shadow grey; a face side-on
// to the light keeps its colour. The size is held to half the shorter side. In place, RGB24.
struct BevelSettings {
    int32_t size = 0;
    int32_t highlightLevel = 255, highlightOpacity = 0;
    int32_t shadowLevel = 0, shadowOpacity = 0;
    int32_t lightDegrees = 135;
};
void BevelEdgeRgB24(BytePicture pixels, const BevelSettings& bevel);

// A network of cracks: the edges of a jittered cell pattern (one cell point per square of a
// grid whose spacing falls from 80 to 10 pixels as density goes 0..100). Styles: 0 dark cracks
// in the picture; 1 glazed tiles, each cell a little lighter or darker, with dark cracks;
// 2 mosaic, each cell flat in the picture's colour at its point, with dark cracks; others 0.
// `wavy` bends the cracks along a wave so the cells lose their straight sides. RGB24.
void CrackleRgB24(ConstBytePicture source, BytePicture dest, int32_t style, int32_t density, bool wavy, uint32_t seed);

// Relief of the grey plane as a surface lit from `azimuth` (radians, 0 = from the right,
// counter-clockwise) at `elevation` (radians above the picture; past pi/2 the light is on the
// other side): flat ground mid grey (128), each slope lighter or darker by 255 x how much more
// or less light it catches than flat ground. `depth` (0..50 useful) steepens the slopes; 0
// leaves the picture flat. The colour picture keeps a hint of its hue: each channel adds a
// quarter of its difference from the grey. Writes RGB24 `dest`.
void EmbossRgB24(ConstBytePicture grey, ConstBytePicture colour, BytePicture dest, float azimuth, float elevation,
                 int32_t depth);

// Canny edges of the grey plane: smoothed by a Gaussian of `sigma` pixels, then edges whose
// gradient exceeds `high` (a fraction of the gradient of a step from black to mid grey) and those
// joined to them above `low` (held to a quarter of `high` and up). White edges one pixel wide on
// black, into `edges`.
void CannyEdges(ConstBytePicture grey, BytePicture edges, float sigma, float high, float low);

// Fingerprint ridges grown from the grey plane: repeated band-pass sharpening (a narrow blur
// less a wider one, amplified) turns the picture's edges into whorled ridges that fill the
// picture. `scale` (0..100) widens the ridges from about 8 to 30 pixels apart; `passes` (0..10)
// more rounds grow the ridges further from the picture's own shapes. Dark ridges on white,
// black and white, or with `soft` the ridges shaded in greys. Writes `ridges`.
void Fingerprint(ConstBytePicture grey, BytePicture ridges, int32_t scale, int32_t passes, bool soft);

// Gauze: the picture with a soft glow of itself. The blurred picture (softness 0..1: a blur
// of up to 3% of the longer side) is hazed towards white by `haze` (0..1), then laid over the
// picture by the style (0 screen, 1 plain mix, 2 lighten, 3 overlay; others 0) at `strength`
// (0..1; 0 leaves the picture as it was). RGB24.
void GauzyRgB24(ConstBytePicture source, BytePicture dest, float softness, float strength, float haze, int32_t style);

// Scribbles: pen strokes in the picture's colours, each a random walk from a random point
// in the colour found there, ending when it wanders onto a clearly different colour or its
// length is spent. Styles: 0 curly squiggles on white paper; 1 long smooth strokes on white
// paper; 2 squiggles over the picture itself; others 0. `density` (0..100) lays from about one
// to four pictures' worth of pen. `thick` draws with a 2 x 2 pen. RGB24.
void ScribbleRgB24(ConstBytePicture source, BytePicture dest, int32_t style, bool thick, int32_t density,
                   uint32_t seed);

// Oil paint: each pixel takes the mean colour of the most frequent intensity level among
// the pixels of the square of `radius` around it (held to 1..max(width, height)); `levels`
// intensity levels (held to 2..64). Mode bit 1 measures intensity as the largest channel
// instead of the mean of the three; bit 2 adds a faint impasto relief lit from the top left.
// Constant time per pixel in the radius: column histograms slide down, the window's
// histogram slides along each row. RGB24.
void OilPaintRgB24(ConstBytePicture source, BytePicture dest, int32_t radius, int32_t levels, int32_t mode);

// Stipple: dots on paper, as many in each small square as its darkness asks for, at random
// places. `size` (0..100) sets the dot radius from under 1 to about 6 pixels. Style: 0 black
// ink on white; 1 each dot in the picture's colour on white; 2 white dots on black, following
// lightness; others 0. Shape: 0 round; 1 square; 2 round of random sizes; others 0. RGB24.
void StippleRgB24(ConstBytePicture source, BytePicture dest, int32_t size, int32_t style, int32_t shape, uint32_t seed);

}  // namespace calv
