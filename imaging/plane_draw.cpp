#include "imaging/plane_draw.h"

#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

// A plane of one byte a pixel to draw on.
bool UsablePlane(ConstBytePicture plane) { return !plane.empty() && plane.channels == 1; }

// Box widths whose three passes approximate a Gaussian of this sigma.
void BoxesForGauss(double sigma, int32_t sizes[3]) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int32_t lower = int32_t(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int32_t upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4));
    for (int k = 0; k < 3; ++k) sizes[k] = k < m ? lower : upper;
}

}  // namespace

void FillRect8(BytePicture plane, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t value) {
    const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(right, plane.width), y1 = std::min(bottom, plane.height);
    if (!UsablePlane(plane) || x1 <= x0 || y1 <= y0) return;
    ViewOf(plane)(cv::Rect(x0, y0, x1 - x0, y1 - y0)).setTo(value);
}

void FillEllipse8(BytePicture plane, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t value) {
    if (!UsablePlane(plane) || rx < 0 || ry < 0) return;
    OpenCvSingleThreaded();
    cv::Mat m = ViewOf(plane);
    cv::ellipse(m, cv::Point(cx, cy), cv::Size(rx, ry), 0, 0, 360, cv::Scalar(value), cv::FILLED, cv::LINE_8);
}

void GaussianBlur8(ConstBytePicture src, BytePicture dst, double radius) {
    if (!UsablePlane(src) || !UsablePlane(dst) || dst.width != src.width || dst.height != src.height) return;
    OpenCvSingleThreaded();
    const cv::Mat in = ViewOf(src);
    cv::Mat out = ViewOf(dst);
    const double sigma = std::max(radius / 3, 0.01);
    // A true Gaussian while its kernel is small; three box passes (constant cost per
    // pixel) once the blur reaches far, as a vignette's does on a large canvas.
    if (sigma <= 8) {
        cv::GaussianBlur(in, out, cv::Size(0, 0), sigma, sigma, cv::BORDER_REPLICATE);
        return;
    }
    int32_t sizes[3];
    BoxesForGauss(sigma, sizes);
    cv::blur(in, out, cv::Size(sizes[0], sizes[0]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    cv::blur(out, out, cv::Size(sizes[1], sizes[1]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
    cv::blur(out, out, cv::Size(sizes[2], sizes[2]), cv::Point(-1, -1), cv::BORDER_REPLICATE);
}

}  // namespace calv
