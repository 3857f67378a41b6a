#include "effects/sharpen/sharpen_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

// A source and a destination of the same sides and 1..4 channels.
bool ValidPictures(ConstBytePicture source, ConstBytePicture dest) {
    return !source.empty() && source.channels <= 4 && !dest.empty() && dest.width == source.width &&
           dest.height == source.height && dest.channels == source.channels;
}


}  // namespace

void Sharpen(ConstBytePicture source, BytePicture dest, int32_t amount) {
    if (!ValidPictures(source, dest)) return;
    if (amount <= 0) return CopyPicture(source, dest);
    OpenCvSingleThreaded();
    const float k = float(std::min(amount, 1000)) / 100;
    const cv::Mat kernel = (cv::Mat_<float>(3, 3) << 0, -k, 0, -k, 1 + 4 * k, -k, 0, -k, 0);
    cv::Mat out = ViewOf(dest);
    cv::filter2D(ViewOf(source), out, -1, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
}

void SharpenMore(ConstBytePicture source, BytePicture dest, int32_t radius, double blend) {
    if (!ValidPictures(source, dest)) return;
    blend = std::isfinite(blend) ? std::clamp(blend, 0.0, 1.0) : 0.0;
    if (blend == 0) return CopyPicture(source, dest);
    OpenCvSingleThreaded();
    const int32_t r = std::clamp(radius, 1, std::max(1, std::min(std::max(source.width, source.height), 100)));
    const cv::Mat in = ViewOf(source);
    cv::Mat blurred;
    cv::GaussianBlur(in, blurred, cv::Size(2 * r + 1, 2 * r + 1), r * 0.5, r * 0.5, cv::BORDER_REPLICATE);
    // out = in + 2 blend (in - blurred), rounded and held to 0..255.
    cv::Mat out = ViewOf(dest);
    cv::addWeighted(in, 1 + 2 * blend, blurred, -2 * blend, 0, out);
}

void UnsharpMask(ConstBytePicture source, BytePicture dest, int32_t amountPercent, double radius, double threshold) {
    if (!ValidPictures(source, dest) || source.data == dest.data) return;
    const int32_t width = source.width, height = source.height, channels = source.channels;
    radius = std::isfinite(radius) ? std::min(radius, 100.0) : 0.0;
    if (amountPercent <= 0 || !(radius > 0)) return CopyPicture(source, dest);
    OpenCvSingleThreaded();
    // The blur goes into the destination; a strip of rows at a time, each byte then becomes
    // its sharpened value in + amount / 100 (in - blur), rounded and held to 0..255, where
    // |in - blur| > threshold, else stays in.
    const cv::Mat in = ViewOf(source);
    cv::Mat out = ViewOf(dest);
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
