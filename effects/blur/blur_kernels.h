// Blurs and noise removal over views of 8-bit pictures of 1 to 4 channels, rows as far apart
// as each view says. Every channel is filtered alike (alpha too) unless a function says
// otherwise; source and destination are different pictures unless it says otherwise, and
// the destination must have the source's sides and channels: on a mismatch, or an empty
// view, nothing is done. Only the pixels of a view are read or written, never the bytes
// between its rows.
// Radii are in pixels and are held to what the picture can use; the work per pixel does
// not grow with the radius except where a function says so. Edges repeat their pixels or
// mirror the picture, whichever OpenCV's filter uses. Temporaries are allocated once per
// call (std::bad_alloc when the machine cannot hold them).
#pragma once
#include <cstdint>

#include "core/picture_view.h"

namespace calv {

// Mean of the (2 radius + 1)^2 square around each pixel; radius 0 copies.
void BoxBlur(ConstBytePicture src, BytePicture dst, int32_t radius);

// A soft blur (a Gaussian of sigma (max(1, radius) + 1) / 2) mixed with the picture:
// dst = src + fraction (blurred - src), fraction held to 0..1; 0 copies.
void BlurMore(ConstBytePicture src, BytePicture dst, int32_t radius, float fraction);

// Gaussian blur of standard deviation sigma (below 0.05 copies). Small sigmas run OpenCV's
// Gaussian directly; large ones three box passes whose widths match the sigma, which cost
// the same at any sigma.
void GaussianBlur(ConstBytePicture src, BytePicture dst, double sigma);

// Motion blur: the mean of the pixels along a line of `length` pixels through each pixel,
// centred on it, at angleDegrees counter-clockwise from the x axis (y pointing down the
// picture). Running sums along digital lines: the same work at any length. 0 copies.
void MotionBlur(ConstBytePicture src, BytePicture dst, float angleDegrees, float length);

// Spin blur about the picture's centre: the mean along the arc of `degrees` through each
// pixel, centred on it. Zoom blur: the mean along the ray from each pixel towards the
// centre, over `percent` of the pixel's distance to it (held to 0..90). Both sample
// 2^passes points per pixel by repeated halving (one resampling per pass); passes are as
// many as give samples a pixel apart at the far corners, at most maxPasses (1..8).
void SpinBlur(ConstBytePicture src, BytePicture dst, float degrees, int32_t maxPasses);
void ZoomBlur(ConstBytePicture src, BytePicture dst, float percent, int32_t maxPasses);

// Edge-keeping smoothing of an RGB24 picture (views of three channels; others are left
// alone) by a bilateral filter: neighbours within `radius` weigh by distance (sigma =
// radius) and by colour difference (sigma per channel = colourSigma). The window is held
// to kSurfaceBlurWindow pixels from the centre (the work grows with its area); the
// distance weighting keeps the radius asked for.
constexpr int32_t kSurfaceBlurWindow = 3;
void SurfaceBlur(ConstBytePicture src, BytePicture dst, int32_t radius, float colourSigma);

// Speckle removal in place: a pixel whose channel lies outside the range of its eight
// neighbours' takes the median of the nine; the others, edges among them, stay. Only the
// first `colourChannels` channels of each pixel are touched.
void Despeckle(BytePicture pixels, int32_t colourChannels);

// Median of the (2 radius + 1)^2 square, per channel; radius 0 copies.
void MedianFilter(ConstBytePicture src, BytePicture dst, int32_t radius);

// Dust and scratches: a pixel that differs from the median of its square (largest channel
// difference) by more than `threshold` (0..255) takes the median; softness (0..1) widens
// the step into a ramp that starts at threshold (1 - softness) and mixes partly.
void DustAndScratches(ConstBytePicture src, BytePicture dst, int32_t radius, int32_t threshold, float softness);

// Rank and mean filters over the (2 radius + 1)^2 square, per channel; radius 0 copies.
// Midpoint is (min + max) / 2; the geometric and harmonic means are taken of v + 1 (so that
// black counts), less 1.
void MinimumFilter(ConstBytePicture src, BytePicture dst, int32_t radius);
void MaximumFilter(ConstBytePicture src, BytePicture dst, int32_t radius);
void MidpointFilter(ConstBytePicture src, BytePicture dst, int32_t radius);
void GeometricMeanFilter(ConstBytePicture src, BytePicture dst, int32_t radius);
void HarmonicMeanFilter(ConstBytePicture src, BytePicture dst, int32_t radius);

}  // namespace calv
