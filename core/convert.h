// Conversions between host buffers (no engine state). Strides are in bytes.
#pragma once
#include <cstdint>

#include "core/picture_view.h"
#include "core/pixel.h"

namespace calv {

// Packed colour words of the pick exports: R, G, B, A from the top byte down, and
// A, R, G, B; each byte is the channel's high byte.
constexpr uint32_t PackRgba(RGBA64 p) {
    return uint32_t(Narrow16(p.r)) << 24 | uint32_t(Narrow16(p.g)) << 16 | uint32_t(Narrow16(p.b)) << 8 | Narrow16(p.a);
}
constexpr uint32_t PackArgb(RGBA64 p) {
    return uint32_t(Narrow16(p.a)) << 24 | uint32_t(Narrow16(p.r)) << 16 | uint32_t(Narrow16(p.g)) << 8 | Narrow16(p.b);
}

// RGBA64 pixels (a view of four 16-bit channels) to RGBA32 or RGB24 host rows (a view of
// four or three bytes) of the same sides. The destination may lie over the source (the
// rows then go in order). Views of other sides or channel counts are left alone.
using RGBA64Picture = ChannelView<const uint16_t>;
void RGBA64ToRGBA32(RGBA64Picture src, BytePicture dst);
void RGBA64ToRGB24(RGBA64Picture src, BytePicture dst);

// Packed buffers of count pixels.
void RGB24IntoRGBA32(const uint8_t* src, uint8_t* dst, int64_t count);       // alpha bytes kept
void RGBA32ToRGB24(const uint8_t* src, uint8_t* dst, int64_t count);         // alpha dropped
void RGBA32AlphaToGrey24(const uint8_t* src, uint8_t* dst, int64_t count);   // R = G = B = A
void RGB24GreyIntoAlpha32(const uint8_t* src, uint8_t* dst, int64_t count);  // A = (R + G + B) / 3

}  // namespace calv
