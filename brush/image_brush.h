// Image brushes: a picture the brush paints instead of one colour. The picture is scaled to
// the brush size, optionally turned, and handed to the blend buffer, from which dabs take
// their paint; with the image-brush mode on, the picture's alpha also shapes the coverage.
// An animated brush is a strip of square frames, one of which is the picture at a time.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

struct BrushState;

struct ImageBrushState {
    Plane<RGBA64> picture;  // the brush picture
    Plane<RGBA64> sized;    // the picture scaled to the brush size
    // `sized` holds the present picture at its own side: sizing again would give the same.
    bool sizedFresh = false;
    Plane<RGBA32> turnSource;  // `sized` in 8 bits: the unturned start of every turn
    Plane<RGBA32> turned;      // the last turn of it
    bool turnReady = false;    // turnSource holds the present `sized`
    Plane<RGBA64> strip;       // frames of strip.height() pixels square, side by side
    int32_t frameCount = 0;
    int32_t frameShown = -1;  // the frame the picture holds, -1 when none
};

// Making the picture. Paths are read by our codecs; a file that cannot be read, or a
// picture wider or taller than maxSide (the largest brush), leaves the old picture, and so
// do empty pictures. Host pictures are RGBA32: views of four channels (others are left).
bool LoadImageBrush(BrushState& brush, int32_t maxSide, const char* path);
void LoadImageBrushFromRGBA32(BrushState& brush, int32_t maxSide, ConstBytePicture pixels);
// A brush-size picture of one colour (8-bit channels widened to the full 16-bit range).
void FillImageBrush(BrushState& brush, int32_t r, int32_t g, int32_t b);
// Every pixel takes the colour and keeps its alpha; without a picture, an opaque one first.
void ColourImageBrush(BrushState& brush, int32_t r, int32_t g, int32_t b);
// The brush-size square at the top left of the blend buffer becomes the picture.
void CopyToImageBrush(BrushState& brush);
// A strip of height H at most maxSide and at least H wide: W / H frames; the picture
// becomes frame 0. Anything else leaves the old strip and picture.
bool LoadImageBrushArray(BrushState& brush, int32_t maxSide, const char* path);
// Frame trunc(frameCount x position) of the strip becomes the picture (position 0..1;
// beyond the ends the first or last frame).
void CopyFromImageBrushArray(BrushState& brush, float position);
// Writes the picture as an RGBA PNG at 72 dots per inch; false without a picture.
bool SaveImageBrush(const BrushState& brush, const char* path);

// Using the picture.
// Scales the picture to the brush size (copied when it is that size already).
void SizeImageBrush(BrushState& brush);
// Sizes the picture and lays it into the blend buffer: percent 0 copies it, otherwise each
// channel keeps that share of the buffer: v = (v x d + s x (255 - d)) >> 8, d = percent x 2.559.
void CopyFromImageBrush(BrushState& brush, int32_t percent);
// Turns the sized picture counter-clockwise by degrees about its centre, always from the
// unturned picture, so turns never add up error.
void RotateImageBrush(BrushState& brush, int32_t degrees);
// As CopyFromImageBrush from the last turn (8-bit values widened by x 256); nothing until a
// turn of the present sized picture exists.
void CopyFromImageBrushRotate(BrushState& brush, int32_t percent);

}  // namespace calv
