/*
 * Two warps of RGBA32 pictures built on cv::remap: a local push that copies the source and
 * resamples only a clipped box around the end point, and a displacement whose offsets are central
 * differences of a one-channel height map. Both fill one row of float sample coordinates at a time
 * and let remap read bilinearly from the whole source, so the maps never grow past one row.
 * OpenCvSingleThreaded is called before either loop.
 */
#include "effects/displace/displace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>

#include "imaging/opencv_setup.h"

namespace calv {
namespace {

// A picture to read and one to write, RGBA32 both, of the same sides.
bool ValidPictures(ConstBytePicture a, ConstBytePicture b) {
    return !a.empty() && !b.empty() && a.channels == 4 && b.channels == 4 && a.width == b.width && a.height == b.height;
}

// Clamp, and any value outside the enum, falls through to replicate; Transparent uses the constant
// border with the zero scalar the caller passes.
int BorderOf(DisplaceEdge edge) {
    switch (edge) {
        case DisplaceEdge::Wrap: return cv::BORDER_WRAP;
        case DisplaceEdge::Mirror: return cv::BORDER_REFLECT_101;
        case DisplaceEdge::Transparent: return cv::BORDER_CONSTANT;
        case DisplaceEdge::Clamp: break;
    }
    return cv::BORDER_REPLICATE;
}

}  // namespace

bool PushPicture(ConstBytePicture source, BytePicture destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!ValidPictures(source, destination)) return false;
    OpenCvSingleThreaded();
    const int32_t width = source.width, height = source.height;
    // The whole picture is copied first because the remap below rewrites only the box; copying row
    // by row skips the bytes between the rows of each view.
    for (int32_t y = 0; y < height; ++y) std::memcpy(destination.row(y), source.row(y), size_t(source.rowValues()));
    const double vx = double(x2) - x1, vy = double(y2) - y1, length = std::hypot(vx, vy);
    // A zero-length push leaves the plain copy as the result.
    if (length == 0) return true;
    // Only the disc around the end point changes: its box is resampled, clipped to the picture.
    const double radius = std::max(8.0, 2 * length);
    // The bounds are widened to int64 before clipping, and right and bottom are exclusive: a push
    // from (10, 10) to (20, 10) has radius 20 and a box of x 0..40 and y 0..30.
    const int64_t left = std::max<int64_t>(0, int64_t(std::floor(x2 - radius)));
    const int64_t top = std::max<int64_t>(0, int64_t(std::floor(y2 - radius)));
    const int64_t right = std::min<int64_t>(width, int64_t(std::ceil(x2 + radius)) + 1);
    const int64_t bottom = std::min<int64_t>(height, int64_t(std::ceil(y2 + radius)) + 1);
    if (left >= right || top >= bottom) return true;
    const int boxW = int(right - left);
    const cv::Mat whole = ViewOf(source);
    cv::Mat out = ViewOf(destination);
    // One row of maps at a time: the maps stay small however large the push.
    cv::Mat mapX(1, boxW, CV_32F), mapY(1, boxW, CV_32F);
    for (int64_t py = top; py < bottom; ++py) {
        float* mx = mapX.ptr<float>(0);
        float* my = mapY.ptr<float>(0);
        const double dy = double(py) - y2;
        for (int x = 0; x < boxW; ++x) {
            const double px = double(left + x), dx = px - x2;
            // At the end point t is 1 and the pull is 1, so the pixel reads exactly (x1, y1);
            // halfway out t is 0.75 and the pull is 0.5625; at and beyond the radius nothing
            // moves.
            const double t = 1 - (dx * dx + dy * dy) / (radius * radius);
            const double pull = t > 0 ? t * t : 0;  // smooth fall-off, 1 at the end point
            mx[x] = float(px - pull * vx);
            my[x] = float(double(py) - pull * vy);
        }
        cv::Mat row = out(cv::Rect(int(left), int(py), boxW, 1));
        // The row header points into the destination, so remap writes there in place while
        // sampling the unchanged source.
        cv::remap(whole, row, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    }
    return true;
}

bool DisplaceByHeights(ConstBytePicture source, BytePicture destination, ConstBytePicture heights, double amount,
                       DisplaceEdge edge) {
    if (!ValidPictures(source, destination) || heights.empty() || heights.channels != 1 ||
        heights.width != source.width || heights.height != source.height || !std::isfinite(amount))
        return false;
    OpenCvSingleThreaded();
    const int32_t width = source.width, height = source.height;
    // At amount 100 the scale is 1, so a difference of 10 grey levels between the two neighbours
    // moves the sample 10 pixels.
    const double scale = amount * 0.02 / 2.0;  // the central difference spans two pixels
    const cv::Mat src = ViewOf(source);
    cv::Mat dst = ViewOf(destination);
    // One row of maps at a time: the maps stay small on big canvases.
    cv::Mat mapX(1, width, CV_32F), mapY(1, width, CV_32F);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = heights.row(y);
        // At the first and last rows the clamped neighbour is the row itself, so the difference
        // spans one pixel but is still halved.
        const uint8_t* up = heights.row(y > 0 ? y - 1 : y);
        const uint8_t* down = heights.row(y + 1 < height ? y + 1 : y);
        float* mx = mapX.ptr<float>(0);
        float* my = mapY.ptr<float>(0);
        for (int32_t x = 0; x < width; ++x) {
            const int left = row[x > 0 ? x - 1 : x], right = row[x + 1 < width ? x + 1 : x];
            mx[x] = float(x + (right - left) * scale);
            my[x] = float(y + (down[x] - up[x]) * scale);
        }
        // The edge mode matters only for samples that land outside the picture; the zero scalar is
        // read only by the constant border.
        cv::remap(src, dst.row(y), mapX, mapY, cv::INTER_LINEAR, BorderOf(edge), cv::Scalar(0, 0, 0, 0));
    }
    return true;
}

}  // namespace calv
