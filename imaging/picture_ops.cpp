/*
 * In-place edits on byte picture views. Mirroring and quarter turns go through OpenCV on matrices
 * that share the view's rows. Negative and solarize apply a per-byte rule through one row walker.
 * Each entry checks its view first and returns without writing when the view is unusable.
 */
#include "imaging/picture_ops.h"

#include <cstddef>
#include <opencv2/core.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

bool Usable(ConstBytePicture picture) { return !picture.empty() && picture.channels <= 4; }

// OpenCV flip code 1 mirrors left to right and 0 mirrors top to bottom; the source and destination
// are the same matrix.
void FlipPicture(BytePicture pixels, int code) {
    if (!Usable(pixels)) return;
    OpenCvSingleThreaded();
    cv::Mat picture = ViewOf(pixels);
    cv::flip(picture, picture, code);
}

template <class Fn>
void ForRgbBytes(BytePicture pixels, Fn&& fn) {
    if (pixels.empty() || pixels.channels != 3) return;
    // A packed view is walked as one run of bytes. Otherwise each row stops at rowValues and
    // leaves the stride's padding alone; for example, 10 pixels give 30 bytes a row.
    if (pixels.isPacked()) {
        const std::size_t n = pixels.valueCount();
        for (std::size_t i = 0; i < n; ++i) pixels.data[i] = fn(pixels.data[i]);
        return;
    }
    const int32_t n = pixels.rowValues();
    for (int32_t y = 0; y < pixels.height; ++y) {
        uint8_t* row = pixels.row(y);
        for (int32_t i = 0; i < n; ++i) row[i] = fn(row[i]);
    }
}

}  // namespace

void FlipHorizontal(BytePicture pixels) { FlipPicture(pixels, 1); }

void FlipVertical(BytePicture pixels) { FlipPicture(pixels, 0); }

// For example, a 640x480 picture needs a 480x640 `turned`.
void RotateQuarter(ConstBytePicture pixels, BytePicture turned, bool left) {
    if (!Usable(pixels) || turned.empty() || turned.channels != pixels.channels) return;
    if (turned.width != pixels.height || turned.height != pixels.width) return;
    OpenCvSingleThreaded();
    const cv::Mat picture = ViewOf(pixels);
    cv::Mat out = ViewOf(turned);
    cv::rotate(picture, out, left ? cv::ROTATE_90_COUNTERCLOCKWISE : cv::ROTATE_90_CLOCKWISE);
}

void InvertRgB24(BytePicture pixels) {
    ForRgbBytes(pixels, [](uint8_t v) { return uint8_t(255 - v); });
}

void SolarizeRgB24(BytePicture pixels) {
    // For example, 200 becomes 55, while 100 stays 100.
    ForRgbBytes(pixels, [](uint8_t v) { return v > 127 ? uint8_t(255 - v) : v; });
}

}  // namespace calv
