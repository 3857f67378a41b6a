// The pixel rules of filter scripts, shared by the scripts' plain functions and by the
// compiled ones that call them through pointers: a colour component is a byte / 255, a
// written fraction becomes trunc(v x 255) held to 0..255, a mask value is a 16-bit value
// / 65535. Every signature is a plain C one, so a compiled script can call it directly.
#pragma once
#include <cstdint>

namespace calv::luapix {

// byte / 255 for every byte, computed once by division.
const double* ByteFractions();

// trunc(v x 65535) held to 0..65535 (NaN gives 0).
uint16_t MaskValueOf(double v);

// The colour-space readings of an RGBA32 pixel into out[0..2] (CMYK: out[0..3]).
void HsvOf(const uint8_t* pixel, double* out);
void HslOf(const uint8_t* pixel, double* out);
void LabOf(const uint8_t* pixel, double* out);
void CmykOf(const uint8_t* pixel, double* out);

// The writes: red, green and blue of the pixel from the colour-space values. Hue is held
// to 0..359 and the other HSV and HSL values to 0..1; L*a*b* and CMYK values that are
// not finite count as 0, and the others are held within +-1e6.
void SetHsv(uint8_t* pixel, double h, double s, double v);
void SetHsl(uint8_t* pixel, double h, double s, double l);
void SetLab(uint8_t* pixel, double l, double a, double b);
void SetCmyk(uint8_t* pixel, double c, double m, double y, double k);

// A Lua number as a 32-bit integer for the bit functions: truncated toward zero, then
// wrapped to 32 bits; NaN and numbers beyond 2^63 give 0.
int32_t BitWord(double v);

}  // namespace calv::luapix
