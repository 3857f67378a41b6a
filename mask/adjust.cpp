#include "mask/adjust.h"

#include <algorithm>
#include <array>

#include "core/worker_pool.h"
#include "mask/weights.h"

namespace calv {

namespace {

// The texture-and-mask weight of incoming pictures at one canvas pixel (t and m null when
// there is no texture or no gating mask). Picture loads weigh differently (weights.h).
uint32_t IncomingWeight(const G8* t, const G16* m, int32_t x) {
    uint32_t f = kWeightFull;
    if (t) f = TextureWeight(t[x]);
    if (m) f = MaskWeight16(f, m[x]);
    return f;
}

// Weights the alpha of the picture's pixels covering canvas rectangle c; the picture's
// pixel for canvas (x, y) is at row c.srcY + (y - c.y), column c.srcX + (x - c.x).
void WeightRect(const MaskState& mask, BytePicture picture, const ClippedRect& c) {
    const Plane<G8>& texture = mask.texture;
    const bool masked = mask.gating();
    if (picture.empty() || picture.channels != 4 || (!masked && texture.empty())) return;
    ParallelRows(c.height, RowsPerBandFor(int64_t(c.width) * 4), [&](int32_t first, int32_t end) {
        for (int32_t j = first; j < end; ++j) {
            uint8_t* p = picture.row(c.srcY + j) + std::ptrdiff_t(c.srcX) * 4;
            const G8* t = texture.empty() ? nullptr : texture.row(c.y + j) + c.x;
            const G16* m = masked ? mask.plane.row(c.y + j) + c.x : nullptr;
            for (int32_t x = 0; x < c.width; ++x) {
                const uint32_t f = IncomingWeight(t, m, x);
                if (f != kWeightFull) p[x * 4 + 3] = uint8_t(f * 1.5259021896696422e-05 * p[x * 4 + 3]);
            }
        }
    });
}

}  // namespace

void AdjustRGBA32ByMaskAndTexture(const CanvasState& canvas, const MaskState& mask, BytePicture picture) {
    const ClippedRect c = ClipRect(0, 0, picture.width, picture.height, canvas.width, canvas.height);
    WeightRect(mask, picture, c);
}

void AdjustRGBA32RectByMaskAndTexture(const CanvasState& canvas, const MaskState& mask, BytePicture picture, int32_t x,
                                      int32_t y) {
    const ClippedRect c = ClipRect(x, y, picture.width, picture.height, canvas.width, canvas.height);
    WeightRect(mask, picture, c);
}

namespace {

// Calls fn(pixel) for every pixel of a picture of four channels, the rows split over the
// worker pool; a band of packed rows is walked as one run.
template <class T, class Fn>
void ForEachPixel(ChannelView<T> picture, Fn&& fn) {
    if (picture.empty() || picture.channels != 4) return;
    const int32_t width = picture.width;
    ParallelRows(picture.height, RowsPerBandFor(int64_t(width) * 4 * int64_t(sizeof(T))), [&](int32_t first, int32_t end) {
        if (picture.isPacked()) {
            T* p = picture.row(first);
            for (std::size_t i = 0, n = std::size_t(width) * std::size_t(end - first); i < n; ++i, p += 4) fn(p);
            return;
        }
        for (int32_t y = first; y < end; ++y) {
            T* p = picture.row(y);
            for (int32_t x = 0; x < width; ++x, p += 4) fn(p);
        }
    });
}

// Calls fn(colourBytes, alpha) for every pixel whose alpha is strictly between 0 and 255.
template <class Fn>
void ForPartlyTransparent(BytePicture picture, Fn&& fn) {
    ForEachPixel(picture, [&](uint8_t* p) {
        if (p[3] != 0 && p[3] != 255) fn(p, p[3]);
    });
}

}  // namespace

// The 8-bit premultiply and its inverse for every alpha and colour byte, built once: the
// formulas in double precision are exact per pair, and a lookup is cheaper than three of them.
struct AlphaTables {
    std::array<uint8_t, 65536> multiply, divide;  // index a << 8 | c
    AlphaTables() {
        for (int32_t a = 0; a < 256; ++a)
            for (int32_t c = 0; c < 256; ++c) {
                const double k = a * 0.00392156862745098;
                // For a = c = 255 the product is exactly 256, whose low byte (0) the table
                // has always held; the conversion goes through int so that it is defined.
                multiply[size_t(a << 8 | c)] = uint8_t(int32_t(k * (c + 1)));
                divide[size_t(a << 8 | c)] = a == 0 ? uint8_t(c) : uint8_t(std::min(c * (1 / k), 255.0));
            }
    }
};
const AlphaTables& SharedAlphaTables() {
    static const AlphaTables tables;
    return tables;
}

void PremultiplyRGBA32(BytePicture picture) {
    // c + 1 so that a colour survives premultiplying and dividing back better.
    const auto& t = SharedAlphaTables().multiply;
    ForPartlyTransparent(picture, [&t](uint8_t* c, uint8_t a) {
        for (int i = 0; i < 3; ++i) c[i] = t[size_t(a << 8 | c[i])];
    });
}

void UnpremultiplyRGBA32(BytePicture picture) {
    const auto& t = SharedAlphaTables().divide;
    ForPartlyTransparent(picture, [&t](uint8_t* c, uint8_t a) {
        for (int i = 0; i < 3; ++i) c[i] = t[size_t(a << 8 | c[i])];
    });
}

void UnpremultiplyAllRGBA32(const CanvasState& canvas, uint8_t* picture) {
    if (!picture) return;
    const auto& t = SharedAlphaTables().divide;
    ForEachPixel(BytePicture::packed(picture, canvas.width, canvas.height, 4), [&t](uint8_t* p) {
        if (p[3] != 0)
            for (int c = 0; c < 3; ++c) p[c] = t[size_t(p[3] << 8 | p[c])];
    });
}

void PremultiplyRGBA64(ChannelView<uint16_t> picture) {
    ForEachPixel(picture, [](uint16_t* p) {
        if (p[3] == 0) return;
        const double k = p[3] * 1.5259021896696422e-05;
        for (int c = 0; c < 3; ++c) p[c] = uint16_t(k * p[c]);
    });
}

void UnpremultiplyRGBA64(ChannelView<uint16_t> picture) {
    ForEachPixel(picture, [](uint16_t* p) {
        if (p[3] == 0) return;
        const double k = 1 / (p[3] * 1.5259021896696422e-05);
        for (int c = 0; c < 3; ++c) {
            const double v = p[c] * k;
            p[c] = v >= 65536 ? uint16_t(0xFFFF) : uint16_t(v);
        }
    });
}

}  // namespace calv
