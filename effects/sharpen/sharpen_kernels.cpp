#include "effects/sharpen/sharpen_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

bool validPictures(const uint8_t* source, const uint8_t* dest, int32_t width, int32_t height, int32_t channels) {
    return source && dest && width > 0 && height > 0 && channels >= 1 && channels <= 4;
}

std::size_t byteCount(int32_t width, int32_t height, int32_t channels) {
    return std::size_t(width) * std::size_t(height) * std::size_t(channels);
}

void copyPicture(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels) {
    if (source != dest) std::memmove(dest, source, byteCount(width, height, channels));
}

cv::Mat view(const uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    return viewOf(const_cast<uint8_t*>(pixels), w, h, channels);
}

}  // namespace

void sharpen(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels, int32_t amount) {
    if (!validPictures(source, dest, width, height, channels)) return;
    if (amount <= 0) return copyPicture(source, dest, width, height, channels);
    openCVSingleThreaded();
    const float k = float(std::min(amount, 1000)) / 100;
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -k, 0, -k, 1 + 4 * k, -k, 0, -k, 0);
    cv::Mat out = viewOf(dest, width, height, channels);
    cv::filter2D(view(source, width, height, channels), out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

void sharpenMore(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels, int32_t radius,
                 double blend) {
    if (!validPictures(source, dest, width, height, channels)) return;
    blend = std::isfinite(blend) ? std::clamp(blend, 0.0, 1.0) : 0.0;
    if (blend == 0) return copyPicture(source, dest, width, height, channels);
    openCVSingleThreaded();
    const int32_t r = std::clamp(radius, 1, std::max(1, std::min(std::max(width, height), 100)));
    const cv::Mat in = view(source, width, height, channels);
    cv::Mat blurred;
    cv::GaussianBlur(in, blurred, cv::Size(2 * r + 1, 2 * r + 1), r * 0.5, r * 0.5, cv::BORDER_REPLICATE);
    // out = in + 2 blend (in - blurred), rounded and held to 0..255.
    cv::Mat out = viewOf(dest, width, height, channels);
    cv::addWeighted(in, 1 + 2 * blend, blurred, -2 * blend, 0, out);
}

void unsharpMask(const uint8_t* source, uint8_t* dest, int32_t width, int32_t height, int32_t channels,
                 int32_t amountPercent, double radius, double threshold) {
    if (!validPictures(source, dest, width, height, channels) || source == dest) return;
    radius = std::isfinite(radius) ? std::min(radius, 100.0) : 0.0;
    if (amountPercent <= 0 || !(radius > 0)) return copyPicture(source, dest, width, height, channels);
    openCVSingleThreaded();
    // The blur goes into the destination; a strip of rows at a time, each byte then becomes
    // its sharpened value in + amount / 100 (in - blur), rounded and held to 0..255, where
    // |in - blur| > threshold, else stays in.
    const cv::Mat in = view(source, width, height, channels);
    cv::Mat out = viewOf(dest, width, height, channels);
    cv::GaussianBlur(in, out, cv::Size(0, 0), radius, radius, cv::BORDER_REPLICATE);
    const double gain = std::min(amountPercent, 10000) / 100.0;
    // For whole levels |d| > threshold is |d| > floor(threshold).
    const double least = std::isfinite(threshold) ? std::clamp(std::floor(threshold), -1.0, 255.0) : 255.0;
    // Rows as runs of bytes, so that every channel is judged on its own.
    const cv::Mat inBytes = in.reshape(1), outBytes = out.reshape(1);
    constexpr int32_t kStrip = 16;
    cv::Mat sharpened(kStrip, width * channels, CV_8U), small(kStrip, width * channels, CV_8U);
    for (int32_t y = 0; y < height; y += kStrip) {
        const cv::Range rows(y, std::min(height, y + kStrip));
        const cv::Mat original = inBytes.rowRange(rows);
        cv::Mat blurred = outBytes.rowRange(rows);
        cv::Mat result = sharpened.rowRange(0, rows.size()), keep = small.rowRange(0, rows.size());
        cv::addWeighted(original, 1 + gain, blurred, -gain, 0, result);
        cv::absdiff(original, blurred, keep);
        cv::compare(keep, least, keep, cv::CMP_LE);
        original.copyTo(result, keep);
        result.copyTo(blurred);
    }
}

}  // namespace calv
