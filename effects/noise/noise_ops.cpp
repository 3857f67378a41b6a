#include "effects/noise/noise_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "core/picture_view.h"
#include "core/random.h"

namespace calv {
namespace {

constexpr int kDraws = 32768;  // the generator's draws are 0..32767

inline uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

bool ValidPicture(ConstBytePicture p, int32_t channels) { return !p.empty() && p.channels == channels; }

// The quantile of the standard normal distribution (inverse of its cumulative function):
// rational approximations for the central part and the tails, accurate to about 1e-9.
double NormalQuantile(double p) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                                   1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                                   6.680131188771972e+01, -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                                   -2.549671010115819e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                                   3.754408661907416e+00};
    constexpr double low = 0.02425;
    if (p < low) {
        const double q = std::sqrt(-2 * std::log(p));
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    if (p > 1 - low) return -NormalQuantile(1 - p);
    const double q = p - 0.5, r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

// The offset of quantile p (0 < p < 1) of the kind, at mean 0 and standard deviation 1.
double UnitQuantile(NoiseKind kind, double p) {
    switch (kind) {
    case NoiseKind::Gaussian: return NormalQuantile(p);
    case NoiseKind::Uniform: return (2 * p - 1) * std::sqrt(3.0);
    case NoiseKind::NegativeExponential: return -std::log(1 - p) - 1;  // exponential: mean 1, deviation 1
    case NoiseKind::Rayleigh: {
        // Rayleigh of scale 1: mean sqrt(pi / 2), deviation sqrt((4 - pi) / 2).
        const double v = std::sqrt(-2 * std::log(1 - p)) - std::sqrt(std::numbers::pi / 2);
        return v / std::sqrt((4 - std::numbers::pi) / 2);
    }
    }
    return 0;
}

// Offsets in levels by draw: draw k takes the quantile at (k + 0.5) / 32768, so a uniform
// draw gives the kind's distribution. Offsets beyond a full swing saturate alike.
std::vector<int16_t> OffsetTable(NoiseKind kind, double spread) {
    std::vector<int16_t> table(kDraws);
    for (int k = 0; k < kDraws; ++k) {
        const double v = std::round(spread * UnitQuantile(kind, (k + 0.5) / kDraws));
        table[std::size_t(k)] = int16_t(std::clamp(v, -256.0, 256.0));
    }
    return table;
}

// Eases a lattice fraction so that the noise's slope is continuous across cells.
inline float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The Catmull-Rom weights of the four lattice points around fraction t (0..1) between the
// middle two.
void CubicWeights(float t, float w[4]) {
    const float t2 = t * t, t3 = t2 * t;
    w[0] = 0.5f * (-t3 + 2 * t2 - t);
    w[1] = 0.5f * (3 * t3 - 5 * t2 + 2);
    w[2] = 0.5f * (-3 * t3 + 4 * t2 + t);
    w[3] = 0.5f * (t3 - t2);
}

// Where each column falls in a lattice of `spacing` pixels a cell: its cell and its eased
// and plain fractions.
struct LatticeColumns {
    std::vector<int32_t> cell;
    std::vector<float> frac, eased;
};

LatticeColumns MakeLatticeColumns(int32_t width, double spacing) {
    LatticeColumns c;
    c.cell.resize(std::size_t(width));
    c.frac.resize(std::size_t(width));
    c.eased.resize(std::size_t(width));
    for (int32_t x = 0; x < width; ++x) {
        const double g = x / spacing;
        const double i = std::floor(g);
        c.cell[std::size_t(x)] = int32_t(i);
        c.frac[std::size_t(x)] = float(g - i);
        c.eased[std::size_t(x)] = Fade(float(g - i));
    }
    return c;
}

}  // namespace

void AddNoiseRgbA32(BytePicture pixels, NoiseKind kind, double spread, bool monochrome, uint32_t seed) {
    if (!ValidPicture(pixels, 4) || !(spread > 0)) return;
    const std::vector<int16_t> table = OffsetTable(kind, std::min(spread, 1000.0));
    const int16_t* offset = table.data();
    RandomGenerator random(seed);
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* p = pixels.row(y);
        if (monochrome) {
            for (int32_t x = 0; x < pixels.width; ++x, p += 4) {
                const int32_t o = offset[random.draw()];
                p[0] = ClampByte(p[0] + o);
                p[1] = ClampByte(p[1] + o);
                p[2] = ClampByte(p[2] + o);
            }
        } else {
            for (int32_t x = 0; x < pixels.width; ++x, p += 4) {
                p[0] = ClampByte(p[0] + offset[random.draw()]);
                p[1] = ClampByte(p[1] + offset[random.draw()]);
                p[2] = ClampByte(p[2] + offset[random.draw()]);
            }
        }
    }
}

void ColourSpecklesRgB24(BytePicture pixels, const uint8_t colour[3], int32_t densityPercent, SpeckleMode mode,
                         uint32_t seed) {
    if (!ValidPicture(pixels, 3) || !colour || densityPercent <= 0) return;
    // A pixel is a speckle when its draw is below the density's share of the draws.
    const int32_t below = int32_t(std::min<int64_t>(densityPercent, 100) * kDraws / 100);
    RandomGenerator random(seed);
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* p = pixels.row(y);
        for (int32_t x = 0; x < pixels.width; ++x, p += 3) {
            if (random.draw() >= below) continue;
            switch (mode) {
            case SpeckleMode::Solid: p[0] = colour[0], p[1] = colour[1], p[2] = colour[2]; break;
            case SpeckleMode::Blend: {
                const int32_t t = random.draw(), keep = 32768 - t;  // the colour's share, of 32768
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * keep + colour[c] * t + 16384) >> 15);
                break;
            }
            case SpeckleMode::Shaded: {
                const int32_t b = random.draw();
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((colour[c] * b + 16384) >> 15);
                break;
            }
            }
        }
    }
}

void ValueNoisePlane(BytePicture plane, int32_t octaves, double frequency, double persistence, uint32_t seed) {
    if (!ValidPicture(plane, 1)) return;
    const int32_t width = plane.width, height = plane.height;
    octaves = std::clamp(octaves, 1, 8);
    frequency = std::isfinite(frequency) ? std::clamp(frequency, 0.0, 1000.0) : 0.0;
    persistence = std::isfinite(persistence) ? std::clamp(persistence, 0.0, 1.0) : 0.5;
    const int32_t longer = std::max(width, height);

    // Each octave's values pass through its lattice points on a Catmull-Rom cubic: smooth,
    // without the flat spots easing leaves at the points. The lattice has one point more
    // before and two more after the picture on each axis, for the cubic's four points.
    struct Octave {
        double spacing;
        float weight;
        int32_t columns;              // lattice points a row
        std::vector<uint8_t> values;  // 0..255 at each lattice point
        std::vector<int32_t> cell;    // by column: the first of its four lattice points
        std::vector<float> tap;       // by column: the four weights of those points
    };
    std::vector<Octave> layers;
    RandomGenerator random(seed);
    double cells = frequency + 1, weight = 1, weights = 0;
    for (int32_t o = 0; o < octaves; ++o, cells *= 2, weight *= persistence) {
        // Cells under two pixels add nothing but grain the coarser octaves already have.
        if (cells * 2 > longer && o > 0) break;
        Octave oct;
        oct.spacing = longer / std::min(cells, double(longer));
        oct.weight = float(weight);
        oct.columns = int32_t(width / oct.spacing) + 4;
        const int32_t rows = int32_t(height / oct.spacing) + 4;
        oct.values.resize(std::size_t(oct.columns) * std::size_t(rows));
        for (uint8_t& v : oct.values) v = uint8_t(random.draw() >> 7);
        oct.cell.resize(std::size_t(width));
        oct.tap.resize(std::size_t(width) * 4);
        for (int32_t x = 0; x < width; ++x) {
            const double g = x / oct.spacing, i = std::floor(g);
            oct.cell[std::size_t(x)] = int32_t(i);
            CubicWeights(float(g - i), &oct.tap[std::size_t(x) * 4]);
        }
        weights += weight;
        layers.push_back(std::move(oct));
    }
    const float scale = float(1 / weights);

    const std::size_t across = std::size_t(width);
    std::vector<float> sum(across), between(across + 4);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const Octave& oct : layers) {
            const double g = y / oct.spacing;
            const int32_t row = int32_t(g);
            float v[4];
            CubicWeights(float(g - row), v);
            // The lattice between this row's four lattice rows, then along the row.
            const std::size_t stride = std::size_t(oct.columns);
            const uint8_t* r0 = oct.values.data() + std::size_t(row) * stride;
            for (std::size_t i = 0; i < stride; ++i)
                between[i] =
                    v[0] * r0[i] + v[1] * r0[i + stride] + v[2] * r0[i + 2 * stride] + v[3] * r0[i + 3 * stride];
            const int32_t* cell = oct.cell.data();
            const float* t = oct.tap.data();
            const float* b = between.data();
            const float w = oct.weight;
            for (int32_t x = 0; x < width; ++x, t += 4) {
                const float* q = b + cell[x];
                sum[std::size_t(x)] += w * (t[0] * q[0] + t[1] * q[1] + t[2] * q[2] + t[3] * q[3]);
            }
        }
        uint8_t* out = plane.row(y);
        for (int32_t x = 0; x < width; ++x)
            out[x] = uint8_t(std::clamp(sum[std::size_t(x)] * scale + 0.5f, 0.0f, 255.0f));
    }
}

void GradientNoisePlane(BytePicture plane, double persistence, uint32_t seed) {
    if (!ValidPicture(plane, 1)) return;
    const int32_t width = plane.width, height = plane.height;
    persistence = std::isfinite(persistence) ? std::clamp(persistence, 0.0, 1.0) : 0.5;
    const int32_t longer = std::max(width, height);

    struct Octave {
        double spacing;
        float weight;
        int32_t columns;
        std::vector<uint8_t> direction;  // at each lattice point, one of 256 unit gradients
        LatticeColumns at;
    };
    static const std::array<std::array<float, 2>, 256> gradient = [] {
        std::array<std::array<float, 2>, 256> g{};
        for (int k = 0; k < 256; ++k) {
            const double angle = 2 * std::numbers::pi * k / 256;
            g[std::size_t(k)] = {float(std::cos(angle)), float(std::sin(angle))};
        }
        return g;
    }();
    std::vector<Octave> layers;
    RandomGenerator random(seed);
    double spacing = longer / 4.0, weight = 1, squares = 0;
    for (int o = 0; o < 12 && (o == 0 || spacing >= 2); ++o, spacing /= 2, weight *= persistence) {
        if (weight < 1.0 / 512) break;  // too faint to change a level
        Octave oct;
        oct.spacing = std::max(spacing, 1.0);
        oct.weight = float(weight);
        oct.columns = int32_t(width / oct.spacing) + 2;
        const int32_t rows = int32_t(height / oct.spacing) + 2;
        const std::size_t n = std::size_t(oct.columns) * std::size_t(rows);
        oct.direction.resize(n);
        for (uint8_t& d : oct.direction) d = uint8_t(random.draw() >> 7);
        oct.at = MakeLatticeColumns(width, oct.spacing);
        squares += weight * weight;
        layers.push_back(std::move(oct));
    }
    // Gradient noise keeps within about +-0.7; its usual swing is well inside that, so the
    // sum is stretched to show the texture and the rare peaks are clipped. Octaves are
    // independent: their sum swings as the root of their squared weights, and dividing by
    // that keeps the contrast alike at every persistence.
    const float scale = float(127.5 * 1.8 / std::sqrt(squares));

    // Along a row each lattice column's two corners, eased between the two lattice rows,
    // reduce to a slope and an offset in the column fraction: n = fx * slope + offset.
    const std::size_t across = std::size_t(width);
    std::vector<float> sum(across), slope(across + 2), offset(across + 2);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (const Octave& oct : layers) {
            const double g = y / oct.spacing;
            const int32_t row = int32_t(g);
            const float fy = float(g - row), v = Fade(fy);
            const std::size_t top = std::size_t(row) * std::size_t(oct.columns),
                              bottom = top + std::size_t(oct.columns);
            for (int32_t i = 0; i < oct.columns; ++i) {
                const float* g0 = gradient[oct.direction[top + std::size_t(i)]].data();
                const float* g1 = gradient[oct.direction[bottom + std::size_t(i)]].data();
                const float gx0 = g0[0], gy0 = g0[1], gx1 = g1[0], gy1 = g1[1];
                slope[std::size_t(i)] = gx0 + (gx1 - gx0) * v;
                const float d0 = gy0 * fy, d1 = gy1 * (fy - 1);
                offset[std::size_t(i)] = d0 + (d1 - d0) * v;
            }
            const int32_t* cell = oct.at.cell.data();
            const float* fx = oct.at.frac.data();
            const float* u = oct.at.eased.data();
            const float* s = slope.data();
            const float* o = offset.data();
            float* total = sum.data();
            // Column by lattice cell: within one the four corners' terms are fixed.
            for (int32_t x = 0; x < width;) {
                const int32_t i = cell[x];
                const float a = s[i] * oct.weight, b = o[i] * oct.weight;
                const float c = s[i + 1] * oct.weight, d = o[i + 1] * oct.weight;
                for (; x < width && cell[x] == i; ++x) {
                    const float l = fx[x] * a + b, r = (fx[x] - 1) * c + d;
                    total[x] += l + (r - l) * u[x];
                }
            }
        }
        uint8_t* out = plane.row(y);
        for (int32_t x = 0; x < width; ++x) {
            out[x] = uint8_t(std::clamp(127.5f + sum[std::size_t(x)] * scale + 0.5f, 0.0f, 255.0f));
        }
    }
}

void HalftoneRgB24(BytePicture pixels, int32_t cellSize, bool colour) {
    if (!ValidPicture(pixels, 3)) return;
    const int32_t width = pixels.width, height = pixels.height;
    const double cell = std::clamp(cellSize, 1, std::max(width, height));

    // The dot profile over a cell: (cos 2pi u + cos 2pi v) / 4 + 1/2, 1 at the dot's centre,
    // 0 between dots; a table of the cosine over one cell, indexed by the top 10 bits of a
    // 32-bit phase that wraps once a cell.
    static const std::array<float, 1024> cosine = [] {
        std::array<float, 1024> t{};
        for (int k = 0; k < 1024; ++k) t[std::size_t(k)] = float(std::cos(2 * std::numbers::pi * k / 1024));
        return t;
    }();
    // Darkness d (0..255) inks the part of a cell whose profile is above level[d]: the
    // levels are the profile's quantiles, so the inked share of a cell is d / 255. White
    // and full black are exact.
    static const std::array<float, 256> level = [] {
        std::vector<float> profile;
        constexpr int n = 128;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                profile.push_back(float(
                    (std::cos(2 * std::numbers::pi * (i + 0.5) / n) + std::cos(2 * std::numbers::pi * (j + 0.5) / n)) /
                        4 +
                    0.5));
        std::sort(profile.begin(), profile.end(), std::greater<float>());
        std::array<float, 256> t{};
        for (int d = 1; d < 255; ++d) t[std::size_t(d)] = profile[std::size_t(d) * profile.size() / 255];
        t[0] = 1e9f, t[255] = -1e9f;
        return t;
    }();
    // The ink fades in over about a pixel's change of the profile at the dot's edge.
    const float sharpness = float(cell / 1.5);

    auto phaseStep = [&](double cellsPerPixel) {
        return uint32_t(int64_t(std::llround(cellsPerPixel * 4294967296.0)));
    };

    // Screens rotated by an angle: u = (x cos a + y sin a) / cell, v = (-x sin a + y cos a) / cell.
    auto screen = [&](int channel, double degrees, bool fromBrightness) {
        const double a = degrees * std::numbers::pi / 180;
        const uint32_t uX = phaseStep(std::cos(a) / cell), uY = phaseStep(std::sin(a) / cell);
        const uint32_t vX = phaseStep(-std::sin(a) / cell), vY = phaseStep(std::cos(a) / cell);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* p = pixels.row(y);
            uint32_t u = uint32_t(y) * uY, v = uint32_t(y) * vY;
            for (int32_t x = 0; x < width; ++x, p += 3, u += uX, v += vX) {
                const int32_t tone = fromBrightness ? (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8 : p[channel];
                const float profile = (cosine[u >> 22] + cosine[v >> 22]) * 0.25f + 0.5f;
                const float ink = std::clamp((profile - level[std::size_t(255 - tone)]) * sharpness + 0.5f, 0.0f, 1.0f);
                const uint8_t out = uint8_t(255.5f - ink * 255);
                if (fromBrightness) {
                    p[0] = p[1] = p[2] = out;
                } else {
                    p[channel] = out;
                }
            }
        }
    };
    if (colour) {
        screen(0, 15, false);
        screen(1, 75, false);
        screen(2, 0, false);
    } else {
        screen(0, 45, true);
    }
}

void Mosaic(BytePicture pixels, int32_t cellSize) {
    if (pixels.empty() || pixels.channels > 4) return;
    const int32_t width = pixels.width, height = pixels.height, channels = pixels.channels;
    const int32_t cell = std::clamp(cellSize, 1, std::max(width, height));
    if (cell == 1) return;
    const int32_t cellsAcross = (width + cell - 1) / cell;
    std::vector<uint32_t> sums(std::size_t(cellsAcross) * std::size_t(channels));
    std::vector<uint8_t> average(sums.size());
    for (int32_t y0 = 0; y0 < height; y0 += cell) {
        const int32_t rows = std::min(cell, height - y0);
        std::fill(sums.begin(), sums.end(), 0u);
        for (int32_t y = y0; y < y0 + rows; ++y) {
            const uint8_t* p = pixels.row(y);
            for (int32_t i = 0; i < cellsAcross; ++i) {
                uint32_t* s = &sums[std::size_t(i) * std::size_t(channels)];
                const int32_t across = std::min(cell, width - i * cell);
                for (int32_t x = 0; x < across; ++x)
                    for (int32_t c = 0; c < channels; ++c) s[c] += *p++;
            }
        }
        // Each cell's rounded average, written over the cell.
        for (int32_t i = 0; i < cellsAcross; ++i) {
            const uint32_t n = uint32_t(std::min(cell, width - i * cell) * rows);
            for (int32_t c = 0; c < channels; ++c) {
                const std::size_t k = std::size_t(i) * std::size_t(channels) + std::size_t(c);
                average[k] = uint8_t((sums[k] + n / 2) / n);
            }
        }
        for (int32_t y = y0; y < y0 + rows; ++y) {
            uint8_t* p = pixels.row(y);
            for (int32_t i = 0; i < cellsAcross; ++i) {
                const uint8_t* a = &average[std::size_t(i) * std::size_t(channels)];
                const int32_t across = std::min(cell, width - i * cell);
                for (int32_t x = 0; x < across; ++x)
                    for (int32_t c = 0; c < channels; ++c) *p++ = a[c];
            }
        }
    }
}

}  // namespace calv
