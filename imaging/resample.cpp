#include "imaging/resample.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/alloc.h"
#include "imaging/opencv_setup.h"

namespace calv {

namespace {

// One resampler for both channel depths: OpenCV's area averaging when both sides shrink,
// bilinear otherwise, straight into the caller's buffer.
template <class Channel>
bool resampleInto(const Channel* src, int32_t w, int32_t h, Channel* dst, int32_t tw, int32_t th, int32_t channels) {
    if (!src || !dst || w <= 0 || h <= 0 || tw <= 0 || th <= 0 || channels < 1 || channels > 4) return false;
    openCVSingleThreaded();
    constexpr int depth = sizeof(Channel) == 1 ? CV_8U : CV_16U;
    const cv::Mat in(h, w, CV_MAKETYPE(depth, channels), const_cast<Channel*>(src));
    cv::Mat out(th, tw, CV_MAKETYPE(depth, channels), dst);
    const bool shrinking = tw < w && th < h;
    cv::resize(in, out, cv::Size(tw, th), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out.data == reinterpret_cast<uint8_t*>(dst);  // OpenCV wrote into our buffer, not a new one
}

}  // namespace

bool resamplePicture(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t tw, int32_t th, int32_t channels) {
    return resampleInto(src, w, h, dst, tw, th, channels);
}

bool resamplePicture(const uint16_t* src, int32_t w, int32_t h, uint16_t* dst, int32_t tw, int32_t th,
                     int32_t channels) {
    return resampleInto(src, w, h, dst, tw, th, channels);
}

bool rotatePicture(uint8_t* pixels, int32_t w, int32_t h, int32_t channels, double degrees, double scale) {
    if (!pixels || w <= 0 || h <= 0 || channels < 1 || channels > 4 || !(scale > 0)) return false;
    openCVSingleThreaded();
    // The turn reads from a copy and writes straight into the picture; without room for the
    // copy the picture stays as it was.
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * std::size_t(channels);
    try {
        const std::unique_ptr<uint8_t[]> copy = allocateBlock<uint8_t>(bytes);
        std::memcpy(copy.get(), pixels, bytes);
        const cv::Mat original = viewOf(copy.get(), w, h, channels);
        cv::Mat picture = viewOf(pixels, w, h, channels);
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(w - 1) / 2, float(h - 1) / 2), degrees, scale);
        cv::warpAffine(original, picture, turn, picture.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
        return picture.data == pixels;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
}

void rotatedSize(double degrees, int32_t w, int32_t h, int32_t& rw, int32_t& rh) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // A right angle held as a 32-bit float has a cosine that is not quite 0: a
    // thousandth of a pixel is not a column.
    rw = int32_t(std::ceil(w * c + h * s - 1e-3));
    rh = int32_t(std::ceil(w * s + h * c - 1e-3));
}

bool rotatePictureInto(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t tw, int32_t th,
                       int32_t channels, double degrees, bool smooth) {
    if (!src || !dst || w <= 0 || h <= 0 || tw <= 0 || th <= 0 || channels < 1 || channels > 4) return false;
    openCVSingleThreaded();
    try {
        const cv::Mat in = viewOf(const_cast<uint8_t*>(src), w, h, channels);
        cv::Mat out = viewOf(dst, tw, th, channels);
        cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(w - 1) / 2, float(h - 1) / 2), degrees, 1.0);
        turn.at<double>(0, 2) += double(tw - w) / 2;
        turn.at<double>(1, 2) += double(th - h) / 2;
        cv::warpAffine(in, out, turn, out.size(), smooth ? cv::INTER_LINEAR : cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
        return out.data == dst;
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace calv
