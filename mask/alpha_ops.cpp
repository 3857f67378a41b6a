/*
 * Edits alpha and colour in place, pixel by pixel, on 16-bit layers (Plane<RGBA64>) and RGBA32
 * byte pictures: inverting, setting, scaling and blurring alpha, keying out a colour, and turning
 * a picture into a blob. Each public function passes a per-pixel lambda to one of three walkers.
 * One walks a layer's pixels in a single flat pass, one walks a packed canvas-sized byte buffer by
 * pixel count, and one walks a BytePicture view row by row. A null buffer, an empty layer or
 * picture, or a view without four channels is passed over untouched.
 */
#include "mask/alpha_ops.h"

#include <algorithm>
#include <new>

#include "imaging/plane_draw.h"

namespace calv {
namespace {

constexpr double kInvMax16 = 1.5259254737998596e-05;  // 1 / 65535

// Calls fn(pixel) for every pixel of a layer with pixels; nothing for none.
template <class Fn>
void ForLayerPixels(Plane<RGBA64>* layer, Fn&& fn) {
    if (!layer || layer->empty()) return;
    RGBA64* p = layer->data();
    for (std::size_t i = 0, n = layer->pixelCount(); i < n; ++i) fn(p[i]);
}

// Calls fn(bytes) for every pixel of a count-pixel RGBA32 picture.
template <class Fn>
void ForPicturePixels(uint8_t* picture, int64_t count, Fn&& fn) {
    if (!picture) return;
    for (int64_t i = 0; i < count; ++i) fn(picture + i * 4);
}

// Widened to 64 bits before multiplying, so large canvases do not overflow int32.
int64_t CanvasPixels(const CanvasState& c) { return int64_t(c.width) * c.height; }
// Calls fn(pixel) for every pixel of a picture of four channels, a row at a time.
template <class Fn>
void ForPicturePixels(BytePicture picture, Fn&& fn) {
    if (picture.empty() || picture.channels != 4) return;
    for (int32_t y = 0; y < picture.height; ++y) {
        uint8_t* p = picture.row(y);
        for (int32_t x = 0; x < picture.width; ++x, p += 4) fn(p);
    }
}

}  // namespace

// The buffer is packed and canvas-sized, four bytes per pixel.
void InvertAlphaRGBA32(const CanvasState& canvas, uint8_t* picture) {
    ForPicturePixels(picture, CanvasPixels(canvas), [](uint8_t* p) { p[3] = uint8_t(255 - p[3]); });
}

void InvertAlpha(Plane<RGBA64>* layer) {
    ForLayerPixels(layer, [](RGBA64& p) { p.a = uint16_t(65535 - p.a); });
}

void SetColourAlpha(Plane<RGBA64>* layer, int32_t r, int32_t g, int32_t b) {
    // Each byte is widened to 16 bits by multiplying by 257, so 128 becomes 32896 and 255 becomes
    // 65535.
    const uint16_t R = uint16_t((r & 255) * 257), G = uint16_t((g & 255) * 257), B = uint16_t((b & 255) * 257);
    ForLayerPixels(layer, [&](RGBA64& p) {
        // Any pixel whose alpha high byte is 0 (alpha below 256) becomes fully transparent in the
        // given colour; all other pixels keep colour and alpha.
        if (p.a < 0x100) p = {R, G, B, 0};
    });
}

void SetColourAlphaRGBA32(BytePicture picture, int32_t r, int32_t g, int32_t b) {
    ForPicturePixels(picture, [&](uint8_t* p) {
        // Unlike the layer form, only alpha exactly 0 is recoloured, and alpha stays 0.
        if (p[3] == 0) p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
    });
}

void SetColourRGBA32(BytePicture picture, int32_t r, int32_t g, int32_t b) {
    ForPicturePixels(picture, [&](uint8_t* p) {
        p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
    });
}

void SetLayerAlpha(Plane<RGBA64>* layer, int32_t value) {
    ForLayerPixels(layer, [a = uint16_t(value)](RGBA64& p) { p.a = a; });
}

// opacity 256 keeps alpha as it is; 128 halves it, so 65535 becomes 32767.
void NormalizeLayerAlpha(Plane<RGBA64>* layer, uint32_t opacity) {
    ForLayerPixels(layer, [opacity](RGBA64& p) { p.a = uint16_t((p.a * opacity) >> 8); });
}

void BlurPaintLayerAlpha(Plane<RGBA64>& paint) {
    if (paint.empty()) return;
    const int32_t w = paint.width(), h = paint.height();
    Plane<G8> alpha, blurred;
    alpha.allocate(w, h);
    blurred.allocate(w, h);
    const RGBA64* p = paint.data();
    const std::size_t n = paint.pixelCount();
    // The blur works on the 8-bit high bytes, so the result keeps only 8 bits of alpha precision.
    for (std::size_t i = 0; i < n; ++i) alpha.data()[i] = uint8_t(p[i].a >> 8);
    GaussianBlur8(alpha, blurred, 3.0);
    RGBA64* q = paint.data();
    // The interior (high byte 240 and above) stays fully opaque; the edge takes the blur.
    for (std::size_t i = 0; i < n; ++i) q[i].a = alpha.data()[i] >= 240 ? 65535 : uint16_t(blurred.data()[i] << 8);
}

// Only exact byte matches of the colour are cleared; every other pixel's alpha is left.
void SetAlphaFromRGBAColour(const CanvasState& canvas, uint8_t* picture, int32_t r, int32_t g, int32_t b) {
    ForPicturePixels(picture, CanvasPixels(canvas), [&](uint8_t* p) {
        if (p[0] == r && p[1] == g && p[2] == b) p[3] = 0;
    });
}

void CreateBlobFromImage(Plane<RGBA64>* layer, int32_t mode) {
    ForLayerPixels(layer, [mode](RGBA64& p) {
        // l is the channel mean; newAlpha runs from 10239 at l = 0 to 65485 at l = 65535.
        const uint32_t l = (uint32_t(p.r) + p.g + p.b) / 3;
        const uint16_t newAlpha = uint16_t(l * 0.843 + 10239);
        // Any mode other than 1 flattens the colour to mid grey.
        if (mode != 1) {
            p.r = p.g = p.b = 0x7FFF;
        } else if (l < 0x7FFF) {
            const double u = (0x7FFF - l) * kInvMax16;
            for (uint16_t* c : {&p.r, &p.g, &p.b}) *c = uint16_t(*c + (0xFFFF - *c) * u);
        } else {
            const double u = (l - 0x7FFF) * kInvMax16;
            for (uint16_t* c : {&p.r, &p.g, &p.b}) *c = uint16_t(*c - *c * u);
        }
        // Pixels at alpha 8191 or below keep their alpha.
        if (p.a > 8191) p.a = newAlpha;
    });
}

}  // namespace calv
