#include "script/lua_pixels.h"

#include <array>
#include <cmath>

#include "imaging/colour_space.h"

namespace calv::luapix {
namespace {

double held(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }  // NaN gives lo
// Far beyond any colour, yet small enough that the conversions' arithmetic stays finite.
double finite(double v) { return std::isfinite(v) ? held(v, -1e6, 1e6) : 0.0; }

void writeRGB(uint8_t* pixel, RGB8 c) {
    pixel[0] = c.r;
    pixel[1] = c.g;
    pixel[2] = c.b;
}

}  // namespace

const double* byteFractions() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) t[size_t(i)] = i / 255.0;
        return t;
    }();
    return table.data();
}

uint16_t maskValueOf(double v) {
    const double c = v * 65535;
    return uint16_t(c > 0 ? (c < 65535 ? int32_t(c) : 65535) : 0);
}

void hsvOf(const uint8_t* p, double* out) {
    const HSV c = RGBToHSV(p[0], p[1], p[2]);
    out[0] = c.h, out[1] = c.s, out[2] = c.v;
}
void hslOf(const uint8_t* p, double* out) {
    const HSL c = RGBToHSL(p[0], p[1], p[2]);
    out[0] = c.h, out[1] = c.s, out[2] = c.l;
}
void labOf(const uint8_t* p, double* out) {
    const XYZ xyz = RGBToXYZ(p[0], p[1], p[2]);
    const Lab c = XYZToLab(xyz.x, xyz.y, xyz.z);
    out[0] = c.l, out[1] = c.a, out[2] = c.b;
}
void cmykOf(const uint8_t* p, double* out) {
    const double* f = byteFractions();
    const CMYK c = CMYToCMYK(1 - f[p[0]], 1 - f[p[1]], 1 - f[p[2]]);
    out[0] = c.c, out[1] = c.m, out[2] = c.y, out[3] = c.k;
}

void setHsv(uint8_t* pixel, double h, double s, double v) {
    writeRGB(pixel, HSVToRGB(held(h, 0, 359), held(s, 0, 1), held(v, 0, 1)));
}
void setHsl(uint8_t* pixel, double h, double s, double l) {
    writeRGB(pixel, HSLToRGB(held(h, 0, 359), held(s, 0, 1), held(l, 0, 1)));
}
void setLab(uint8_t* pixel, double l, double a, double b) {
    writeRGB(pixel, LabToRGB(finite(l), finite(a), finite(b)));
}
void setCmyk(uint8_t* pixel, double c, double m, double y, double k) {
    writeRGB(pixel, CMYKToRGB(finite(c), finite(m), finite(y), finite(k)));
}

int32_t bitWord(double v) {
    if (!(std::abs(v) < 9223372036854775808.0)) return 0;
    return int32_t(uint32_t(uint64_t(int64_t(v))));
}

}  // namespace calv::luapix
