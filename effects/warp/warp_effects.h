// Geometric effects that reshape the current layer: the polygon warps, which move the four
// corners of a rectangle by slider amounts and map the picture onto the new quadrilateral,
// and the distortions, which move every pixel by a rule of its position.
// Each step reads and writes the pictures its frame hands it (see the effect table).
#pragma once
#include <cstdint>

#include "effects/effect_step.h"
#include "effects/warp/warps.h"

namespace calv {

// The rectangle a warp moves, inclusive pixel coordinates.
struct WarpRect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The moved corners of the warp named `name` for the rectangle, in the order bottom-left,
// top-left, top-right, bottom-right. Each slider moves its corners by d(v, p) =
// trunc(v x f x (50 - p)) pixels (v the rectangle's width x1 - x0 or height y1 - y0, f the
// warp's factor), so every warp leaves the rectangle as it is with all sliders at 50 %.
// False for a name that is not a warp.
bool MoveWarpCorners(const char* name, const EffectParams& params, const WarpRect& rect, WarpPoint corners[4]);

// The nine warps: the rectangle is the canvas, or with flag 1 = 1 the bounding box of the
// current layer's visible pixels (an empty layer is left as it is). The source is
// premultiplied; the destination outside the quadrilateral is the effect colour at alpha 0.
bool StepPolygonWarp(const EffectCall& call, const FramePictures& pictures);

// What the sliders of a distortion become; each distortion reads the fields its comment in
// MakeDistortionValues names.
struct DistortionValues {
    double radius = 0, amount = 0, angle = 0;  // pixels, 0..100, degrees
    double a = 0, b = 0, c = 0;                // the distortion's own values
    int32_t count = 0;                         // waves, zig-zags or spread
    int32_t cx = 0, cy = 0;                    // centre offsets or the offset itself, pixels
    int32_t option = 0;
};
// The values of the distortion named `name` on a width x height canvas. False for a name
// that is not a distortion.
bool MakeDistortionValues(const char* name, const EffectParams& params, int32_t width, int32_t height,
                          DistortionValues& values);

// The eleven distortions that run on the premultiplied source, and Frosted Glass, which runs
// on the source as held; the result is in the destination.
bool StepDistortion(const EffectCall& call, const FramePictures& pictures);

}  // namespace calv
