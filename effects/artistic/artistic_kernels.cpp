#include "imaging/tone_ops.h"
#include "effects/artistic/artistic_kernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/picture_view.h"
#include "core/pixel.h"
#include "core/random.h"
#include "imaging/opencv_setup.h"

namespace calv {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A picture to read and one to write of the same sides, with the channel counts a kernel
// works on.
bool Usable(ConstBytePicture in, int32_t inChannels, ConstBytePicture out, int32_t outChannels) {
    return !in.empty() && !out.empty() && in.channels == inChannels && out.channels == outChannels &&
           in.width == out.width && in.height == out.height;
}

uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// c + (target - c) x alpha / 256, alpha 0..256.
uint8_t Towards(uint8_t c, int32_t target, int32_t alpha) { return uint8_t(c + (((target - c) * alpha) >> 8)); }

}  // namespace

// ---- Bevel ----

void BevelEdgeRgB24(BytePicture pixels, const BevelSettings& b) {
    if (!Usable(pixels, 3, pixels, 3)) return;
    const int32_t width = pixels.width, height = pixels.height;
    const int32_t size = std::clamp(b.size, 0, std::min(width, height) / 2);
    if (size == 0) return;
    // Each face's outward direction (y down) against the light's: its share of highlight or
    // shadow, as a target grey and a weight 0..256.
    const double angle = double(b.lightDegrees % 360) * kPi / 180.0;
    const double lx = std::cos(angle), ly = -std::sin(angle);
    const double outward[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, top, bottom
    int32_t target[4], alpha[4];
    for (int f = 0; f < 4; ++f) {
        const double lit = outward[f][0] * lx + outward[f][1] * ly;
        const bool towardsLight = lit > 0;
        const int32_t level = towardsLight ? b.highlightLevel : b.shadowLevel;
        const int32_t opacity = std::clamp(towardsLight ? b.highlightOpacity : b.shadowOpacity, 0, 255);
        target[f] = std::clamp(level, 0, 255);
        alpha[f] = int32_t(std::fabs(lit) * opacity * 256.0 / 255.0);
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels.row(y);
        const int32_t top = y, bottom = height - 1 - y;
        for (int32_t x = 0; x < width; ++x) {
            // Inside the frame only the rows near the top and bottom reach the faces there.
            if (x == size && top >= size && bottom >= size) x = width - size;
            const int32_t left = x, right = width - 1 - x;
            int face = 0, nearest = left;
            if (right < nearest) face = 1, nearest = right;
            if (top < nearest) face = 2, nearest = top;
            if (bottom < nearest) face = 3, nearest = bottom;
            if (nearest >= size) continue;
            uint8_t* p = row + std::size_t(x) * 3;
            for (int c = 0; c < 3; ++c) p[c] = Towards(p[c], target[face], alpha[face]);
        }
    }
}

// ---- Crackle ----

void CrackleRgB24(ConstBytePicture source, BytePicture dest, int32_t style, int32_t density, bool wavy, uint32_t seed) {
    if (!Usable(source, 3, dest, 3)) return;
    const int32_t width = source.width, height = source.height;
    if (style < 0 || style > 2) style = 0;
    const float cell = 80.f - 0.7f * float(std::clamp(density, 0, 100));
    // One jittered point per grid square, with a ring of squares around the picture so that
    // every pixel's 3 x 3 neighbourhood of squares exists.
    const int32_t gw = int32_t(std::ceil(float(width) / cell)) + 2;
    const int32_t gh = int32_t(std::ceil(float(height) / cell)) + 2;
    struct Site {
        float x, y;
        int32_t tone;  // the glazed tile's brightness, -30..30 per cent
    };
    std::vector<Site> sites(std::size_t(gw) * std::size_t(gh));
    RandomGenerator random(seed);
    for (int32_t j = 0; j < gh; ++j)
        for (int32_t i = 0; i < gw; ++i) {
            Site& s = sites[std::size_t(j) * gw + i];
            s.x = (float(i - 1) + 0.1f + 0.8f * float(random.unit())) * cell;
            s.y = (float(j - 1) + 0.1f + 0.8f * float(random.unit())) * cell;
            s.tone = int32_t(random.draw() % 61) - 30;
        }
    // Wavy cracks: each pixel looks up its cell at a place moved along two crossing waves.
    std::vector<float> shiftX(std::size_t(height), 0.f), shiftY(std::size_t(width), 0.f);
    if (wavy) {
        const float amplitude = cell * 0.18f, frequency = float(2 * kPi) / (cell * 1.7f);
        for (int32_t y = 0; y < height; ++y) shiftX[y] = amplitude * std::sin(frequency * float(y) + 0.7f);
        for (int32_t x = 0; x < width; ++x) shiftY[x] = amplitude * std::sin(frequency * float(x) + 2.1f);
    }
    const float halfWidth = 0.3f + cell * 0.01f, perCell = 1.f / cell;
    // The grid square (counting the ring) holding a place; a place moved just off the picture
    // keeps to the first square.
    auto squareX = [&](float px) { return std::clamp(int32_t(px * perCell + 1.f), 1, gw - 2); };
    auto squareY = [&](float py) { return std::clamp(int32_t(py * perCell + 1.f), 1, gh - 2); };
    // Four pixels at a time: the nearest two of the points of the squares around theirs, found
    // without branches (which point is nearer is anyone's guess). Four neighbours' squares lie
    // within one square of each other, so at most 4 x 4 points are candidates.
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source.row(y);
        uint8_t* out = dest.row(y);
        const float rowY = float(y) + 0.5f;
        for (int32_t x0 = 0; x0 < width; x0 += 4) {
            Floats px, py;
            int32_t i0 = gw, i1 = 0, j0 = gh, j1 = 0;
            for (int l = 0; l < 4; ++l) {
                const int32_t x = std::min(x0 + l, width - 1);
                px[l] = float(x) + 0.5f + shiftX[y], py[l] = rowY + shiftY[x];
                const int32_t ci = squareX(px[l]), cj = squareY(py[l]);
                i0 = std::min(i0, ci - 1), i1 = std::max(i1, ci + 1);
                j0 = std::min(j0, cj - 1), j1 = std::max(j1, cj + 1);
            }
            Floats d1 = Floats{} + 1e30f, d2 = d1;
            Ints n1 = Ints{}, n2 = n1;
            for (int32_t j = j0; j <= j1; ++j)
                for (int32_t i = i0; i <= i1; ++i) {
                    const Site& site = sites[std::size_t(j) * gw + i];
                    const Floats dx = site.x - px, dy = site.y - py, d = dx * dx + dy * dy;
                    const Ints k = Ints{} + (j * gw + i);
                    const Ints nearer1 = d < d1, nearer2 = d < d2;
                    n2 = nearer1 ? n1 : (nearer2 ? k : n2);
                    d2 = nearer1 ? d1 : (nearer2 ? d : d2);
                    n1 = nearer1 ? k : n1;
                    d1 = nearer1 ? d : d1;
                }
            for (int l = 0; l < 4 && x0 + l < width; ++l) {
                const int32_t x = x0 + l;
                // The crack runs along the line halfway between the two nearest points.
                const Site &s1 = sites[std::size_t(n1[l])], &s2 = sites[std::size_t(n2[l])];
                const float gx = s2.x - s1.x, gy = s2.y - s1.y;
                const float toEdge = (d2[l] - d1[l]) / (2.f * std::sqrt(std::max(gx * gx + gy * gy, 1e-6f)));
                const float crack = std::clamp(halfWidth + 0.5f - toEdge, 0.f, 1.f);  // 1 inside, soft rim
                const int32_t keep = 256 - int32_t(crack * 218.f);                    // cracks keep 15%
                uint8_t base[3] = {in[x * 3], in[x * 3 + 1], in[x * 3 + 2]};
                if (style == 2) {
                    const int32_t sx = std::clamp(int32_t(s1.x), 0, width - 1);
                    const int32_t sy = std::clamp(int32_t(s1.y), 0, height - 1);
                    std::memcpy(base, source.row(sy) + std::size_t(sx) * 3, 3);
                }
                const int32_t tone = style == 1 ? 256 + s1.tone * 256 / 100 : 256;
                for (int c = 0; c < 3; ++c) out[x * 3 + c] = ClampByte(((int32_t(base[c]) * tone >> 8) * keep) >> 8);
            }
        }
    }
}

// ---- Emboss ----

void EmbossRgB24(ConstBytePicture grey, ConstBytePicture colour, BytePicture dest, float azimuth, float elevation,
                 int32_t depth) {
    if (!Usable(grey, 1, dest, 3) || !Usable(colour, 3, dest, 3)) return;
    const int32_t width = dest.width, height = dest.height;
    const float lx = std::cos(azimuth) * std::cos(elevation), ly = std::sin(azimuth) * std::cos(elevation);
    const float lz = std::sin(elevation);
    // The 3 x 3 Sobel response to a full black-to-white step is 1020; at depth 10 that step
    // rises at a slope of 2.
    const float steep = float(std::max(depth, 0)) / 5100.f;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* g = grey.row(y);
        const uint8_t* up = grey.row(std::max(y - 1, 0));
        const uint8_t* down = grey.row(std::min(y + 1, height - 1));
        const uint8_t* in = colour.row(y);
        uint8_t* out = dest.row(y);
        for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
            const int32_t l = std::max(x - 1, 0), r = std::min(x + 1, width - 1);
            const int32_t gx = (up[r] + 2 * g[r] + down[r]) - (up[l] + 2 * g[l] + down[l]);
            // Rows run down the picture: a rise towards the top is a positive y slope.
            const int32_t gy = (up[l] + 2 * up[x] + up[r]) - (down[l] + 2 * down[x] + down[r]);
            const float nx = -float(gx) * steep, ny = -float(gy) * steep;
            const float shade = (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.f);
            // Flat ground is mid grey; slopes lighten as they turn to the light, darken away.
            const int32_t relief = 128 + int32_t(255.f * (shade - lz));
            for (int c = 0; c < 3; ++c) out[c] = ClampByte(relief + (int32_t(in[c]) - g[x]) / 4);
        }
    }
}

// ---- Canny edges ----

void CannyEdges(ConstBytePicture grey, BytePicture edges, float sigma, float high, float low) {
    if (!Usable(grey, 1, edges, 1)) return;
    OpenCvSingleThreaded();
    const cv::Mat in = ViewOf(grey);
    cv::Mat out = ViewOf(edges);
    cv::Mat smooth;
    if (sigma > 0.f)
        cv::GaussianBlur(in, smooth, cv::Size(), double(sigma), double(sigma), cv::BORDER_REFLECT);
    else
        smooth = in;
    constexpr double kHalfStep = 510.0;  // the Sobel response to a straight step from black to mid grey
    const double hi = std::max(double(high), 0.0) * kHalfStep;
    // Joined edges at least a quarter as strong as the high threshold: below that a chain
    // follows every ripple of noise.
    const double lo = std::clamp(double(low) * kHalfStep, hi / 4, hi);
    cv::Canny(smooth, out, lo, hi, 3, false);
}

// ---- Fingerprint ----

void Fingerprint(ConstBytePicture grey, BytePicture ridges, int32_t scale, int32_t passes, bool soft) {
    if (!Usable(grey, 1, ridges, 1)) return;
    OpenCvSingleThreaded();
    const int32_t width = grey.width, height = grey.height;
    const int32_t narrow = 2 + std::clamp(scale, 0, 100) / 16;  // 2..8
    const int32_t wide = narrow * 2 + 1;
    const int32_t rounds = 1 + (std::clamp(passes, 0, 10) + 1) / 2;
    cv::Mat x = ViewOf(ridges);
    ViewOf(grey).copyTo(x);
    cv::Mat a(height, width, CV_8UC1), b(height, width, CV_8UC1);
    for (int32_t r = 0; r < rounds; ++r) {
        // Twice-boxed blurs are close to Gaussians, at a cost that does not grow with their size.
        cv::blur(x, a, cv::Size(2 * narrow + 1, 2 * narrow + 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
        cv::blur(a, a, cv::Size(2 * narrow + 1, 2 * narrow + 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
        cv::blur(a, b, cv::Size(2 * wide + 1, 2 * wide + 1), cv::Point(-1, -1), cv::BORDER_REFLECT);
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* pa = a.ptr<uint8_t>(y);
            const uint8_t* pb = b.ptr<uint8_t>(y);
            uint8_t* px = x.ptr<uint8_t>(y);
            for (int32_t i = 0; i < width; ++i) px[i] = ClampByte(128 + (int32_t(pa[i]) - pb[i]) * 6);
        }
    }
    if (soft) return;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = ridges.row(y);
        for (int32_t i = 0; i < width; ++i) row[i] = row[i] < 128 ? 0 : 255;
    }
}

// ---- Gauze ----

void GauzyRgB24(ConstBytePicture source, BytePicture dest, float softness, float strength, float haze, int32_t style) {
    if (!Usable(source, 3, dest, 3)) return;
    const int32_t width = source.width, height = source.height;
    if (style < 0 || style > 3) style = 0;
    OpenCvSingleThreaded();
    const float soft = std::clamp(softness, 0.f, 1.f);
    const int32_t strengthX256 = int32_t(std::clamp(strength, 0.f, 1.f) * 256.f);
    const int32_t hazeX256 = int32_t(std::clamp(haze, 0.f, 1.f) * 256.f);
    const int32_t n = source.rowValues();
    if (strengthX256 == 0) {
        for (int32_t y = 0; y < height; ++y) std::memcpy(dest.row(y), source.row(y), std::size_t(n));
        return;
    }
    // The blur: three box passes (close to a Gaussian) of a radius up to 3% of the longer side.
    const int32_t radius = 1 + int32_t(soft * 0.03f * float(std::max(width, height)));
    const cv::Mat in = ViewOf(source);
    cv::Mat blurred = ViewOf(dest);
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    cv::blur(in, blurred, box, cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::blur(blurred, blurred, box, cv::Point(-1, -1), cv::BORDER_REFLECT);
    cv::blur(blurred, blurred, box, cv::Point(-1, -1), cv::BORDER_REFLECT);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* picture = source.row(y);
        uint8_t* out = dest.row(y);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t a = picture[i];
            const int32_t m = out[i] + (((255 - out[i]) * hazeX256) >> 8);  // the misted glow
            int32_t over;
            switch (style) {
            case 1: over = m; break;
            case 2: over = std::max(a, m); break;
            case 3: over = a < 128 ? a * m * 2 / 255 : 255 - (255 - a) * (255 - m) * 2 / 255; break;
            default: over = 255 - (255 - a) * (255 - m) / 255; break;
            }
            out[i] = uint8_t(a + (((over - a) * strengthX256) >> 8));
        }
    }
}

// ---- Scribble ----

void ScribbleRgB24(ConstBytePicture source, BytePicture dest, int32_t style, bool thick, int32_t density,
                   uint32_t seed) {
    if (!Usable(source, 3, dest, 3)) return;
    if (style < 0 || style > 2) style = 0;
    const int32_t width = source.width, height = source.height;
    const std::size_t rowBytes = std::size_t(source.rowValues());
    for (int32_t y = 0; y < height; ++y) {
        if (style == 2)
            std::memcpy(dest.row(y), source.row(y), rowBytes);
        else
            std::memset(dest.row(y), 255, rowBytes);
    }
    // Headings in 1024ths of a turn; each step bends by up to `turn` of them either way.
    constexpr int32_t kHeadings = 1024;
    std::array<float, kHeadings> stepX, stepY;
    for (int32_t i = 0; i < kHeadings; ++i) {
        stepX[i] = float(std::cos(2 * kPi * i / kHeadings));
        stepY[i] = float(std::sin(2 * kPi * i / kHeadings));
    }
    const int32_t turn = style == 1 ? 40 : 145;  // about 14 or 51 degrees
    const int32_t longest = style == 1 ? 160 : 70;
    // Steps of pen in all: one to two and a half times the picture's area, fewer with a thick pen.
    const double coverage = (1.0 + 1.5 * std::clamp(density, 0, 100) / 100.0) / (thick ? 2.5 : 1.0);
    RandomGenerator random(seed);
    const int32_t pen = thick ? 2 : 1;
    // One stroke from (x, y) in the colour found there; the steps it took.
    auto stroke = [&](float x, float y) {
        int32_t heading = random.draw() % kHeadings;
        const int32_t length = longest / 4 + random.draw() % (longest - longest / 4);
        const uint8_t* ink = source.row(int32_t(y)) + std::size_t(x) * 3;
        const uint8_t r = ink[0], g = ink[1], b = ink[2];
        int32_t steps = 0;
        for (; steps < length; ++steps) {
            if (x < 0.f || y < 0.f) break;
            const int32_t ix = int32_t(x), iy = int32_t(y);
            if (ix >= width || iy >= height) break;
            const std::size_t at = std::size_t(ix) * 3;
            const uint8_t* here = source.row(iy) + at;
            if (std::abs(here[0] - r) + std::abs(here[1] - g) + std::abs(here[2] - b) > 90) break;
            for (int32_t dy = 0; dy < pen && iy + dy < height; ++dy)
                for (int32_t dx = 0; dx < pen && ix + dx < width; ++dx) {
                    uint8_t* p = dest.row(iy + dy) + at + std::size_t(dx) * 3;
                    p[0] = r, p[1] = g, p[2] = b;
                }
            heading = (heading + random.draw() % (2 * turn + 1) - turn) & (kHeadings - 1);
            x += stepX[heading], y += stepY[heading];
        }
        return steps;
    };
    // Tile by tile in reading order, strokes starting within the tile, so that the rows the
    // pens touch stay in the cache.
    constexpr int32_t kTile = 32;
    for (int32_t ty = 0; ty < height; ty += kTile)
        for (int32_t tx = 0; tx < width; tx += kTile) {
            const int32_t tw = std::min(kTile, width - tx), th = std::min(kTile, height - ty);
            for (int64_t budget = int64_t(coverage * double(tw * th)) + 1; budget > 0;) {
                const float x = float(tx) + float(random.draw()) * float(tw) / 32768.f;
                const float y = float(ty) + float(random.draw()) * float(th) / 32768.f;
                budget -= std::max(stroke(x, y), 8);  // a stroke stopped at once still costs its start
            }
        }
}

// ---- Oil paint ----

namespace {

// Whole-vector loops over a histogram's levels; the pointers never overlap.
template <int Bins>
void AddLevels(int16_t* __restrict to, const int16_t* __restrict from) {
    for (int b = 0; b < Bins; ++b) to[b] = int16_t(to[b] + from[b]);
}
template <int Bins>
void SubtractLevels(int16_t* __restrict to, const int16_t* __restrict from) {
    for (int b = 0; b < Bins; ++b) to[b] = int16_t(to[b] - from[b]);
}
template <int Bins>
int16_t LargestCount(const int16_t* __restrict count) {
    int16_t most = 0;
    for (int b = 0; b < Bins; ++b) most = count[b] > most ? count[b] : most;
    return most;
}

template <int N>
bool Holds(const int16_t* __restrict count, int16_t value) {
    int hit = 0;
    for (int b = 0; b < N; ++b) hit |= count[b] == value;
    return hit != 0;
}

// Window histograms of `Bins` intensity levels (a multiple of 16 so the loops over them are
// whole vectors); levels past the picture's count stay empty.
template <int Bins>
void OilPaint(ConstBytePicture source, BytePicture dest, int32_t radius, const uint8_t* level) {
    const int32_t width = source.width, height = source.height;
    // Per column, the counts of each level over the rows of the window (a column's levels side
    // by side), and their colour sums (a level's columns side by side, as the winner's are read).
    std::vector<int16_t> columnCount(std::size_t(width) * Bins, 0);
    std::vector<int32_t> columnSum(std::size_t(width) * Bins * 3, 0);
    auto sumsAt = [&](int32_t bin, int32_t x) { return &columnSum[(std::size_t(bin) * width + x) * 3]; };
    auto addRow = [&](int32_t y, int32_t sign) {
        const uint8_t* in = source.row(y);
        const uint8_t* lv = level + std::size_t(y) * width;
        for (int32_t x = 0; x < width; ++x, in += 3) {
            const std::size_t at = std::size_t(x) * Bins + lv[x];
            columnCount[at] = int16_t(columnCount[at] + sign);
            int32_t* sum = sumsAt(lv[x], x);
            sum[0] += sign * in[0], sum[1] += sign * in[1], sum[2] += sign * in[2];
        }
    };
    for (int32_t y = 0; y <= std::min(radius, height - 1); ++y) addRow(y, 1);
    alignas(32) int16_t count[Bins];
    for (int32_t y = 0; y < height; ++y) {
        if (y > 0) {
            if (y - radius - 1 >= 0) addRow(y - radius - 1, -1);
            if (y + radius < height) addRow(y + radius, 1);
        }
        std::fill(count, count + Bins, int16_t(0));
        // The window's colour sums are kept for one level only, the current winner; when the
        // winner changes they are gathered afresh from the columns.
        int32_t winner = -1, sum[3] = {0, 0, 0};
        auto slide = [&](int32_t x, int32_t sign) {
            const int16_t* column = &columnCount[std::size_t(x) * Bins];
            if (sign > 0)
                AddLevels<Bins>(count, column);
            else
                SubtractLevels<Bins>(count, column);
            if (winner >= 0) {
                const int32_t* s = sumsAt(winner, x);
                sum[0] += sign * s[0], sum[1] += sign * s[1], sum[2] += sign * s[2];
            }
        };
        for (int32_t x = 0; x <= std::min(radius, width - 1); ++x) slide(x, 1);
        uint8_t* out = dest.row(y);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            if (x > 0) {
                if (x - radius - 1 >= 0) slide(x - radius - 1, -1);
                if (x + radius < width) slide(x + radius, 1);
            }
            const int16_t most = LargestCount<Bins>(count);
            int32_t best = 0;
            while (!Holds<16>(count + best, most)) best += 16;
            while (count[best] != most) ++best;
            if (best != winner) {
                winner = best;
                sum[0] = sum[1] = sum[2] = 0;
                const int32_t x0 = std::max(0, x - radius), x1 = std::min(width - 1, x + radius);
                const int32_t* s = sumsAt(winner, x0);
                for (int32_t c = x0; c <= x1; ++c, s += 3) sum[0] += s[0], sum[1] += s[1], sum[2] += s[2];
            }
            for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / most);
        }
    }
}

}  // namespace

void OilPaintRgB24(ConstBytePicture source, BytePicture dest, int32_t radius, int32_t levels, int32_t mode) {
    if (!Usable(source, 3, dest, 3)) return;
    const int32_t width = source.width, height = source.height;
    radius = std::clamp(radius, 1, std::max(width, height));
    // A window's counts must fit 16 bits: a radius past 90 is as good as 90 at that point.
    radius = std::min(radius, 90);
    levels = std::clamp(levels, 2, 32);
    std::vector<uint8_t> level(std::size_t(width) * std::size_t(height));
    const bool byLargest = (mode & 1) != 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* p = source.row(y);
        uint8_t* lv = level.data() + std::size_t(y) * width;
        for (int32_t x = 0; x < width; ++x, p += 3) {
            const int32_t v = byLargest ? std::max({p[0], p[1], p[2]}) : GreyOf(p[0], p[1], p[2]);
            lv[x] = uint8_t(v * levels / 256);
        }
    }
    if (levels <= 16)
        OilPaint<16>(source, dest, radius, level.data());
    else
        OilPaint<32>(source, dest, radius, level.data());
    if ((mode & 2) == 0) return;
    // Impasto: the painted intensity as a relief lit from the top left, a small shift.
    ToGreyPlane(dest, BytePicture::packed(level.data(), width, height, 1));
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* above = level.data() + std::size_t(std::max(y - 1, 0)) * width;
        const uint8_t* below = level.data() + std::size_t(std::min(y + 1, height - 1)) * width;
        uint8_t* out = dest.row(y);
        for (int32_t x = 0; x < width; ++x, out += 3) {
            // Intensity as height: a slope rising towards the bottom right faces the light.
            const int32_t lit = int32_t(below[std::min(x + 1, width - 1)]) - above[std::max(x - 1, 0)];
            for (int c = 0; c < 3; ++c) out[c] = ClampByte(out[c] + lit / 2);
        }
    }
}

// ---- Stipple ----

void StippleRgB24(ConstBytePicture source, BytePicture dest, int32_t size, int32_t style, int32_t shape,
                  uint32_t seed) {
    if (!Usable(source, 3, dest, 3)) return;
    const int32_t width = source.width, height = source.height;
    if (style < 0 || style > 2) style = 0;
    if (shape < 0 || shape > 2) shape = 0;
    const float radius = 0.8f + 0.05f * float(std::clamp(size, 0, 100));
    const uint8_t paper = style == 2 ? 0 : 255;
    for (int32_t y = 0; y < height; ++y) std::memset(dest.row(y), paper, std::size_t(dest.rowValues()));
    const int32_t cell = std::max(2, int32_t(std::ceil(2.f * radius)));
    const float dotArea = shape == 1 ? 4.f * radius * radius : float(kPi) * radius * radius;
    RandomGenerator random(seed);
    for (int32_t cy = 0; cy < height; cy += cell) {
        const int32_t ch = std::min(cell, height - cy);
        for (int32_t cx = 0; cx < width; cx += cell) {
            const int32_t cw = std::min(cell, width - cx);
            int32_t total = 0;
            for (int32_t y = cy; y < cy + ch; ++y) {
                const uint8_t* p = source.row(y) + std::size_t(cx) * 3;
                for (int32_t x = 0; x < cw; ++x, p += 3) total += GreyOf(p[0], p[1], p[2]);
            }
            const float light = float(total) / (255.f * float(cw * ch));
            const float ink = style == 2 ? light : 1.f - light;
            // As many dots as cover the square's share of ink, the fraction decided at random.
            const float wanted = ink * float(cw * ch) / dotArea;
            int32_t dots = int32_t(wanted + float(random.unit()));
            for (; dots > 0; --dots) {
                const float dx = float(cx) + float(random.unit()) * float(cw);
                const float dy = float(cy) + float(random.unit()) * float(ch);
                float r = radius;
                if (shape == 2) r *= 0.5f + float(random.unit());
                const int32_t sx = std::min(int32_t(dx), width - 1), sy = std::min(int32_t(dy), height - 1);
                uint8_t colour[3] = {0, 0, 0};
                if (style == 1) std::memcpy(colour, source.row(sy) + std::size_t(sx) * 3, 3);
                if (style == 2) colour[0] = colour[1] = colour[2] = 255;
                const int32_t x0 = std::max(0, int32_t(std::floor(dx - r))), x1 = std::min(width - 1, int32_t(dx + r));
                const int32_t y0 = std::max(0, int32_t(std::floor(dy - r))), y1 = std::min(height - 1, int32_t(dy + r));
                for (int32_t y = y0; y <= y1; ++y) {
                    uint8_t* row = dest.row(y);
                    const float oy = float(y) + 0.5f - dy;
                    for (int32_t x = x0; x <= x1; ++x) {
                        const float ox = float(x) + 0.5f - dx;
                        const bool inside =
                            shape == 1 ? std::fabs(ox) <= r && std::fabs(oy) <= r : ox * ox + oy * oy <= r * r;
                        if (inside) std::memcpy(row + std::size_t(x) * 3, colour, 3);
                    }
                }
            }
        }
    }
}

}  // namespace calv
