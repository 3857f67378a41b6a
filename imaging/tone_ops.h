// Tone and colour adjustments on views of 8-bit pictures, top row first. RGBA32 operations
// take views of four channels and change R, G and B, keeping alpha unless they say
// otherwise; RGB24 ones take views of three. An empty view, or one with another number of
// channels, does nothing.
// Brightness, where an operation needs one, is the luma of LumaOf.
#pragma once
#include <array>
#include <cstdint>

#include "core/picture_view.h"
#include "imaging/colour_space.h"

namespace calv {

// One 256-entry lookup table for a channel.
using ToneTable = std::array<uint8_t, 256>;

// Luma (0.299 R + 0.587 G + 0.114 B, rounded to nearest): white is 255, black 0.
constexpr uint8_t LumaOf(uint32_t r, uint32_t g, uint32_t b) {
    return uint8_t((r * 19595u + g * 38470u + b * 7471u + 32768u) >> 16);
}

// Maps every R, G, B and A byte of an RGBA32 picture through the table of its channel
// (tables[0] for R .. tables[3] for A); a null table leaves that channel as it is.
void ApplyLuTs(BytePicture pixels, const ToneTable* const tables[4]);

// Brightness b and contrast c, each -1..1 (0 and 0 change nothing): v' = (v - 127.5) k +
// 127.5 + 255 b, with k = tan((c + 1) pi / 4), so that c = -1 flattens to grey, c = 1
// becomes a hard threshold and contrast turns about mid grey.
void BrightnessContrast(BytePicture rgba, double brightness, double contrast);

// Gamma g: v' = 255 (v / 255)^(1 / g); 1 changes nothing, above 1 lightens, below 1
// darkens. g is held to at least 0.01 (so 0 gives a near-black picture, not a division by
// zero) and to at most 100.
void AdjustGamma(BytePicture rgba, double gamma);

// Histogram equalization of the brightness levels lo..hi (swapped if given the other way
// round): the levels in that band are spread by their cumulative count over the same band,
// levels outside it are kept. One table from the luma histogram goes to R, G and B alike,
// so hues stay. A band of one level, or no pixel in it, changes nothing.
void EqualizeBrightness(BytePicture rgba, int32_t lo, int32_t hi);
// The same for each of R, G and B on its own histogram (colours shift).
void EqualizeChannels(BytePicture rgba, int32_t lo, int32_t hi);

// Histogram stretch: the darkest darkPercent and the lightest lightPercent of the pixels are
// clipped to black and white and the levels between are spread over 0..255 (percentages of
// the pixel count, each held to 0..100). Brightness: one table from the luma histogram for
// R, G and B alike. Nothing changes when the levels left are a single one.
void StretchBrightness(BytePicture rgba, double darkPercent, double lightPercent);
// The same for each of R, G and B on its own histogram.
void StretchChannels(BytePicture rgba, double darkPercent, double lightPercent);
// The same on the HSL lightness alone: hue and saturation of each pixel are kept.
void StretchLightnessHsl(BytePicture rgba, double darkPercent, double lightPercent);

// Colour balance: shifts (cyan-red, magenta-green, yellow-blue; each -50..50, positive
// towards red, green, blue) for the shadows, midtones and highlights, weighted by how dark
// or light a level is; then each pixel's luma is put back where it was and moved by
// lightness (-50..50: towards black or white by that per cent), so that the balance changes
// colour and not brightness. All zeros change nothing.
void ColourBalance(BytePicture rgba, const int32_t shadows[3], const int32_t midtones[3],
                   const int32_t highlights[3], int32_t lightness);

// Every pixel through RGBToHSL, hue + hueShift degrees (wrapped once each way), saturation
// + saturationShift / 100 and lightness + lightnessShift / 100 (each held to 0..1), and back
// through HSLToRGB (truncating); alpha kept. Hue shifts beyond one turn count modulo 360.
void AdjustHsl(BytePicture rgba, int32_t hueShift, int32_t saturationShift,
               int32_t lightnessShift);
// The same through RGBToHSV and HSVToRGB with valueShift on V; grey pixels (no hue) keep
// hue and saturation 0, so they never gain colour.
void AdjustHsv(BytePicture rgba, int32_t hueShift, int32_t saturationShift,
               int32_t valueShift);

// Duotone: each pixel's luma picks a colour on a ramp from black through `colour` (placed at
// its own luma) to white.
void Duotone(BytePicture rgba, RGB8 colour);

// Saturation scaled by factor about each pixel's luma: 1 changes nothing, 0 gives grey,
// above 1 more vivid, below 0 towards the complementary colour; results clamped.
void ScaleSaturation(BytePicture rgba, double factor);

// Hue rotation by `degrees` about the grey axis in YIQ space, luma kept; 0 changes nothing.
void RotateHue(BytePicture rgba, int32_t degrees);

// Pixels whose luma lies in lo..hi (swapped if given the other way round) become white, the
// others black.
void ThresholdBand(BytePicture rgba, int32_t lo, int32_t hi);

// Each channel to one of `levels` evenly spaced values (levels held to 2..256).
void PosterizeRgB24(BytePicture rgb, int32_t levels);

// Watercolour tint of src into dst (both RGB24): colours thinned towards the white of the
// paper by `amount` (0..1, 0 copies) as a pastel wash. Mode bit 1 lets the wash bleed (a
// soft blur); bit 2 pools pigment at edges (darker rims where the picture changes).
// False when dst is not src's size or a temporary picture cannot be had.
bool WatercolourTintRgB24(ConstBytePicture src, BytePicture dst, double amount, int32_t mode);

// The luma of each pixel of a picture of 3 or 4 channels (R, G, B first) into `plane`, a
// picture of one channel and the same size.
void ToGreyPlane(ConstBytePicture pixels, BytePicture plane);

// Deinterlace: the rows of one field are rebuilt as the average of the rows above and below
// (one neighbour at the edges), all four channels. Keeping the even rows (0, 2, ...)
// rebuilds the odd ones, else the even ones are rebuilt from the odd.
void Deinterlace(BytePicture rgba, bool keepEvenRows);

// The two tables of the Levels adjustment.
// Input: 0 below lo, rising from 0 to 127 over lo..mid (mid = lo + (hi - lo) / 2) and on to
// 255 over mid..hi, 255 from hi on; lo = hi makes a hard threshold at lo.
ToneTable LevelsInputTable(uint8_t lo, uint8_t hi);
// Output: outLo rising by ((outHi - outLo) mod 256) / 255 a step, at most 255; an outLo
// above outHi therefore wraps the range rather than reversing it.
ToneTable LevelsOutputTable(uint8_t outLo, uint8_t outHi);

}  // namespace calv
