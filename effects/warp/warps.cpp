/*
 * Resamples RGBA32 pictures through maps of source positions. WarpQuad maps an inclusive rectangle
 * of the source onto a quadrilateral, and the distortion functions move pixels by radial, wave,
 * noise, offset or random rules. Most fill float maps one row at a time and let cv::remap resample
 * them in strips of at most kStripRows rows. The radial distortions table their rule by distance
 * in a RadialProfile and share RadialScale or RadialTurn. Pixels the resampling leaves transparent
 * black then take the fill colour at alpha 0. Every entry point first checks UsablePair, and most
 * copy the source unchanged when their strength is zero or less.
 */
#include "effects/warp/warps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/random.h"
#include "imaging/opencv_setup.h"

namespace calv {
namespace {

// Rows resampled per cv::remap call. The two float maps hold only this many rows, so their memory
// grows with width and not with height.
constexpr int32_t kStripRows = 64;
// A map position no bilinear tap of which falls inside the picture: the border value.
constexpr float kOutside = -1.0e6f;
constexpr double kPi = 3.14159265358979323846;

// An RGBA32 source and a destination of the same sides.
bool UsablePair(ConstBytePicture source, ConstBytePicture dest) {
    // Both pictures must be non-empty, four-channel and the same size. Later loops and the strip
    // arithmetic therefore never see a zero side.
    return !source.empty() && source.channels == 4 && !dest.empty() && dest.channels == 4 &&
           dest.width == source.width && dest.height == source.height;
}

// Pixels the resampling left transparent black (uncovered, or covered by transparent black)
// take the fill colour, still with alpha 0.
void FillUncovered(BytePicture rows, RGBA32 fill) {
    // Only pixels whose four bytes are all zero are changed. A pixel with alpha 0 but non-zero
    // colour bytes keeps its colour.
    const RGBA32 clear{fill.r, fill.g, fill.b, 0};
    uint32_t clearBits;
    // Going through memcpy lets a 4-byte pixel be compared as one 32-bit word without alignment or
    // aliasing trouble.
    std::memcpy(&clearBits, &clear, 4);
    for (int32_t y = 0; y < rows.height; ++y) {
        uint8_t* p = rows.row(y);
        for (uint8_t* end = p + std::size_t(rows.width) * 4; p != end; p += 4) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            if (v == 0) std::memcpy(p, &clearBits, 4);
        }
    }
}

// The destination built strip by strip: `rowMap(y, mapX, mapY)` gives the source position of
// every pixel of row y (kOutside for none); cv::remap resamples each strip.
template <class RowMap>
void RemapInStrips(ConstBytePicture source, BytePicture dest, int interpolation, int border, RGBA32 fill,
                   bool fillAfter, RowMap&& rowMap) {
    OpenCvSingleThreaded();
    const int32_t width = source.width, height = source.height;
    const cv::Mat src = ViewOf(source);
    cv::Mat dst = ViewOf(dest);
    // A picture shorter than a strip gets maps of its own height, so no unused rows are allocated.
    const int32_t strip = std::min(kStripRows, height);
    cv::Mat mapX(strip, width, CV_32FC1), mapY(strip, width, CV_32FC1);
    // With fillAfter, the border is transparent black so that uncovered pixels come out as zero
    // and FillUncovered recolours them. Without it, the fill colour at alpha 0 is the constant
    // border itself, and it is unused for wrap or replicate borders.
    const cv::Scalar borderValue = fillAfter ? cv::Scalar(0, 0, 0, 0) : cv::Scalar(fill.r, fill.g, fill.b, 0);
    for (int32_t y0 = 0; y0 < height; y0 += strip) {
        // The last strip may be shorter; rowRange(0, rows) trims the maps to match, so no stale
        // map rows are read.
        const int32_t rows = std::min(strip, height - y0);
        for (int32_t i = 0; i < rows; ++i) rowMap(y0 + i, mapX.ptr<float>(i), mapY.ptr<float>(i));
        cv::Mat out = dst.rowRange(y0, y0 + rows);
        cv::remap(src, out, mapX.rowRange(0, rows), mapY.rowRange(0, rows), interpolation, border, borderValue);
        // Only this strip's rows are recoloured, so each destination pixel is checked exactly
        // once.
        if (fillAfter) FillUncovered(dest.sub(0, y0, width, rows), fill);
    }
}

// A function of the distance from a centre sampled four times a pixel out to `radius`,
// read back with linear interpolation.
class RadialProfile {
public:
    // n = ceil(radius x 4) + 2 samples, at distances i / 4 clamped to radius. Example: radius 10
    // gives 42 samples, where index 40 is distance 10 and index 41 repeats it, so at() can always
    // read i + 1.
    template <class F>
    RadialProfile(double radius, F&& f) : scale_(4.0f) {
        const std::size_t n = std::size_t(std::ceil(std::max(radius, 0.0) * 4.0)) + 2;
        values_.resize(n);
        for (std::size_t i = 0; i < n; ++i) values_[i] = float(f(std::min(double(i) / 4.0, radius)));
    }
    float at(float d) const {
        const float t = d * scale_;
        // The index stops at size - 2 and the fraction at 1, so a distance beyond the radius reads
        // the last sample, the value at the radius.
        const std::size_t i = std::min(std::size_t(t), values_.size() - 2);
        const float f = std::min(t - float(i), 1.0f);
        return values_[i] + (values_[i + 1] - values_[i]) * f;
    }

private:
    float scale_;
    std::vector<float> values_;
};

// The centre of a distortion: the picture's middle moved by (cx, cy).
struct Centre {
    float x, y;
};
// (width - 1) / 2 is the middle of the pixel grid. Example: width 100 gives 49.5, between pixels
// 49 and 50.
Centre CentreOf(int32_t width, int32_t height, int32_t cx, int32_t cy) {
    return {float((width - 1) * 0.5 + cx), float((height - 1) * 0.5 + cy)};
}

// Rows of a distortion that moves pixels along the radius within `radius` of the centre:
// a pixel at distance d shows the one at distance d x scale(d).
void RadialScale(ConstBytePicture source, BytePicture dest, Centre c, double radius, const RadialProfile& scale,
                 RGBA32 fill) {
    const int32_t width = source.width;
    // Squared distances avoid a square root outside the circle. Pixels at or beyond the radius map
    // onto themselves, so the distorted disc meets the untouched rest.
    const float r2 = float(radius * radius);
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      const float dy = float(y) - c.y;
                      for (int32_t x = 0; x < width; ++x) {
                          const float dx = float(x) - c.x, d2 = dx * dx + dy * dy;
                          if (d2 >= r2) {
                              mx[x] = float(x), my[x] = float(y);
                              continue;
                          }
                          // k is the source distance divided by this pixel's distance, so the
                          // source lies on the same ray from the centre.
                          const float k = scale.at(std::sqrt(d2));
                          mx[x] = c.x + dx * k, my[x] = c.y + dy * k;
                      }
                  });
}

// Rows of a distortion that turns pixels about the centre within `radius`: a pixel at
// distance d shows the one turned back by the angle whose cosine and sine the profiles give.
void RadialTurn(ConstBytePicture source, BytePicture dest, Centre c, double radius, const RadialProfile& cosine,
                const RadialProfile& sine, RGBA32 fill) {
    const int32_t width = source.width;
    const float r2 = float(radius * radius);
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      const float dy = float(y) - c.y;
                      for (int32_t x = 0; x < width; ++x) {
                          const float dx = float(x) - c.x, d2 = dx * dx + dy * dy;
                          if (d2 >= r2) {
                              mx[x] = float(x), my[x] = float(y);
                              continue;
                          }
                          // The angle is tabled as its cosine and sine, so no trigonometry runs
                          // per pixel.
                          const float d = std::sqrt(d2), co = cosine.at(d), si = sine.at(d);
                          // The source is the pixel's offset turned by minus the angle.
                          mx[x] = c.x + dx * co + dy * si, my[x] = c.y - dx * si + dy * co;
                      }
                  });
}

// Each consecutive triple of corners must turn the same way, with a non-zero cross product. Either
// winding passes. A collinear or repeated corner, or any change of turn, gives false.
bool IsStrictlyConvex(const WarpPoint q[4]) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
        const WarpPoint &a = q[i], &b = q[(i + 1) % 4], &c = q[(i + 2) % 4];
        // Exact for corners within 2^26 of each other; beyond, a near-straight corner may be
        // taken either way, and either map copes with it.
        const double cross = (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
        const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (s == 0 || (sign != 0 && s != sign)) return false;
        sign = s;
    }
    return true;
}

// The z-part of the 2D cross product (ax, ay) x (bx, by).
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// (u, v) in [0, 1]^2 with p = bilinear blend of a (0, 0), b (1, 0), c (1, 1), d (0, 1); false
// when p lies outside the quadrilateral.
bool InverseBilinear(double px, double py, const double a[2], const double b[2], const double c[2], const double d[2],
                     double& u, double& v) {
    // p = a + u e + v f + u v g, with e = b - a, f = d - a and g = a - b + c - d. Crossing h = p -
    // a with (e + v g) eliminates u and leaves k2 v^2 + k1 v + k0 = 0.
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double fx = d[0] - a[0], fy = d[1] - a[1];
    const double gx = a[0] - b[0] + c[0] - d[0], gy = a[1] - b[1] + c[1] - d[1];
    const double hx = px - a[0], hy = py - a[1];
    const double k2 = Cross(gx, gy, fx, fy);
    const double k1 = Cross(ex, ey, fx, fy) + Cross(hx, hy, gx, gy);
    const double k0 = Cross(hx, hy, ex, ey);
    // The small tolerance lets points on the edges count as inside despite rounding.
    constexpr double lo = -1e-6, hi = 1 + 1e-6;
    auto uFor = [&](double vv, double& uu) {
        // u = (h - v f) / (e + v g), solved from whichever component has the larger denominator to
        // keep the division stable.
        const double denX = ex + gx * vv, denY = ey + gy * vv;
        if (std::abs(denX) >= std::abs(denY)) {
            if (std::abs(denX) < 1e-12) return false;
            uu = (hx - fx * vv) / denX;
        } else {
            uu = (hy - fy * vv) / denY;
        }
        return true;
    };
    double roots[2];
    int count = 0;
    // When k2 is negligible, as with a parallelogram where g is zero, the equation is linear in v.
    if (std::abs(k2) < 1e-9 * (std::abs(k1) + 1.0)) {
        if (std::abs(k1) < 1e-12) {
            // Any v fits (a point where two corners met): take the middle of the edge.
            if (std::abs(k0) > 1e-9) return false;
            roots[count++] = 0.5;
        } else {
            roots[count++] = -k0 / k1;
        }
    } else {
        const double disc = k1 * k1 - 4 * k0 * k2;
        // No real root means no (u, v) reaches p, so the point lies outside.
        if (disc < 0) return false;
        const double w = std::sqrt(disc);
        roots[count++] = (-k1 - w) / (2 * k2);
        roots[count++] = (-k1 + w) / (2 * k2);
    }
    // The first root whose v and u both lie in range is used. Where a folded quadrilateral covers
    // a point twice, only one layer shows.
    for (int i = 0; i < count; ++i) {
        double uu;
        if (roots[i] < lo || roots[i] > hi || !uFor(roots[i], uu) || uu < lo || uu > hi) continue;
        // Clamping removes the tolerance overshoot, so map positions stay inside the area.
        u = std::clamp(uu, 0.0, 1.0), v = std::clamp(roots[i], 0.0, 1.0);
        return true;
    }
    return false;
}

// Value noise: smooth random values on a lattice of cells cellX x cellY pixels, in [-1, 1].
class ValueNoise {
public:
    // Cell sides below one pixel are raised to one. Each x gets its lattice column and smoothstep
    // weight once. Example: width 100 and cellX 32 give cells = 3 + 2 = 5 and six row entries, and
    // x = 99 reads columns 3 and 4.
    ValueNoise(double cellX, double cellY, uint32_t seed, int32_t width)
        : invX_(1.0 / std::max(cellX, 1.0)), invY_(1.0 / std::max(cellY, 1.0)), seed_(seed) {
        const int32_t cells = int32_t(std::floor((width - 1) * invX_)) + 2;
        column_.resize(std::size_t(width));
        weight_.resize(std::size_t(width));
        for (int32_t x = 0; x < width; ++x) {
            const double t = x * invX_;
            column_[std::size_t(x)] = int32_t(std::floor(t));
            weight_[std::size_t(x)] = smooth(float(t - std::floor(t)));
        }
        row_.resize(std::size_t(cells) + 1);
    }
    // Prepares row y: the lattice blended down to it.
    void startRow(int32_t y) {
        // Must run for a row before at() is used on it. It blends the two lattice rows around y by
        // the smoothed vertical fraction.
        const double t = y * invY_;
        const int32_t iy = int32_t(std::floor(t));
        const float wy = smooth(float(t - iy));
        for (std::size_t ix = 0; ix < row_.size(); ++ix) {
            const float top = lattice(int32_t(ix), iy), bottom = lattice(int32_t(ix), iy + 1);
            row_[ix] = top + (bottom - top) * wy;
        }
    }
    float at(int32_t x) const {
        const std::size_t ix = std::size_t(column_[std::size_t(x)]);
        return row_[ix] + (row_[ix + 1] - row_[ix]) * weight_[std::size_t(x)];
    }

private:
    // Smoothstep 3t^2 - 2t^3 has zero slope at both cell edges, so the noise shows no creases
    // along cell lines.
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    float lattice(int32_t ix, int32_t iy) const {
        // Mixes the cell coordinates and the seed into 32 bits. The low 16 bits map to [-1, 1]: 0
        // gives -1 and 65535 gives 1.
        uint32_t h = uint32_t(ix) * 0x9E3779B1u ^ uint32_t(iy) * 0x85EBCA77u ^ seed_;
        h ^= h >> 15, h *= 0x2C1B3C6Du, h ^= h >> 12, h *= 0x297A2D39u, h ^= h >> 15;
        return float(h & 0xFFFFu) / 32767.5f - 1.0f;
    }
    double invX_, invY_;
    uint32_t seed_;
    std::vector<int32_t> column_;
    std::vector<float> weight_, row_;
};

// A triangle wave of period 1: 0 at 0, 1 at a quarter, -1 at three quarters.
float Triangle(float t) {
    // Examples: t = 0.25 gives 1, t = 0.5 gives 0, and t = 0.9 gives 3.6 - 4 = -0.4.
    const float f = t - std::floor(t);
    return f < 0.25f ? 4 * f : f < 0.75f ? 2 - 4 * f : 4 * f - 4;
}

}  // namespace

// Returns false for an unusable pair or a rectangle not strictly inside the picture. Otherwise the
// whole destination is written.
bool WarpQuad(ConstBytePicture source, BytePicture dest, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              const WarpPoint corners[4], RGBA32 fill) {
    if (!UsablePair(source, dest)) return false;
    const int32_t width = source.width, height = source.height;
    // The rectangle is inclusive and must have positive width and height, so the quadrilateral
    // mapping never divides by a zero side.
    if (x0 < 0 || y0 < 0 || x1 >= width || y1 >= height || x1 <= x0 || y1 <= y0) return false;
    OpenCvSingleThreaded();
    const int32_t w = x1 - x0, h = y1 - y0;
    // The area is w + 1 by h + 1 pixels, because both end coordinates are included.
    const cv::Mat area = ViewOf(source.sub(x0, y0, w + 1, h + 1));
    // Corners in the order top-left, top-right, bottom-right, bottom-left, round the outline.
    const WarpPoint outline[4] = {corners[1], corners[2], corners[3], corners[0]};
    // A strictly convex outline gets the exact perspective map from the area's corner pixels (0,
    // 0) to (w, h) onto the outline.
    if (IsStrictlyConvex(outline)) {
        const cv::Point2f from[4] = {{0.f, 0.f}, {float(w), 0.f}, {float(w), float(h)}, {0.f, float(h)}};
        cv::Point2f to[4];
        for (int i = 0; i < 4; ++i) to[i] = cv::Point2f(float(outline[i].x), float(outline[i].y));
        const cv::Mat m = cv::getPerspectiveTransform(from, to);
        cv::Mat dst = ViewOf(dest);
        // Pixels outside the quadrilateral come out transparent black, and FillUncovered then
        // gives them the fill colour.
        cv::warpPerspective(area, dst, m, dst.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
        FillUncovered(dest, fill);
        return true;
    }
    // Folded, concave or collapsed: the bilinear map, found backwards for each pixel of the
    // quadrilateral's bounding rows.
    double q[4][2];
    for (int i = 0; i < 4; ++i) q[i][0] = outline[i].x, q[i][1] = outline[i].y;
    // Only rows between the outline's top and bottom corners can be inside, so the other rows skip
    // the root solving.
    int32_t top = outline[0].y, bottom = outline[0].y;
    for (const WarpPoint& p : outline) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    cv::Mat dst = ViewOf(dest);
    OpenCvSingleThreaded();
    const int32_t strip = std::min(kStripRows, height);
    cv::Mat mapX(strip, width, CV_32FC1), mapY(strip, width, CV_32FC1);
    for (int32_t s = 0; s < height; s += strip) {
        const int32_t rows = std::min(strip, height - s);
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t y = s + i;
            float* mx = mapX.ptr<float>(i);
            float* my = mapY.ptr<float>(i);
            for (int32_t x = 0; x < width; ++x) {
                double u, v;
                if (y >= top && y <= bottom && InverseBilinear(x, y, q[0], q[1], q[2], q[3], u, v)) {
                    // The outline order top-left, top-right, bottom-right, bottom-left matches a
                    // (0, 0), b (1, 0), c (1, 1) and d (0, 1), so (u x w, v x h) is a position in
                    // the area.
                    mx[x] = float(u * w), my[x] = float(v * h);
                } else {
                    // kOutside makes remap use its transparent border for this pixel.
                    mx[x] = kOutside, my[x] = kOutside;
                }
            }
        }
        cv::Mat out = dst.rowRange(s, s + rows);
        cv::remap(area, out, mapX.rowRange(0, rows), mapY.rowRange(0, rows), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                  cv::Scalar(0, 0, 0, 0));
        FillUncovered(dest.sub(0, s, width, rows), fill);
    }
    return true;
}

void EllipticalDistort(ConstBytePicture source, BytePicture dest, double a, double b, int32_t option, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    // a and b are the ellipse's half-axes in pixels. Without a positive size there is nothing to
    // distort.
    if (a <= 0 || b <= 0) {
        CopyPicture(source, dest);
        return;
    }
    const bool bowl = option == 1;
    // rho is the distance in half-axes; the pixel shows the one at rho x scale(rho).
    const RadialProfile scale(1024.0, [&](double i) {
        const double rho = i / 1024.0;
        // These are the limits at rho = 0: sin(rho pi / 2) / rho tends to pi / 2, and asin(rho) (2
        // / pi) / rho tends to 2 / pi.
        if (rho <= 0) return bowl ? kPi / 2 : 2 / kPi;
        // Both rules send rho = 1 to 1, so the ellipse's edge meets the outside. Example: at rho
        // 0.5, bowl (option 1) shows rho 0.707 and the other shows asin(0.5) x 2 / pi = 1/3.
        return bowl ? std::sin(rho * kPi / 2) / rho : std::asin(std::min(rho, 1.0)) * (2 / kPi) / rho;
    });
    const Centre c = CentreOf(width, height, 0, 0);
    const float ia = float(1 / a), ib = float(1 / b);
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      const float dy = float(y) - c.y, ny = dy * ib;
                      for (int32_t x = 0; x < width; ++x) {
                          const float dx = float(x) - c.x, nx = dx * ia, rho2 = nx * nx + ny * ny;
                          // Offsets divided by the half-axes put the ellipse at rho = 1. Pixels on
                          // or outside it are left in place.
                          if (rho2 >= 1.0f) {
                              mx[x] = float(x), my[x] = float(y);
                              continue;
                          }
                          const float k = scale.at(std::sqrt(rho2) * 1024.0f);
                          mx[x] = c.x + dx * k, my[x] = c.y + dy * k;
                      }
                  });
}

void LensDistort(ConstBytePicture source, BytePicture dest, double radius, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    // The radius is capped at twice the longer side, which bounds the profile's size. Example:
    // 1000 x 500 gives at most 2000 pixels and 8002 samples.
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    if (r <= 0) {
        CopyPicture(source, dest);
        return;
    }
    // Seen through a glass half-sphere: distance d shows r x (2 / pi) x asin(d / r).
    const RadialProfile scale(r, [&](double d) {
        if (d <= 0) return 2 / kPi;
        // At d = r, asin(1) x 2 / pi = 1, so the edge is continuous. Example: d = r / 2 gives
        // scale 2/3, so the pixel shows the one at r / 3.
        return std::asin(std::min(d / r, 1.0)) * (2 / kPi) * r / d;
    });
    RadialScale(source, dest, CentreOf(width, height, 0, 0), r, scale, fill);
}

void MarbleDistort(ConstBytePicture source, BytePicture dest, double amount, double scaleX, double scaleY,
                   uint32_t seed, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width;
    // Example: amount 50 with both scales 40 gives reach 50 x 80 / 8 = 500 pixels.
    const double sx = std::clamp(scaleX, 1.0, 1e5), sy = std::clamp(scaleY, 1.0, 1e5);
    const float reach = float(std::clamp(amount, 0.0, 100.0) * (sx + sy) / 8);
    // Two fields (across, down) of three octaves each, the finer ones weaker.
    std::vector<ValueNoise> fields;
    // Six fields: 0 to 2 shift across and 3 to 5 shift down. Each octave halves the cell size, and
    // every field and octave gets its own seed.
    for (uint32_t f = 0; f < 2; ++f)
        for (int o = 0; o < 3; ++o)
            fields.emplace_back(sx / (1 << o), sy / (1 << o), seed * 2654435761u + f * 7919u + uint32_t(o) * 104729u,
                                width);
    // The weights sum to 1, so the blended noise stays in [-1, 1] and each shift within reach.
    const float weights[3] = {1.0f / 1.75f, 0.5f / 1.75f, 0.25f / 1.75f};
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      // Every field needs startRow for this row before at() is read.
                      for (ValueNoise& n : fields) n.startRow(y);
                      for (int32_t x = 0; x < width; ++x) {
                          float ax = 0, ay = 0;
                          for (int o = 0; o < 3; ++o) {
                              ax += weights[o] * fields[std::size_t(o)].at(x);
                              ay += weights[o] * fields[std::size_t(3 + o)].at(x);
                          }
                          mx[x] = float(x) + reach * ax, my[x] = float(y) + reach * ay;
                      }
                  });
}

void OffsetDistort(ConstBytePicture source, BytePicture dest, int32_t dx, int32_t dy, int32_t option, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    // Option 1 moves the picture off its edges and shows the fill colour; any other option wraps
    // around.
    const bool wrap = option != 1;
    // Offsets of whole pictures change nothing when wrapping; reduce them so the map's
    // floats stay exact.
    const int64_t ox = wrap ? int64_t(dx) % width : std::clamp<int64_t>(dx, -width, width);
    const int64_t oy = wrap ? int64_t(dy) % height : std::clamp<int64_t>(dy, -height, height);
    RemapInStrips(source, dest, cv::INTER_NEAREST, wrap ? cv::BORDER_WRAP : cv::BORDER_CONSTANT, fill, false,
                  [&](int32_t y, float* mx, float* my) {
                      // The source of row y is row y - oy, so a positive offset moves the picture
                      // down or right. Nearest sampling of whole-pixel positions copies pixels
                      // exactly.
                      const float syf = float(int64_t(y) - oy);
                      for (int32_t x = 0; x < width; ++x) mx[x] = float(int64_t(x) - ox), my[x] = syf;
                  });
}

void PinchDistort(ConstBytePicture source, BytePicture dest, double radius, double amount, int32_t cx, int32_t cy,
                  RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    // k runs from 0 to 1, so e = 1 / (1 + k) lies in [0.5, 1).
    const double k = std::clamp(amount, 0.0, 100.0) / 100;
    if (r <= 0 || k <= 0) {
        CopyPicture(source, dest);
        return;
    }
    const double e = 1 / (1 + k);
    // The pixel at d shows the one at r (d / r)^e: scale (d / r)^(e - 1).
    const RadialProfile scale(r, [&](double d) { return std::pow(std::max(d, 0.25) / r, e - 1); });
    RadialScale(source, dest, CentreOf(width, height, cx, cy), r, scale, fill);
}

void RippleDistort(ConstBytePicture source, BytePicture dest, double radius, double amplitude, double wavelength,
                   int32_t cx, int32_t cy, int32_t option, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    // Amplitude is quartered and capped, and the wavelength is at least 4 pixels.
    const double a = std::clamp(amplitude, 0.0, 1000.0) / 4, length = std::max(wavelength, 4.0);
    if (r <= 0 || a <= 0) {
        CopyPicture(source, dest);
        return;
    }
    // Option 1 keeps the full shift to the edge; any other option fades it linearly to 0 at r.
    const bool fade = option != 1;
    const RadialProfile scale(r, [&](double d) {
        // Near the centre the scale stays 1, avoiding a division by a tiny d. Example: a = 10,
        // length 20 and d = 5 without fade give shift 10, so the pixel shows the one at 15.
        if (d <= 0.5) return 1.0;
        const double shift = a * std::sin(2 * kPi * d / length) * (fade ? 1 - d / r : 1.0);
        return (d + shift) / d;
    });
    RadialScale(source, dest, CentreOf(width, height, cx, cy), r, scale, fill);
}

void SpinDistort(ConstBytePicture source, BytePicture dest, double radius, double degrees, int32_t cx, int32_t cy,
                 RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    if (r <= 0 || degrees == 0) {
        CopyPicture(source, dest);
        return;
    }
    const double turn = degrees * kPi / 180;
    // The turn falls quadratically from full at the centre to 0 at r. Example: 90 degrees at d = r
    // / 2 gives 22.5 degrees.
    auto angle = [&](double d) { return turn * (1 - d / r) * (1 - d / r); };
    const RadialProfile cosine(r, [&](double d) { return std::cos(angle(d)); });
    const RadialProfile sine(r, [&](double d) { return std::sin(angle(d)); });
    RadialTurn(source, dest, CentreOf(width, height, cx, cy), r, cosine, sine, fill);
}

void SpinWaveDistort(ConstBytePicture source, BytePicture dest, double radius, double degrees, int32_t waves,
                     int32_t cx, int32_t cy, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    if (r <= 0 || degrees == 0 || waves <= 0) {
        CopyPicture(source, dest);
        return;
    }
    const double turn = degrees * kPi / 180;
    // Waves are capped at 1000. The angle swings n times across the radius and fades linearly to 0
    // at r.
    const double n = std::min(waves, 1000);
    auto angle = [&](double d) { return turn * std::sin(2 * kPi * n * d / r) * (1 - d / r); };
    const RadialProfile cosine(r, [&](double d) { return std::cos(angle(d)); });
    const RadialProfile sine(r, [&](double d) { return std::sin(angle(d)); });
    RadialTurn(source, dest, CentreOf(width, height, cx, cy), r, cosine, sine, fill);
}

void WaveDistort(ConstBytePicture source, BytePicture dest, double amplitude, double length, int32_t option,
                 RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    // Amplitude is capped at plus or minus 1000 and the length is at least 2 pixels. Option 1
    // shifts down by column, option 2 shifts both ways, and anything else shifts across by row.
    const float a = float(std::clamp(amplitude, -1000.0, 1000.0));
    const double l = std::max(length, 2.0);
    const int mode = option == 1 || option == 2 ? option : 0;
    // The wave by row (shifts across) and by column (shifts down), tabled once.
    std::vector<float> byRow(std::size_t(height), 0.f), byColumn(std::size_t(width), 0.f);
    if (mode != 1)
        for (int32_t y = 0; y < height; ++y) byRow[std::size_t(y)] = a * float(std::sin(2 * kPi * y / l));
    if (mode != 0)
        for (int32_t x = 0; x < width; ++x) byColumn[std::size_t(x)] = a * float(std::sin(2 * kPi * x / l));
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      const float across = byRow[std::size_t(y)];
                      for (int32_t x = 0; x < width; ++x)
                          mx[x] = float(x) + across, my[x] = float(y) + byColumn[std::size_t(x)];
                  });
}

void WowDistort(ConstBytePicture source, BytePicture dest, double radius, int32_t option, RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const double r = std::min(radius, double(std::max(width, height)) * 2);
    if (r <= 0) {
        CopyPicture(source, dest);
        return;
    }
    // Option 1 gives 6 lobes, option 2 gives 8, and anything else gives 4.
    const int lobes = option == 1 ? 6 : option == 2 ? 8 : 4;
    // The fade is a third at the centre and 0 at r, so k stays within 1 plus or minus 1/3 and
    // meets 1 at the edge.
    const RadialProfile fade(r, [&](double d) { return (1 - d / r) / 3; });
    const Centre c = CentreOf(width, height, 0, 0);
    const float r2 = float(r * r);
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      const float dy = float(y) - c.y;
                      for (int32_t x = 0; x < width; ++x) {
                          const float dx = float(x) - c.x, d2 = dx * dx + dy * dy;
                          // The centre pixel has no direction, so it is left in place along with
                          // the outside.
                          if (d2 >= r2 || d2 == 0) {
                              mx[x] = float(x), my[x] = float(y);
                              continue;
                          }
                          // cos(lobes x angle) as the real part of (cos + i sin)^lobes.
                          const float d = std::sqrt(d2), co = dx / d, si = dy / d;
                          float re = 1, im = 0;
                          // Example: with 4 lobes, a pixel on the x axis gets re = 1 and is scaled
                          // out, while one at 45 degrees gets re = -1 and is scaled in.
                          for (int k = 0; k < lobes; ++k) {
                              const float t = re * co - im * si;
                              im = re * si + im * co, re = t;
                          }
                          const float k = 1 + fade.at(d) * re;
                          mx[x] = c.x + dx * k, my[x] = c.y + dy * k;
                      }
                  });
}

void ZigZagDistort(ConstBytePicture source, BytePicture dest, double amplitude, int32_t count, int32_t option,
                   RGBA32 fill) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    const float a = float(std::clamp(amplitude, -1000.0, 1000.0));
    if (a == 0 || count <= 0) {
        CopyPicture(source, dest);
        return;
    }
    // Option 1 shifts down by column, option 2 makes rings, and anything else shifts across by
    // row.
    const int mode = option == 1 || option == 2 ? option : 0;
    const float n = float(std::min(count, 100000));
    if (mode == 2) {
        // Rings about the centre, `count` of them out to the nearer edge.
        const Centre c = CentreOf(width, height, 0, 0);
        // Half the diagonal reaches every corner. The extra 2 pixels keep the corners strictly
        // inside the radius test.
        const double reach = std::max(std::hypot(width, height) / 2, 1.0);
        // Example: 200 x 100 with count 5 gives a period of 50 / 5 = 10 pixels, and never less
        // than 1.
        const float period = float(std::max(std::min(width, height) / 2.0 / n, 1.0));
        const RadialProfile scale(reach + 2, [&](double d) {
            if (d <= 0.5) return 1.0;
            return (d + a * Triangle(float(d / period))) / d;
        });
        RadialScale(source, dest, c, reach + 2, scale, fill);
        return;
    }
    std::vector<float> shift(std::size_t(mode == 0 ? height : width));
    const float span = float(mode == 0 ? height : width);
    // count periods span the side. Example: height 100 and count 4 give 25-row periods, and row 6
    // shifts by 0.96 a.
    for (std::size_t i = 0; i < shift.size(); ++i) shift[i] = a * Triangle(float(i) * n / span);
    RemapInStrips(source, dest, cv::INTER_LINEAR, cv::BORDER_CONSTANT, fill, true,
                  [&](int32_t y, float* mx, float* my) {
                      if (mode == 0) {
                          const float across = shift[std::size_t(y)];
                          for (int32_t x = 0; x < width; ++x) mx[x] = float(x) + across, my[x] = float(y);
                      } else {
                          for (int32_t x = 0; x < width; ++x)
                              mx[x] = float(x), my[x] = float(y) + shift[std::size_t(x)];
                      }
                  });
}

void FrostedGlassDistort(ConstBytePicture source, BytePicture dest, int32_t spread, uint32_t seed) {
    if (!UsablePair(source, dest)) return;
    const int32_t width = source.width, height = source.height;
    // Spread is capped at the longer side. With a spread of 0 or less, the source is copied.
    const int32_t s = std::clamp(spread, 0, std::max(width, height));
    if (s <= 0) {
        CopyPicture(source, dest);
        return;
    }
    RandomGenerator random(seed);
    // Each offset is a draw taken modulo 2s + 1, less s. Example: s = 2 gives span 5, and
    // remainders 0 to 4 become -2 to 2.
    const int32_t span = 2 * s + 1;
    // Nearest sampling copies whole pixels, and with fillAfter false and a replicate border the
    // fill colour is never used.
    RemapInStrips(source, dest, cv::INTER_NEAREST, cv::BORDER_REPLICATE, RGBA32{}, false,
                  [&](int32_t y, float* mx, float* my) {
                      for (int32_t x = 0; x < width; ++x) {
                          // Two draws are made per pixel, x then y, in row order. The offsets
                          // therefore depend on the order in which RemapInStrips visits rows and
                          // pixels.
                          const int32_t jx = random.draw() % span - s, jy = random.draw() % span - s;
                          // Clamping to the picture makes pixels near the edges pick a neighbour
                          // from inside.
                          mx[x] = float(std::clamp(x + jx, 0, width - 1));
                          my[x] = float(std::clamp(y + jy, 0, height - 1));
                      }
                  });
}

}  // namespace calv
