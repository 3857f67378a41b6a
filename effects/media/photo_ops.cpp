/*
 * Implements the two photo operations on RGBA32 views. ContrastMask turns the picture's grey into
 * a negated, Gaussian-blurred one-channel mask, then blends each colour channel with it through a
 * 64 K look-up table. OffsetPicture copies each row's covered span with one memcpy and fills the
 * rest.
 */
#include "effects/media/photo_ops.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/picture_view.h"
#include "effects/blur/blur_kernels.h"
#include "imaging/opencv_setup.h"
#include "imaging/tone_ops.h"

namespace calv {
namespace {

// a blended with b, both 0..255: soft light (a^2 (1 - 2b) + 2ab) or overlay.
uint8_t SoftLight(int a, int b) {
    const double x = a / 255.0, y = b / 255.0;
    const double v = x * x * (1 - 2 * y) + 2 * x * y;
    return uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}
uint8_t Overlay(int a, int b) {
    const double x = a / 255.0, y = b / 255.0;
    // The branch follows the colour a, not the mask: below mid-grey the two multiply, above it
    // they screen.
    const double v = x < 0.5 ? 2 * x * y : 1 - 2 * (1 - x) * (1 - y);
    return uint8_t(std::clamp(v, 0.0, 1.0) * 255 + 0.5);
}

}  // namespace

bool ContrastMask(BytePicture rgba, bool strong, double radius) {
    // radius == radius is false only for NaN, which std::clamp below could not order.
    if (rgba.empty() || rgba.channels != 4 || !(radius == radius)) return false;
    OpenCvSingleThreaded();
    const int32_t width = rgba.width, height = rgba.height;
    std::vector<uint8_t> mask(size_t(width) * size_t(height));
    const BytePicture grey = BytePicture::packed(mask.data(), width, height, 1);
    ToGreyPlane(rgba, grey);
    cv::Mat m = ViewOf(grey);
    cv::bitwise_not(m, m);
    // A radius beyond the picture blurs no further.
    const double sigma = std::clamp(radius, 0.5, double(std::max(width, height)));
    std::vector<uint8_t> blurred(mask.size());
    GaussianBlur(ConstBytePicture::packed(mask.data(), width, height, 1),
                 BytePicture::packed(blurred.data(), width, height, 1), sigma);
    // The blur writes into a separate buffer; the swap then leaves the blurred negative in mask.
    mask.swap(blurred);
    // One table of every colour-mask pair: 64 K entries, so the pixels cost a look-up.
    std::vector<uint8_t> table(256 * 256);
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) table[size_t(a) * 256 + b] = strong ? Overlay(a, b) : SoftLight(a, b);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* p = rgba.row(y);
        const uint8_t* maskRow = mask.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x, p += 4) {
            // row starts at the mask's column, so row[p * 256] is table[p * 256 + mask]. For
            // example, colour 100 under mask 200 reads entry 25800.
            const uint8_t* row = &table[maskRow[x]];
            // Only R, G and B change; alpha at p[3] keeps its value.
            for (int c = 0; c < 3; ++c) p[c] = row[size_t(p[c]) * 256];
        }
    }
    return true;
}

bool OffsetPicture(ConstBytePicture source, BytePicture destination, int64_t dx, int64_t dy, RGB8 fill) {
    if (source.empty() || destination.empty() || source.channels != 4 || destination.channels != 4 ||
        source.width != destination.width || source.height != destination.height)
        return false;
    const int32_t width = source.width, height = source.height;
    const uint8_t empty[4] = {fill.r, fill.g, fill.b, 0};
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = destination.row(y);
        const int64_t sy = y - dy;
        // The part of the row the moved picture covers: x - dx within 0..width - 1.
        const int64_t from = std::clamp<int64_t>(dx, 0, width), to = std::clamp<int64_t>(dx + width, 0, width);
        const bool covered = sy >= 0 && sy < height && from < to;
        for (int64_t x = 0; x < width; ++x)
            if (!covered || x < from || x >= to) std::memcpy(out + x * 4, empty, 4);
        if (covered)
            std::memcpy(out + from * 4, source.row(int32_t(sy)) + size_t(from - dx) * 4, size_t(to - from) * 4);
    }
    return true;
}

}  // namespace calv
