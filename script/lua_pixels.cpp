/*
 * Carries out the filter scripts' pixel rules: the readers turn a pixel's first three bytes into
 * HSV, HSL, L*a*b* or CMYK values through the colour-space conversions. The writers hold incoming
 * values in range before converting back and storing red, green and blue. The byte-fraction table
 * is built once and shared.
 */
#include "script/lua_pixels.h"

#include <array>
#include <cmath>

#include "imaging/colour_space.h"

namespace calv::luapix {
namespace {

double Held(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }  // NaN gives lo
// Far beyond any colour, yet small enough that the conversions' arithmetic stays finite.
double Finite(double v) { return std::isfinite(v) ? Held(v, -1e6, 1e6) : 0.0; }

// Only bytes 0..2 are written, so the pixel's fourth byte keeps its value.
void WriteRgb(uint8_t* pixel, RGB8 c) {
    pixel[0] = c.r;
    pixel[1] = c.g;
    pixel[2] = c.b;
}

}  // namespace

const double* ByteFractions() {
    // A function-local static, so the lambda runs once, on the first call; entry 128 holds 128 /
    // 255, about 0.502.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[size_t(i)] = i / 255.0;
        return t;
    }();
    return table.data();
}

uint16_t MaskValueOf(double v) {
    const double c = v * 65535;
    // Example: 0.5 gives 32767.5, truncated to 32767; 1.0 reaches 65535 and is held there; NaN and
    // negatives fail c > 0 and give 0.
    return uint16_t(c > 0 ? (c < 65535 ? int32_t(c) : 65535) : 0);
}

void HsvOf(const uint8_t* p, double* out) {
    const HSV c = RGBToHSV(p[0], p[1], p[2]);
    out[0] = c.h, out[1] = c.s, out[2] = c.v;
}
void HslOf(const uint8_t* p, double* out) {
    const HSL c = RGBToHSL(p[0], p[1], p[2]);
    out[0] = c.h, out[1] = c.s, out[2] = c.l;
}
void LabOf(const uint8_t* p, double* out) {
    const XYZ xyz = RGBToXYZ(p[0], p[1], p[2]);
    const Lab c = XYZToLab(xyz.x, xyz.y, xyz.z);
    out[0] = c.l, out[1] = c.a, out[2] = c.b;
}
void CmykOf(const uint8_t* p, double* out) {
    const double* f = ByteFractions();
    const CMYK c = CMYToCMYK(1 - f[p[0]], 1 - f[p[1]], 1 - f[p[2]]);
    out[0] = c.c, out[1] = c.m, out[2] = c.y, out[3] = c.k;
}

void SetHsv(uint8_t* pixel, double h, double s, double v) {
    WriteRgb(pixel, HSVToRGB(Held(h, 0, 359), Held(s, 0, 1), Held(v, 0, 1)));
}
void SetHsl(uint8_t* pixel, double h, double s, double l) {
    WriteRgb(pixel, HSLToRGB(Held(h, 0, 359), Held(s, 0, 1), Held(l, 0, 1)));
}
void SetLab(uint8_t* pixel, double l, double a, double b) {
    WriteRgb(pixel, LabToRGB(Finite(l), Finite(a), Finite(b)));
}
void SetCmyk(uint8_t* pixel, double c, double m, double y, double k) {
    WriteRgb(pixel, CMYKToRGB(Finite(c), Finite(m), Finite(y), Finite(k)));
}

int32_t BitWord(double v) {
    // NaN fails this comparison, and magnitudes from 2^63 up lie outside what the int64_t
    // conversion can hold.
    if (!(std::abs(v) < 9223372036854775808.0)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(v))));
}

}  // namespace calv::luapix
