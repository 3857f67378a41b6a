/*
 * Draws into RGBA32 pictures: rectangle fills, anti-aliased ellipses, linear and radial gradients,
 * and the pan. Each operation checks that its pictures are non-empty with four channels, and
 * returns without drawing otherwise. The gradients share ForEachPixel, which sets each pixel from
 * a position computed along the gradient, and StopsAt, which turns that position into bytes from
 * the stops.
 */
#include "effects/shapes/shape_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace calv {
namespace {

// A picture these operations draw on: four channels, not empty.
bool Drawable(ConstBytePicture picture) { return !picture.empty() && picture.channels == 4; }

// The int64 row is narrowed to int32; callers pass rows already clipped to the picture.
RGBA32* PixelRow(BytePicture picture, int64_t y) { return reinterpret_cast<RGBA32*>(picture.row(int32_t(y))); }
const RGBA32* PixelRow(ConstBytePicture picture, int64_t y) {
    return reinterpret_cast<const RGBA32*>(picture.row(int32_t(y)));
}

// The stops' bytes at a position along the gradient.
RGBA32 StopsAt(const GradientStop* stops, int32_t count, double position) {
    auto asPixel = [](const GradientStop& s) { return RGBA32{s.bytes[0], s.bytes[1], s.bytes[2], s.bytes[3]}; };
    // The negated test also sends NaN positions to the first stop.
    if (!(position > stops[0].position)) return asPixel(stops[0]);
    for (int32_t k = 0; k + 1 < count; ++k) {
        const GradientStop &a = stops[k], &b = stops[k + 1];
        // Skips segments ending at or before the position; the first stop beyond it picks the
        // segment.
        if (position >= b.position) continue;
        // Stops at 0 and 50 with position 25 give t = 0.5, halfway between their bytes.
        const double t = (position - a.position) / (b.position - a.position);
        uint8_t out[4];
        // Each channel is rounded to the nearest byte.
        for (int c = 0; c < 4; ++c) out[c] = uint8_t(std::lround(a.bytes[c] + (b.bytes[c] - a.bytes[c]) * t));
        return {out[0], out[1], out[2], out[3]};
    }
    // Reached for positions at or past the last stop.
    return asPixel(stops[count - 1]);
}

// Calls f(x, y, pixel) for every pixel of the picture.
template <class F>
void ForEachPixel(BytePicture picture, F&& f) {
    if (!Drawable(picture)) return;
    for (int32_t y = 0; y < picture.height; ++y) {
        RGBA32* p = PixelRow(picture, y);
        // The callback returns the whole pixel, so every pixel is overwritten.
        for (int32_t x = 0; x < picture.width; ++x) p[x] = f(x, y);
    }
}

}  // namespace

void FillRectRgbA32(BytePicture picture, int64_t left, int64_t top, int64_t right, int64_t bottom, RGBA32 colour) {
    if (!Drawable(picture)) return;
    // Clips to the picture; when top > bottom the row loop does nothing.
    left = std::max<int64_t>(left, 0), top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, picture.width - 1), bottom = std::min<int64_t>(bottom, picture.height - 1);
    if (left > right) return;
    for (int64_t y = top; y <= bottom; ++y) std::fill(PixelRow(picture, y) + left, PixelRow(picture, y) + right + 1, colour);
}

void FillEllipseRgbA32(BytePicture picture, int64_t cx, int64_t cy, int64_t a, int64_t b, RGBA32 colour) {
    if (!Drawable(picture)) return;
    const int32_t width = picture.width, height = picture.height;
    // Half-axes below 1 are raised to 1, so even a point draws a small disc.
    a = std::max<int64_t>(a, 1), b = std::max<int64_t>(b, 1);
    const double a2 = double(a) * double(a), b2 = double(b) * double(b);
    // The box reaches one pixel past the ellipse on each side, to take in the partly covered
    // outline pixels.
    const int64_t x0 = std::max<int64_t>(cx - a - 1, 0), x1 = std::min<int64_t>(cx + a + 1, width - 1);
    const int64_t y0 = std::max<int64_t>(cy - b - 1, 0), y1 = std::min<int64_t>(cy + b + 1, height - 1);
    const uint8_t* c = &colour.r;
    for (int64_t y = y0; y <= y1; ++y) {
        RGBA32* p = PixelRow(picture, y);
        const double dy = double(y - cy);
        for (int64_t x = x0; x <= x1; ++x) {
            // Coverage from the distance to the outline, taken as the implicit function
            // over the length of its gradient: exact enough within a pixel of the outline.
            const double dx = double(x - cx);
            const double f = dx * dx / a2 + dy * dy / b2 - 1.0;
            const double gx = 2.0 * dx / a2, gy = 2.0 * dy / b2;
            const double g = std::sqrt(gx * gx + gy * gy);
            // At the centre the gradient is zero and f is −1, so the centre counts as fully
            // inside.
            const double distance = g > 0 ? f / g : (f < 0 ? -1.0 : 1.0);
            // A pixel half a pixel inside gets full cover, one on the outline half, one half a
            // pixel outside none.
            const double cover = std::clamp(0.5 - distance, 0.0, 1.0);
            if (cover <= 0) continue;
            uint8_t* q = &p[x].r;
            // All four bytes move towards the colour; q = 0, c = 255 and cover 0.5 give 128.
            for (int k = 0; k < 4; ++k) q[k] = uint8_t(q[k] + std::lround((c[k] - q[k]) * cover));
        }
    }
}

void LinearGradientRgbA32(BytePicture picture, double x1, double y1, double x2, double y2, const GradientStop* stops,
                          int32_t count) {
    const double dx = x2 - x1, dy = y2 - y1, length2 = dx * dx + dy * dy;
    // The position is the projection onto the axis, scaled so (x2, y2) lands at 100. From (0,0) to
    // (10,0), pixel x = 5 gets 50; a zero-length axis gives scale 0.
    const double scale = length2 > 0 ? 100.0 / length2 : 0.0;
    ForEachPixel(picture,
                 [&](int32_t x, int32_t y) { return StopsAt(stops, count, ((x - x1) * dx + (y - y1) * dy) * scale); });
}

void RadialGradientRgbA32(BytePicture picture, double cx, double cy, double radius, const GradientStop* stops,
                          int32_t count) {
    const double inf = std::numeric_limits<double>::infinity();
    ForEachPixel(picture, [&](int32_t x, int32_t y) {
        const double d = std::hypot(x - cx, y - cy);
        // A zero radius puts the centre at 0 and every other pixel at infinity, past the last
        // stop.
        return StopsAt(stops, count, radius > 0 ? d / radius * 100.0 : (d > 0 ? inf : 0.0));
    });
}

void PanRgbA32(ConstBytePicture source, BytePicture dest, int64_t dx, int64_t dy, bool wrap, RGBA32 fill) {
    if (!Drawable(source) || !Drawable(dest) || source.width != dest.width || source.height != dest.height) return;
    const int32_t width = source.width, height = source.height;
    if (wrap) {
        // The shift is reduced into 0..side − 1 even for negative moves; dx = −1 on width 10 gives
        // 9.
        const int64_t sx = ((dx % width) + width) % width, sy = ((dy % height) + height) % height;
        for (int64_t y = 0; y < height; ++y) {
            const RGBA32* from = PixelRow(source, (y - sy + height) % height);
            RGBA32* to = PixelRow(dest, y);
            // Each row is two copies: the source row moves right by sx, and its last sx pixels
            // wrap to the start.
            std::memcpy(to + sx, from, std::size_t(width - sx) * 4);
            std::memcpy(to, from + (width - sx), std::size_t(sx) * 4);
        }
        return;
    }
    // The fill goes down first, then the overlapping span is copied over it.
    for (int32_t y = 0; y < height; ++y) std::fill(PixelRow(dest, y), PixelRow(dest, y) + width, fill);
    // x0..x1 is the span of dest that the source lands on; width 10 and dx = −3 give 0..7.
    const int64_t x0 = std::max<int64_t>(dx, 0), x1 = std::min<int64_t>(width + dx, width);
    const int64_t y0 = std::max<int64_t>(dy, 0), y1 = std::min<int64_t>(height + dy, height);
    // A move of a whole width or more leaves only the fill; a whole height does the same through
    // an empty row loop.
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(PixelRow(dest, y) + x0, PixelRow(source, y - dy) + (x0 - dx), std::size_t(x1 - x0) * 4);
}

}  // namespace calv
