/*
 * Turns slider settings into geometry for two kinds of warp and runs them from the frame's source
 * into its destination. For polygon warps, MoveWarpCorners starts from the corners of a rectangle
 * (the whole picture, or with flag 1 the layer's data extents) and moves them by slider-driven
 * shifts chosen by the effect's name; StepPolygonWarp then hands the rectangle and corners to
 * WarpQuad. For distortions, MakeDistortionValues fills a DistortionValues record from the
 * sliders, and StepDistortion dispatches on the same name to the matching kernel. Both paths take
 * the effect's red, green and blue, held to bytes, with alpha 0 as the fill colour.
 */
#include "effects/warp/warp_effects.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "layers/canvas_io.h"

namespace calv {
namespace {

// Indices into the corners array; the Warp 3 Point loop walks them in this order and reads flag
// corner + 1 for each.
enum Corner { BL = 0, TL = 1, TR = 2, BR = 3 };

// The shift of one slider: trunc(v x f x (50 - p)), 0 at 50 %.
int32_t Shift(int32_t v, double f, float p) { return int32_t(double(v) * f * (50.0 - double(p))); }

// The canvas centre moved by a slider: 50 % is the centre, 0 % and 100 % a whole extent to
// either side.
int32_t CentreOffset(int32_t extent, float p) { return int32_t(2.0 * extent * double(p) * 0.01 - extent); }

// Each channel is clamped to 0..255 before narrowing, so 300 becomes 255 and -5 becomes 0; alpha
// is always 0.
RGBA32 EffectColour(const EffectParams& params) {
    return RGBA32{uint8_t(std::clamp(params.red, 0, 255)), uint8_t(std::clamp(params.green, 0, 255)),
                  uint8_t(std::clamp(params.blue, 0, 255)), 0};
}

}  // namespace

// A null name returns false with the corners unset; an unknown name also returns false, but only
// after the corners were reset to the rectangle.
bool MoveWarpCorners(const char* name, const EffectParams& params, const WarpRect& rect, WarpPoint corners[4]) {
    if (!name) return false;
    const std::string_view n(name);
    const int32_t x0 = rect.x0, y0 = rect.y0, x1 = rect.x1, y1 = rect.y1;
    // W and H are spans between first and last pixels, not counts: a 100-pixel-wide picture gives
    // W = 99.
    const int32_t W = x1 - x0, H = y1 - y0;
    auto p = [&](int k) { return params.percent(k); };
    WarpPoint& bl = corners[BL];
    WarpPoint& tl = corners[TL];
    WarpPoint& tr = corners[TR];
    WarpPoint& br = corners[BR];
    // Every mode starts from the rectangle's own corners, so a slider at 50 % leaves its corner
    // unmoved, because Shift gives 0.
    bl = {x0, y1}, tl = {x0, y0}, tr = {x1, y0}, br = {x1, y1};
    if (n == "Perspective") {
        // With H = 99 and slider 1 at 70 %, a = trunc(99 x 0.01 x -20) = -19, so bl moves down to
        // y1 + 19 and tl up to y0 - 19.
        const int32_t a = Shift(H, 0.01, p(0)), b = Shift(W, 0.01, p(1)), c = Shift(H, 0.01, p(2)),
                      e = Shift(W, 0.01, p(3));
        bl = {x0 + e, y1 - a}, tl = {x0 + b, y0 + a}, tr = {x1 - b, y0 + c}, br = {x1 - e, y1 - c};
    } else if (n == "Warp") {
        // Each corner moves along its diagonal by its own slider: below 50 % the shift is positive
        // and pulls inward, above 50 % it pushes outward.
        bl = {x0 + Shift(W, 0.01, p(0)), y1 - Shift(H, 0.01, p(0))};
        tl = {x0 + Shift(W, 0.01, p(1)), y0 + Shift(H, 0.01, p(1))};
        tr = {x1 - Shift(W, 0.01, p(2)), y0 + Shift(H, 0.01, p(2))};
        br = {x1 - Shift(W, 0.01, p(3)), y1 - Shift(H, 0.01, p(3))};
    } else if (n == "Stretch") {
        // The same a and b go to every corner, so the quad stays a rectangle, shrunk or grown
        // about its centre.
        const int32_t a = Shift(W, 0.01, p(0)), b = Shift(H, 0.01, p(1));
        bl = {x0 + a, y1 - b}, tl = {x0 + a, y0 + b}, tr = {x1 - a, y0 + b}, br = {x1 - a, y1 - b};
    } else if (n == "Stretch Edge") {
        // Sliders 1 to 4 move the top, bottom, left and right edges in that order.
        const int32_t t = Shift(H, 0.01, p(0)), u = Shift(H, 0.01, p(1)), l = Shift(W, 0.01, p(2)),
                      r = Shift(W, 0.01, p(3));
        bl = {x0 + l, y1 - u}, tl = {x0 + l, y0 + t}, tr = {x1 - r, y0 + t}, br = {x1 - r, y1 - u};
    } else if (n == "Vertical Pivot") {
        const int32_t a = Shift(H, 0.01, p(0)), c = Shift(H, 0.01, p(2));
        // Sliders 2 and 4 place the left and right edges as fractions of W: slider 4 at 100 %
        // leaves the right edge at x1, and at 50 % halfway across.
        const int32_t left = x0 + int32_t(double(W) * double(p(1)) * 0.01);
        const int32_t right = x1 - int32_t(double(W) * (100.0 - double(p(3))) * 0.01);
        bl = {left, y1 - a}, tl = {left, y0 + a}, tr = {right, y0 + c}, br = {right, y1 - c};
    } else if (n == "Horizontal Pivot") {
        const int32_t a = Shift(W, 0.01, p(0)), c = Shift(W, 0.01, p(2));
        const int32_t top = y0 + int32_t(double(H) * double(p(1)) * 0.01);
        const int32_t bottom = y1 - int32_t(double(H) * (100.0 - double(p(3))) * 0.01);
        // The top pair shares a and the bottom pair c, mirroring Vertical Pivot with rows in place
        // of columns.
        tl = {x0 + a, top}, tr = {x1 - a, top}, bl = {x0 + c, bottom}, br = {x1 - c, bottom};
    } else if (n == "Skew") {
        // Skew uses twice the usual factor and moves both ends of an edge by the same amount, so
        // the quad shears rather than tapers.
        const int32_t a = Shift(H, 0.02, p(0)), b = Shift(W, 0.02, p(1)), c = Shift(H, 0.02, p(2)),
                      e = Shift(W, 0.02, p(3));
        bl = {x0 - e, y1 + a}, tl = {x0 - b, y0 + a}, tr = {x1 - b, y0 + c}, br = {x1 - e, y1 + c};
    } else if (n == "Warp Edge") {
        // These shifts use 0.04: W = 99 with a slider at 0 % gives trunc(99 x 0.04 x 50) = 198.
        const WarpPoint s1{Shift(W, 0.04, p(0)), Shift(H, 0.04, p(0))};
        const WarpPoint s2{Shift(W, 0.04, p(1)), Shift(H, 0.04, p(1))};
        const WarpPoint s3{Shift(W, 0.04, p(2)), Shift(H, 0.04, p(2))};
        // option1 picks the edge; any other value leaves the rectangle unchanged and still returns
        // true.
        switch (params.option1) {
        case 0:  // left edge
            bl.x = tl.x = x0 - s2.x;
            tl.y = y0 + s1.y - s3.y;
            bl.y = y1 - s3.y - s1.y;
            break;
        case 1:  // top edge
            tl = {x0 + s1.x - s3.x, y0 + s2.y};
            tr = {x1 - s3.x - s1.x, y0 + s2.y};
            break;
        case 2:  // right edge
            tr.x = br.x = x1 - s2.x;
            tr.y = y0 + s1.y - s3.y;
            br.y = y1 - s3.y - s1.y;
            break;
        case 3:  // bottom edge
            br = {x1 - s3.x - s1.x, y1 - s2.y};
            bl = {x0 + s1.x - s3.x, y1 - s2.y};
            break;
        default: break;
        }
    } else if (n == "Warp 3 Point") {
        // Sliders come in x, y pairs, one pair for each chosen corner; the shifts are subtracted,
        // so a slider below 50 % moves its corner left or up.
        const WarpPoint k[3] = {{Shift(W, 0.04, p(0)), Shift(H, 0.04, p(1))},
                                {Shift(W, 0.04, p(2)), Shift(H, 0.04, p(3))},
                                {Shift(W, 0.04, p(4)), Shift(H, 0.04, p(5))}};
        // Flags 2..5 choose BL, TL, TR, BR; the chosen corners take the shifts in turn, at
        // most three of them.
        int chosen = 0;
        // When more than three flags are set, the last flagged corner in BL, TL, TR, BR order
        // keeps its place.
        for (int corner = BL; corner <= BR && chosen < 3; ++corner) {
            if (!params.flagIsOne(1 + corner)) continue;
            corners[corner].x -= k[chosen].x;
            corners[corner].y -= k[chosen].y;
            ++chosen;
        }
    } else {
        return false;
    }
    return true;
}

bool StepPolygonWarp(const EffectCall& call, const FramePictures& pictures) {
    const EffectTarget& t = call.target;
    // Without flag 1 the rectangle is the whole picture, its last pixel included.
    WarpRect rect{0, 0, pictures.width - 1, pictures.height - 1};
    if (call.params.flagIsOne(0)) {
        const Layer* layer = t.layers.currentWithPixels();
        if (!layer) return false;
        // Flag 1 narrows the warp to the layer's data extents on the canvas.
        const Extents e = FindDataExtents(t.canvas, *layer);
        if (e.left > e.right || e.top > e.bottom) return false;  // nothing visible to warp
        rect = {e.left, e.top, e.right, e.bottom};
    }
    WarpPoint corners[4];
    // The row's name picks the mode; an unknown name returns false before WarpQuad runs.
    if (!MoveWarpCorners(call.row.name, call.params, rect, corners)) return false;
    // WarpQuad's own result becomes the step's result.
    return WarpQuad(pictures.sourceView(4), pictures.destView(4), rect.x0, rect.y0, rect.x1, rect.y1, corners,
                    EffectColour(call.params));
}

bool MakeDistortionValues(const char* name, const EffectParams& params, int32_t width, int32_t height,
                          DistortionValues& v) {
    if (!name) return false;
    const std::string_view n(name);
    auto p = [&](int k) { return params.percent(k); };
    // Radii scale by the picture's longer side: for a 200 x 100 picture, slider 1 at 50 % gives a
    // radius of 100.
    const double m = double(std::max(width, height));
    auto radius = [&](int k) { return double(int32_t(double(p(k)) * 0.01 * m)); };
    // Angles run from -180 degrees at 0 % through 0 at 50 % to 180, truncated to whole degrees.
    auto angle = [&](int k) { return double(int32_t(double(p(k)) * 0.01 * 360 - 180)); };
    // The record is reset first, so fields a mode does not use keep their defaults; option1 is
    // copied for every mode.
    v = DistortionValues{};
    v.option = params.option1;
    if (n == "Elliptical") {  // a, b: the ellipse's half-axes
        v.a = int32_t(double(p(0)) * 0.01 * width);
        v.b = int32_t(double(p(1)) * 0.01 * height);
    } else if (n == "Lens") {  // radius
        v.radius = radius(0);
    } else if (n == "Marble") {  // a: amount, b, c: feature sizes across and down
        // As the sliders go from 0 to 100 %, Marble's amount runs from 0.5 to 5.5 and its feature
        // sizes from 3 to 83.
        v.a = float(p(0) * 0.01f * 5 + 0.5f);
        v.b = float(p(1) * 0.01f * 80 + 3);
        v.c = float(p(2) * 0.01f * 80 + 3);
    } else if (n == "Offset") {  // cx, cy: the offset
        // With width 200 and slider 75 %, the offset is trunc(2 x 200 x 0.75 - 200) = 100.
        v.cx = CentreOffset(width, p(0));
        v.cy = CentreOffset(height, p(1));
    } else if (n == "Pinch") {  // radius, amount, centre
        v.radius = radius(0);
        v.amount = int32_t(p(1));
        v.cx = CentreOffset(width, p(2));
        v.cy = CentreOffset(height, p(3));
    } else if (n == "Ripple") {  // radius, a: amplitude, b: wavelength, centre
        v.radius = radius(0);
        v.a = int32_t(p(1));
        v.b = int32_t(p(2));
        v.cx = CentreOffset(width, p(3));
        v.cy = CentreOffset(height, p(4));
    } else if (n == "Spin") {  // radius, angle, centre
        v.radius = radius(0);
        v.angle = angle(1);
        v.cx = CentreOffset(width, p(2));
        v.cy = CentreOffset(height, p(3));
    } else if (n == "Spin Wave") {  // radius, angle, count: waves, centre
        v.radius = radius(0);
        v.angle = angle(1);
        v.count = int32_t(p(2));
        v.cx = CentreOffset(width, p(3));
        v.cy = CentreOffset(height, p(4));
    } else if (n == "Wave") {  // a: amplitude, b: wavelength
        v.a = float(p(0) * 0.01f * 20);
        v.b = int32_t(p(1));
    } else if (n == "Wow") {  // radius
        v.radius = radius(0);
    } else if (n == "Zig Zag") {  // a: amplitude, count: zig-zags
        v.a = float(p(0) * 0.01f * 20);
        v.count = int32_t(p(1));
    } else if (n == "Frosted Glass") {  // count: spread in pixels
        // The spread is half the slider in pixels: 100 % gives 50.
        v.count = int32_t(double(p(0)) * 0.5);
    } else {
        // An unknown name returns false, so StepDistortion draws nothing.
        return false;
    }
    return true;
}

bool StepDistortion(const EffectCall& call, const FramePictures& pictures) {
    const int32_t w = pictures.width, h = pictures.height;
    DistortionValues v;
    // Only names MakeDistortionValues accepts get past here, so the final else below can only be
    // Frosted Glass.
    if (!MakeDistortionValues(call.row.name, call.params, w, h, v)) return false;
    const std::string_view n(call.row.name);
    // Every kernel but Frosted Glass is passed this fill; Marble and Frosted Glass also take the
    // call's seed.
    const RGBA32 fill = EffectColour(call.params);
    const ConstBytePicture s = pictures.sourceView(4);
    const BytePicture d = pictures.destView(4);
    if (n == "Elliptical")
        EllipticalDistort(s, d, v.a, v.b, v.option, fill);
    else if (n == "Lens")
        LensDistort(s, d, v.radius, fill);
    else if (n == "Marble")
        MarbleDistort(s, d, v.a, v.b, v.c, call.seed(), fill);
    else if (n == "Offset")
        OffsetDistort(s, d, v.cx, v.cy, v.option, fill);
    else if (n == "Pinch")
        PinchDistort(s, d, v.radius, v.amount, v.cx, v.cy, fill);
    else if (n == "Ripple")
        RippleDistort(s, d, v.radius, v.a, v.b, v.cx, v.cy, v.option, fill);
    else if (n == "Spin")
        SpinDistort(s, d, v.radius, v.angle, v.cx, v.cy, fill);
    else if (n == "Spin Wave")
        SpinWaveDistort(s, d, v.radius, v.angle, v.count, v.cx, v.cy, fill);
    else if (n == "Wave")
        WaveDistort(s, d, v.a, v.b, v.option, fill);
    else if (n == "Wow")
        WowDistort(s, d, v.radius, v.option, fill);
    else if (n == "Zig Zag")
        ZigZagDistort(s, d, v.a, v.count, v.option, fill);
    else
        FrostedGlassDistort(s, d, v.count, call.seed());
    // Once a known mode has run, the step returns true.
    return true;
}

}  // namespace calv
