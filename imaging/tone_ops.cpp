#include "imaging/tone_ops.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

// A picture with pixels of `channels` bytes to work on.
template <class Ch>
bool UsablePicture(const ChannelView<Ch>& picture, int32_t channels) {
    return !picture.empty() && picture.channels == channels;
}
template <class Ch>
std::size_t PixelCount(const ChannelView<Ch>& picture) {
    return std::size_t(picture.width) * std::size_t(picture.height);
}

// Runs fn(first, pixels) over the picture a run of pixels at a time: the whole picture in
// one run when its rows are packed, else one row a run. One call site, so that the
// compiler inlines fn and the per-pixel loop is the caller's own.
template <class Ch, class Fn>
void ForRuns(const ChannelView<Ch>& picture, Fn&& fn) {
    const bool packed = picture.isPacked();
    const int32_t runs = packed ? 1 : picture.height;
    const std::size_t pixels = packed ? PixelCount(picture) : std::size_t(picture.width);
    for (int32_t r = 0; r < runs; ++r) fn(picture.row(r), pixels);
}

constexpr uint8_t ClampByte(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
uint8_t RoundByte(double v) { return v > 0 ? (v < 255 ? uint8_t(v + 0.5) : 255) : 0; }
// NaN and values outside [lo, hi] held to the range (NaN to lo).
double HeldTo(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

ToneTable IdentityTable() {
    ToneTable t;
    for (int32_t i = 0; i < 256; ++i) t[i] = uint8_t(i);
    return t;
}

// The same table for R, G and B; alpha kept.
void ApplyToRgb(BytePicture rgba, const ToneTable& table) {
    const ToneTable* tables[4] = {&table, &table, &table, nullptr};
    ApplyLuTs(rgba, tables);
}

using Histogram = std::array<uint32_t, 256>;

Histogram LumaHistogram(BytePicture rgba) {
    Histogram h{};
    ForRuns(rgba, [&](const uint8_t* first, std::size_t n) {
        for (const uint8_t *p = first, *end = first + n * 4; p != end; p += 4) ++h[LumaOf(p[0], p[1], p[2])];
    });
    return h;
}
Histogram ChannelHistogram(BytePicture rgba, int32_t channel) {
    Histogram h{};
    ForRuns(rgba, [&](const uint8_t* first, std::size_t n) {
        for (const uint8_t *p = first + channel, *end = first + n * 4 + channel; p != end; p += 4) ++h[*p];
    });
    return h;
}

// Levels lo..hi spread over the same band by their cumulative count; others kept.
ToneTable EqualizingTable(const Histogram& h, int32_t lo, int32_t hi) {
    ToneTable t = IdentityTable();
    lo = std::clamp(lo, 0, 255), hi = std::clamp(hi, 0, 255);
    if (lo > hi) std::swap(lo, hi);
    uint64_t total = 0, first = 0;
    for (int32_t v = lo; v <= hi; ++v) {
        total += h[v];
        if (first == 0) first = total;  // the count of the first level that has pixels
    }
    if (total <= first) return t;  // one level or none: nothing to spread
    uint64_t cumulative = 0;
    for (int32_t v = lo; v <= hi; ++v) {
        cumulative += h[v];
        if (cumulative < first) continue;  // below the first populated level: no pixel uses it
        const double spread = double(cumulative - first) / double(total - first);
        t[v] = uint8_t(lo + int32_t(spread * (hi - lo) + 0.5));
    }
    return t;
}

// The darkest darkPercent and lightest lightPercent of n pixels clipped, the levels between
// spread over 0..255. Also gives the band kept, low..high.
ToneTable StretchingTable(const Histogram& h, std::size_t n, double darkPercent, double lightPercent, int32_t& low,
                          int32_t& high) {
    const double dark = double(n) * HeldTo(darkPercent, 0, 100) * 0.01;
    const double light = double(n) * HeldTo(lightPercent, 0, 100) * 0.01;
    uint64_t below = 0;
    for (low = 0; low < 255; ++low) {
        below += h[low];
        if (double(below) > dark) break;
    }
    uint64_t above = 0;
    for (high = 255; high > 0; --high) {
        above += h[high];
        if (double(above) > light) break;
    }
    ToneTable t = IdentityTable();
    if (low >= high) return t;
    for (int32_t v = 0; v < 256; ++v)
        t[v] = v <= low ? 0 : v >= high ? 255 : RoundByte(double(v - low) * 255.0 / double(high - low));
    return t;
}

// Runs `convert` on each pixel's R, G, B. Results are remembered in a small table by
// colour, so that a colour met again (flat areas, repeated shades) costs a look-up rather
// than a conversion there and back.
template <class Convert>
void PerColour(BytePicture rgba, Convert&& convert) {
    struct Entry {
        uint32_t key = 0;  // colour | 1 << 24 when filled
        RGB8 out;
    };
    constexpr uint32_t kBits = 12;
    Entry seen[1u << kBits];
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const uint32_t colour = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            Entry& e = seen[(colour * 0x9E3779B1u) >> (32 - kBits)];
            if (e.key != (colour | 1u << 24)) e = {colour | 1u << 24, convert(p[0], p[1], p[2])};
            p[0] = e.out.r, p[1] = e.out.g, p[2] = e.out.b;
        }
    });
}

// A shift in degrees of more than one turn counted modulo 360.
int32_t WithinOneTurn(int32_t shift) { return shift > 360 || shift < -360 ? shift % 360 : shift; }

double WrappedHue(double h, int32_t shift) {
    h += shift;
    if (h > 360) h -= 360;
    if (h < 0) h += 360;
    return h;
}

}  // namespace

void ApplyLuTs(BytePicture pixels, const ToneTable* const tables[4]) {
    if (!UsablePicture(pixels, 4) || !tables) return;
    if (!tables[0] && !tables[1] && !tables[2] && !tables[3]) return;
    OpenCvSingleThreaded();
    uint8_t combined[256 * 4];
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 4; ++c) combined[i * 4 + c] = tables[c] ? (*tables[c])[i] : uint8_t(i);
    cv::Mat picture = ViewOf(pixels);
    cv::LUT(picture, cv::Mat(1, 256, CV_8UC4, combined), picture);
}

void BrightnessContrast(BytePicture rgba, double brightness, double contrast) {
    if (!UsablePicture(rgba, 4)) return;
    const double b = HeldTo(brightness, -1, 1) * 255.0;
    const double k = std::tan((HeldTo(contrast, -1, 1) + 1) * 0.7853981633974483);
    ToneTable t;
    for (int32_t v = 0; v < 256; ++v) t[v] = RoundByte((v - 127.5) * k + 127.5 + b);
    ApplyToRgb(rgba, t);
}

void AdjustGamma(BytePicture rgba, double gamma) {
    if (!UsablePicture(rgba, 4)) return;
    const double exponent = 1.0 / HeldTo(gamma, 0.01, 100);
    ToneTable t;
    for (int32_t v = 0; v < 256; ++v) t[v] = RoundByte(255.0 * std::pow(v / 255.0, exponent));
    ApplyToRgb(rgba, t);
}

void EqualizeBrightness(BytePicture rgba, int32_t lo, int32_t hi) {
    if (!UsablePicture(rgba, 4)) return;
    ApplyToRgb(rgba, EqualizingTable(LumaHistogram(rgba), lo, hi));
}

void EqualizeChannels(BytePicture rgba, int32_t lo, int32_t hi) {
    if (!UsablePicture(rgba, 4)) return;
    ToneTable t[3];
    for (int32_t c = 0; c < 3; ++c) t[c] = EqualizingTable(ChannelHistogram(rgba, c), lo, hi);
    const ToneTable* tables[4] = {&t[0], &t[1], &t[2], nullptr};
    ApplyLuTs(rgba, tables);
}

void StretchBrightness(BytePicture rgba, double darkPercent, double lightPercent) {
    if (!UsablePicture(rgba, 4)) return;
    const std::size_t n = PixelCount(rgba);
    int32_t low, high;
    ApplyToRgb(rgba, StretchingTable(LumaHistogram(rgba), n, darkPercent, lightPercent, low, high));
}

void StretchChannels(BytePicture rgba, double darkPercent, double lightPercent) {
    if (!UsablePicture(rgba, 4)) return;
    const std::size_t n = PixelCount(rgba);
    ToneTable t[3];
    int32_t low, high;
    for (int32_t c = 0; c < 3; ++c)
        t[c] = StretchingTable(ChannelHistogram(rgba, c), n, darkPercent, lightPercent, low, high);
    const ToneTable* tables[4] = {&t[0], &t[1], &t[2], nullptr};
    ApplyLuTs(rgba, tables);
}

void StretchLightnessHsl(BytePicture rgba, double darkPercent, double lightPercent) {
    if (!UsablePicture(rgba, 4)) return;
    const std::size_t n = PixelCount(rgba);
    // Lightness levels: (max + min) / 2 of the bytes.
    Histogram h{};
    ForRuns(rgba, [&](const uint8_t* first, std::size_t count) {
        for (const uint8_t *p = first, *end = first + count * 4; p != end; p += 4)
            ++h[(std::max({p[0], p[1], p[2]}) + std::min({p[0], p[1], p[2]})) >> 1];
    });
    int32_t low, high;
    StretchingTable(h, n, darkPercent, lightPercent, low, high);
    if (low >= high || (low == 0 && high == 255)) return;  // nothing clipped, nothing to spread
    const double scale = 255.0 / double(high - low), offset = double(low) / 255.0;
    PerColour(rgba, [&](int32_t r, int32_t g, int32_t b) {
        const HSL c = RGBToHSL(r, g, b);
        return HSLToRGB(c.h, c.s, HeldTo((c.l - offset) * scale, 0, 1));
    });
}

void ColourBalance(BytePicture rgba, const int32_t shadows[3], const int32_t midtones[3],
                   const int32_t highlights[3], int32_t lightness) {
    if (!UsablePicture(rgba, 4) || !shadows || !midtones || !highlights) return;
    // Per channel: level + (shadow shift (1 - t)^2 + midtone shift 4t(1 - t) + highlight
    // shift t^2) x 1.28, t = level / 255: a full shift of 50 moves its own range by 64 levels.
    uint8_t table[3][256];
    for (int32_t c = 0; c < 3; ++c) {
        const double s = std::clamp(shadows[c], -50, 50), m = std::clamp(midtones[c], -50, 50),
                     hl = std::clamp(highlights[c], -50, 50);
        for (int32_t v = 0; v < 256; ++v) {
            const double t = v / 255.0;
            const double shift = (s * (1 - t) * (1 - t) + m * 4 * t * (1 - t) + hl * t * t) * 1.28;
            table[c][v] = RoundByte(v + shift);
        }
    }
    const int32_t l = std::clamp(lightness, -50, 50);
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const int32_t before = LumaOf(p[0], p[1], p[2]);
            const int32_t r = table[0][p[0]], g = table[1][p[1]], b = table[2][p[2]];
            const int32_t target = before + (l > 0 ? (255 - before) * l : before * l) / 100;
            const int32_t d = target - LumaOf(uint32_t(r), uint32_t(g), uint32_t(b));
            p[0] = ClampByte(r + d), p[1] = ClampByte(g + d), p[2] = ClampByte(b + d);
        }
    });
}

void AdjustHsl(BytePicture rgba, int32_t hueShift, int32_t saturationShift,
               int32_t lightnessShift) {
    if (!UsablePicture(rgba, 4)) return;
    const int32_t hs = WithinOneTurn(hueShift);
    const double ss = saturationShift * 0.01, ls = lightnessShift * 0.01;
    PerColour(rgba, [&](int32_t r, int32_t g, int32_t b) {
        const HSL c = RGBToHSL(r, g, b);
        return HSLToRGB(WrappedHue(c.h, hs), std::clamp(c.s + ss, 0.0, 1.0), std::clamp(c.l + ls, 0.0, 1.0));
    });
}

void AdjustHsv(BytePicture rgba, int32_t hueShift, int32_t saturationShift,
               int32_t valueShift) {
    if (!UsablePicture(rgba, 4)) return;
    const int32_t hs = WithinOneTurn(hueShift);
    const double ss = saturationShift * 0.01, vs = valueShift * 0.01;
    PerColour(rgba, [&](int32_t r, int32_t g, int32_t b) {
        const HSV c = RGBToHSV(r, g, b);
        const double v = std::clamp(c.v + vs, 0.0, 1.0);
        if (c.h < 0) return HSVToRGB(0, 0, v);  // grey stays grey
        return HSVToRGB(WrappedHue(c.h, hs), std::clamp(c.s + ss, 0.0, 1.0), v);
    });
}

void Duotone(BytePicture rgba, RGB8 colour) {
    if (!UsablePicture(rgba, 4)) return;
    const int32_t at = LumaOf(colour.r, colour.g, colour.b);
    const int32_t c[3] = {colour.r, colour.g, colour.b};
    uint8_t ramp[256][3];
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t k = 0; k < 3; ++k)
            ramp[y][k] = y <= at ? uint8_t(at ? (c[k] * y + at / 2) / at : 0)
                                 : uint8_t(c[k] + ((255 - c[k]) * (y - at) + (255 - at) / 2) / (255 - at));
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const uint8_t* out = ramp[LumaOf(p[0], p[1], p[2])];
            p[0] = out[0], p[1] = out[1], p[2] = out[2];
        }
    });
}

void ScaleSaturation(BytePicture rgba, double factor) {
    if (!UsablePicture(rgba, 4)) return;
    const int32_t f = int32_t(std::lround(HeldTo(factor, -64, 64) * 256));  // 8 fraction bits
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const int32_t y = LumaOf(p[0], p[1], p[2]);
            for (int32_t k = 0; k < 3; ++k) p[k] = ClampByte(y + (((p[k] - y) * f + 128) >> 8));
        }
    });
}

void RotateHue(BytePicture rgba, int32_t degrees) {
    if (!UsablePicture(rgba, 4) || degrees % 360 == 0) return;
    // RGB to YIQ, I and Q turned by the angle, back to RGB: one matrix, 14 fraction bits. The
    // IQ plane runs red, blue, green counterclockwise, so the turn is clockwise to go the way
    // hue angles go (red, green, blue).
    const cv::Matx33d toYIQ(0.299, 0.587, 0.114, 0.595716, -0.274453, -0.321263, 0.211456, -0.522591, 0.311135);
    const double a = -(degrees % 360) * 0.017453292519943295;
    const cv::Matx33d turn(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
    const cv::Matx33d m = toYIQ.inv() * turn * toYIQ;
    int32_t k[3][3];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) k[i][j] = int32_t(std::lround(m(i, j) * 16384));
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const int32_t r = p[0], g = p[1], b = p[2];
            for (int32_t i = 0; i < 3; ++i) p[i] = ClampByte((k[i][0] * r + k[i][1] * g + k[i][2] * b + 8192) >> 14);
        }
    });
}

void ThresholdBand(BytePicture rgba, int32_t lo, int32_t hi) {
    if (!UsablePicture(rgba, 4)) return;
    if (lo > hi) std::swap(lo, hi);
    ForRuns(rgba, [&](uint8_t* first, std::size_t n) {
        for (uint8_t *p = first, *end = first + n * 4; p != end; p += 4) {
            const int32_t y = LumaOf(p[0], p[1], p[2]);
            const uint8_t v = y >= lo && y <= hi ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    });
}

void PosterizeRgB24(BytePicture rgb, int32_t levels) {
    if (!UsablePicture(rgb, 3)) return;
    levels = std::clamp(levels, 2, 256);
    ToneTable t;
    for (int32_t v = 0; v < 256; ++v) t[v] = uint8_t((v * levels / 256 * 255 * 2 + (levels - 1)) / (2 * (levels - 1)));
    OpenCvSingleThreaded();
    cv::Mat picture = ViewOf(rgb);
    cv::LUT(picture, cv::Mat(1, 256, CV_8U, t.data()), picture);
}

bool WatercolourTintRgB24(ConstBytePicture src, BytePicture dst, double amount, int32_t mode) {
    if (!UsablePicture(src, 3) || !UsablePicture(dst, 3) || dst.width != src.width || dst.height != src.height)
        return false;
    OpenCvSingleThreaded();
    const double a = HeldTo(amount, 0, 1);
    const std::size_t n = std::size_t(src.rowValues());
    // The wash: each colour thinned towards white, the paper showing through.
    const double thin = 0.6 * a;
    uint8_t wash[256];
    for (int32_t v = 0; v < 256; ++v) wash[v] = RoundByte(v + (255 - v) * thin);
    try {
        cv::Mat out = ViewOf(dst);
        if (mode & 2) {
            // Pigment pools where the picture changes: each channel of the wash darker by how
            // far the source is from its surroundings (three times the difference, at most
            // 3/4). The surroundings are blurred into dst first, which the wash then replaces.
            cv::blur(ViewOf(src), out, cv::Size(5, 5));
            for (int32_t y = 0; y < src.height; ++y) {
                const uint8_t* s = src.row(y);
                uint8_t* d = dst.row(y);
                for (std::size_t i = 0; i < n; ++i) {
                    const int32_t change = std::abs(int32_t(s[i]) - int32_t(d[i]));
                    d[i] = uint8_t((wash[s[i]] * (256 - std::min(3 * change, 192))) >> 8);
                }
            }
        } else {
            for (int32_t y = 0; y < src.height; ++y) {
                const uint8_t* s = src.row(y);
                uint8_t* d = dst.row(y);
                for (std::size_t i = 0; i < n; ++i) d[i] = wash[s[i]];
            }
        }
        if (mode & 1) {
            // The wash bleeds: two box passes (a soft, tent-shaped spread) of 3 to 7 pixels.
            const int32_t side = 3 + 2 * int32_t(std::lround(2 * a));
            cv::blur(out, out, cv::Size(side, side));
            cv::blur(out, out, cv::Size(side, side));
        }
    } catch (const cv::Exception&) {
        return false;  // no room for the blur's temporaries
    }
    return true;
}

void ToGreyPlane(ConstBytePicture pixels, BytePicture plane) {
    if (pixels.empty() || (pixels.channels != 3 && pixels.channels != 4)) return;
    if (!UsablePicture(plane, 1) || plane.width != pixels.width || plane.height != pixels.height) return;
    const int32_t channels = pixels.channels;
    for (int32_t y = 0; y < pixels.height; ++y) {
        const uint8_t* p = pixels.row(y);
        uint8_t* out = plane.row(y);
        for (int32_t x = 0; x < pixels.width; ++x, p += channels) out[x] = LumaOf(p[0], p[1], p[2]);
    }
}

void Deinterlace(BytePicture rgba, bool keepEvenRows) {
    if (!UsablePicture(rgba, 4)) return;
    const std::size_t row = std::size_t(rgba.width) * 4;
    for (int32_t y = keepEvenRows ? 1 : 0; y < rgba.height; y += 2) {
        uint8_t* out = rgba.row(y);
        const uint8_t* above = y > 0 ? rgba.row(y - 1) : nullptr;
        const uint8_t* below = y + 1 < rgba.height ? rgba.row(y + 1) : nullptr;
        if (above && below)
            for (std::size_t i = 0; i < row; ++i) out[i] = uint8_t((above[i] + below[i] + 1) >> 1);
        else if (above || below)
            std::memcpy(out, above ? above : below, row);
    }
}

ToneTable LevelsInputTable(uint8_t lo, uint8_t hi) {
    ToneTable t{};
    const uint8_t mid = uint8_t(lo + (hi - lo) / 2);
    int32_t i = lo;
    double v = 0.0;
    for (; i < mid; ++i) {
        t[i] = uint8_t(v);
        v = std::min(v + 127.0 / (mid - lo), 255.0);
    }
    for (; i < hi; ++i) {
        t[i] = uint8_t(v);
        v = std::min(v + 127.0 / (hi - mid), 255.0);
    }
    for (; i < 256; ++i) t[i] = 255;
    return t;
}

ToneTable LevelsOutputTable(uint8_t outLo, uint8_t outHi) {
    ToneTable t;
    const double step = uint8_t(outHi - outLo) / 255.0;
    double v = outLo;
    for (int32_t j = 0; j < 256; ++j) {
        t[j] = uint8_t(v);
        v = std::min(v + step, 255.0);
    }
    return t;
}

}  // namespace calv
