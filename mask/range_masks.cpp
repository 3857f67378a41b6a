/*
 * Builds selections from canvas-sized pictures through MarkWhere, which writes a single value
 * wherever a per-pixel test holds and leaves other mask values alone. The tests compare exact
 * colours, per-channel, alpha or luminance distances from ToleranceDistance, or hue differences
 * via HueWithin. Pictures are indexed as pixel i times 4, 3 or 1 bytes with no stride, for as many
 * pixels as the mask plane holds, so each picture must cover the whole plane. ApplyMaskToAlphaRect
 * goes the other way and weights a picture's alpha by the mask. ReplaceFromAlphaRange rewrites
 * pixels by their alpha.
 */
#include "mask/range_masks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "imaging/colour_space.h"
#include "mask/weights.h"

namespace calv {
namespace {

// Sets the mask to `value` at every canvas pixel i for which passes(i) holds.
template <class Test>
void MarkWhere(MaskState& mask, uint16_t value, Test&& passes) {
    // The loop runs over the mask's pixel count; the picture the test reads is never sized here,
    // so callers must pass one at least that large.
    G16* m = mask.plane.data();
    for (std::size_t i = 0, n = mask.plane.pixelCount(); i < n; ++i)
        if (passes(i)) m[i] = value;
}

// Both values are widened to 64 bits, so a - b cannot overflow for any int32 inputs.
bool Within(int64_t a, int64_t b, int64_t distance) { return std::abs(a - b) <= distance; }

// The three hue differences, each truncated to an integer: direct, and across 0/360 both ways.
template <class Limit>
bool HueWithin(double hp, double hr, Limit limit) {
    // int32_t(d) truncates toward zero, so a difference of 10.9 degrees counts as 10.
    auto close = [&](double d) { return std::abs(int32_t(d)) <= limit; };
    // The third form catches wrap-around: with hp = 355, hr = 5 it gives -5 - 5 = -10. The second
    // form catches the reverse: hp = 5, hr = 355 gives 5 - (-5) = 10. With a limit of 20, both
    // pixels pass.
    return close(hp - hr) || close(hp - (hr - 360)) || close((hp - 360) - hr);
}

}  // namespace

void CreateMaskFromDiff(MaskState& mask, const uint8_t* a, const uint8_t* b, int32_t value) {
    if (!a || !b) return;
    // Only the low 16 bits of value are written. A pixel is marked when any one of its four bytes
    // differs between the pictures.
    MarkWhere(mask, uint16_t(value), [&](std::size_t i) {
        const uint8_t *p = a + i * 4, *q = b + i * 4;
        return p[0] != q[0] || p[1] != q[1] || p[2] != q[2] || p[3] != q[3];
    });
}

void CreateMaskFromRGBAColour(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t level) {
    if (!picture) return;
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 4;
        // Alpha is ignored. Components outside 0..255 can never equal a byte, so they match
        // nothing.
        return p[0] == r && p[1] == g && p[2] == b;
    });
}

void CreateMaskFromRGB24Colour(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t level) {
    if (!picture) return;
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 3;
        return p[0] == r && p[1] == g && p[2] == b;
    });
}

void CreateMaskFromFloodMask(MaskState& mask, const uint8_t* flags, int32_t level) {
    if (!flags) return;
    // Only flags exactly equal to 1 mark; any other byte leaves the mask as it was.
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) { return flags[i] == 1; });
}

void CreateMaskFromColourRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                              int32_t tolerance, int32_t level) {
    if (!picture) return;
    // For example a 10 % tolerance gives int(25.6) = 25. Each channel is tested on its own, so the
    // accepted set is a cube around (r, g, b) rather than a sphere.
    const int32_t t = ToleranceDistance(tolerance);
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 4;
        return Within(p[0], r, t) && Within(p[1], g, t) && Within(p[2], b, t);
    });
}

void CreateMaskFromAlphaRange(MaskState& mask, const uint8_t* picture, int32_t alpha, int32_t tolerance,
                              int32_t level) {
    if (!picture) return;
    const int32_t t = ToleranceDistance(tolerance);
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) { return Within(picture[i * 4 + 3], alpha, t); });
}

void CreateMaskFromLuminanceRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                                  int32_t tolerance, int32_t level) {
    if (!picture) return;
    const int32_t t = ToleranceDistance(tolerance);
    // Both sides use integer means: a pixel (10, 20, 31) has luminance 61 / 3 = 20.
    const int64_t target = (int64_t(r) + g + b) / 3;
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 4;
        return Within((p[0] + p[1] + p[2]) / 3, target, t);
    });
}

void CreateMaskFromHueRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                            int32_t level) {
    if (!picture) return;
    // Hue differences lie within +-720 degrees: beyond that a tolerance changes nothing.
    const int32_t T = int32_t(std::clamp(tolerance, -1000, 1000) * 1.8);
    // The reference hue is computed once; each pixel's hue is then compared against it.
    const double hr = RGBToHSV(r, g, b).h;
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 4;
        return HueWithin(RGBToHSV(p[0], p[1], p[2]).h, hr, T);
    });
}

void CreateMaskFromHSLRange(MaskState& mask, const uint8_t* picture, int32_t r, int32_t g, int32_t b,
                            double hueTolerance, double saturationTolerance, double lightnessTolerance, int32_t level) {
    if (!picture) return;
    // The hue tolerance is a fraction of 180 degrees: 0.1 allows 18. Saturation and lightness
    // tolerances are compared directly in RGBToHSL's units.
    const double T = hueTolerance * 180;
    const HSL ref = RGBToHSL(r, g, b);
    MarkWhere(mask, LevelMaskValue(level), [&](std::size_t i) {
        const uint8_t* p = picture + i * 4;
        const HSL px = RGBToHSL(p[0], p[1], p[2]);
        return HueWithin(px.h, ref.h, T) && std::abs(px.s - ref.s) <= saturationTolerance &&
               std::abs(px.l - ref.l) <= lightnessTolerance;
    });
}

void ApplyMaskToAlphaRect(MaskState& mask, uint8_t* buffer, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                          int32_t y1) {
    const Plane<G16>& plane = mask.plane;
    // A null buffer or an inverted rectangle (x0 > x1 or y0 > y1) does nothing.
    if (!buffer || x0 > x1 || y0 > y1) return;
    // Sides are computed in 64 bits and capped at INT32_MAX, so a rectangle from INT32_MIN to
    // INT32_MAX does not overflow.
    auto side = [](int32_t from, int32_t to) { return int32_t(std::min<int64_t>(int64_t(to) - from + 1, INT32_MAX)); };
    const ClippedRect c = ClipRect(x0, y0, side(x0, x1), side(y0, y1), plane.width(), plane.height());
    for (int32_t j = 0; j < c.height; ++j) {
        // The buffer is addressed from the rectangle's own corner (srcX, srcY), while the mask row
        // uses canvas coordinates (x, y).
        uint8_t* p = buffer + std::ptrdiff_t(c.srcY + j) * stride + std::ptrdiff_t(c.srcX) * 4;
        const G16* m = plane.row(c.y + j) + c.x;
        // Example: alpha 200 under mask 0x8000 has h = 128, giving (200 x 129) >> 8 = 100. Open
        // 0xFFxx keeps 200, and 0x00xx clears it.
        for (int32_t i = 0; i < c.width; ++i, p += 4) p[3] = uint8_t(MaskWeight8(p[3], m[i]));
    }
}

void ReplaceFromAlphaRange(const CanvasState& canvas, uint8_t* picture, int32_t alpha, int32_t tolerance, int32_t r,
                           int32_t g, int32_t b, int32_t newAlpha) {
    if (!picture) return;
    const int32_t t = ToleranceDistance(tolerance);
    uint8_t* p = picture;
    // The pixel count is formed in size_t, so width x height does not overflow int. With tolerance
    // 10 (distance 25) and alpha 0, every pixel with alpha 0..25 is replaced.
    for (std::size_t i = 0, n = std::size_t(canvas.width) * std::size_t(canvas.height); i < n; ++i, p += 4)
        if (Within(p[3], alpha, t)) p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b), p[3] = uint8_t(newAlpha);
}

}  // namespace calv
