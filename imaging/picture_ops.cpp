#include "imaging/picture_ops.h"

#include <cstddef>
#include <opencv2/core.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

void flip(uint8_t* pixels, int32_t width, int32_t height, int32_t channels, int code) {
    if (!pixels || width <= 0 || height <= 0 || channels < 1 || channels > 4) return;
    openCVSingleThreaded();
    cv::Mat picture = viewOf(pixels, width, height, channels);
    cv::flip(picture, picture, code);
}

template <class Fn>
void forRGBBytes(uint8_t* pixels, int32_t width, int32_t height, Fn&& fn) {
    if (!pixels || width <= 0 || height <= 0) return;
    const std::size_t n = std::size_t(width) * std::size_t(height) * 3;
    for (std::size_t i = 0; i < n; ++i) pixels[i] = fn(pixels[i]);
}

}  // namespace

void flipHorizontal(uint8_t* pixels, int32_t width, int32_t height, int32_t channels) {
    flip(pixels, width, height, channels, 1);
}

void flipVertical(uint8_t* pixels, int32_t width, int32_t height, int32_t channels) {
    flip(pixels, width, height, channels, 0);
}

void rotateQuarter(const uint8_t* pixels, int32_t width, int32_t height, int32_t channels, uint8_t* turned, bool left) {
    if (!pixels || !turned || width <= 0 || height <= 0 || channels < 1 || channels > 4) return;
    openCVSingleThreaded();
    const cv::Mat picture = viewOf(const_cast<uint8_t*>(pixels), width, height, channels);
    cv::Mat out = viewOf(turned, height, width, channels);
    cv::rotate(picture, out, left ? cv::ROTATE_90_COUNTERCLOCKWISE : cv::ROTATE_90_CLOCKWISE);
}

void invertRGB24(uint8_t* pixels, int32_t width, int32_t height) {
    forRGBBytes(pixels, width, height, [](uint8_t v) { return uint8_t(255 - v); });
}

void solarizeRGB24(uint8_t* pixels, int32_t width, int32_t height) {
    forRGBBytes(pixels, width, height, [](uint8_t v) { return v > 127 ? uint8_t(255 - v) : v; });
}

}  // namespace calv
