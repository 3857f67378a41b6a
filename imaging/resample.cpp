#include "imaging/resample.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "core/alloc.h"
#include "imaging/opencv_setup.h"

namespace calv {

namespace {

template <class Ch>
cv::Mat MatOf(ChannelView<Ch> picture) {
    constexpr int depth = sizeof(Ch) == 1 ? CV_8U : CV_16U;
    return cv::Mat(picture.height, picture.width, CV_MAKETYPE(depth, picture.channels),
                   const_cast<std::remove_const_t<Ch>*>(picture.data), std::size_t(picture.strideBytes));
}

// One resampler for both channel depths: OpenCV's area averaging when both sides shrink,
// bilinear otherwise, straight into the caller's rows.
template <class Ch>
bool ResampleInto(ChannelView<const Ch> src, ChannelView<Ch> dst) {
    if (src.empty() || dst.empty() || src.channels > 4 || dst.channels != src.channels) return false;
    OpenCvSingleThreaded();
    const cv::Mat in = MatOf(src);
    cv::Mat out = MatOf(dst);
    const bool shrinking = dst.width < src.width && dst.height < src.height;
    cv::resize(in, out, cv::Size(dst.width, dst.height), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
    return out.data == reinterpret_cast<uint8_t*>(dst.data);  // OpenCV wrote into our rows, not new ones
}

bool UsableForTurn(ConstBytePicture picture) { return !picture.empty() && picture.channels <= 4; }

}  // namespace

bool ResamplePicture(ConstBytePicture src, BytePicture dst) { return ResampleInto(src, dst); }

bool ResamplePicture(ChannelView<const uint16_t> src, ChannelView<uint16_t> dst) { return ResampleInto(src, dst); }

bool RotatePicture(BytePicture pixels, double degrees, double scale) {
    if (!UsableForTurn(pixels) || !(scale > 0)) return false;
    OpenCvSingleThreaded();
    // The turn reads from a copy and writes straight into the picture; without room for the
    // copy the picture stays as it was.
    const int32_t w = pixels.width, h = pixels.height;
    const std::size_t rowBytes = std::size_t(pixels.rowValues());
    try {
        const std::unique_ptr<uint8_t[]> copy = AllocateBlock<uint8_t>(rowBytes * std::size_t(h));
        for (int32_t y = 0; y < h; ++y) std::memcpy(copy.get() + rowBytes * std::size_t(y), pixels.row(y), rowBytes);
        const cv::Mat original = ViewOf(BytePicture::packed(copy.get(), w, h, pixels.channels));
        cv::Mat picture = ViewOf(pixels);
        const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(w - 1) / 2, float(h - 1) / 2), degrees, scale);
        cv::warpAffine(original, picture, turn, picture.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
        return picture.data == pixels.data;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const cv::Exception&) {
        return false;
    }
}

void RotatedSize(double degrees, int32_t w, int32_t h, int32_t& rw, int32_t& rh) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
    // A right angle held as a 32-bit float has a cosine that is not quite 0: a
    // thousandth of a pixel is not a column.
    rw = int32_t(std::ceil(w * c + h * s - 1e-3));
    rh = int32_t(std::ceil(w * s + h * c - 1e-3));
}

bool RotatePictureInto(ConstBytePicture src, BytePicture dst, double degrees, bool smooth) {
    if (!UsableForTurn(src) || dst.empty() || dst.channels != src.channels) return false;
    OpenCvSingleThreaded();
    const int32_t w = src.width, h = src.height, tw = dst.width, th = dst.height;
    try {
        const cv::Mat in = ViewOf(src);
        cv::Mat out = ViewOf(dst);
        cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(w - 1) / 2, float(h - 1) / 2), degrees, 1.0);
        turn.at<double>(0, 2) += double(tw - w) / 2;
        turn.at<double>(1, 2) += double(th - h) / 2;
        cv::warpAffine(in, out, turn, out.size(), smooth ? cv::INTER_LINEAR : cv::INTER_NEAREST, cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
        return out.data == dst.data;
    } catch (const cv::Exception&) {
        return false;
    }
}

}  // namespace calv
