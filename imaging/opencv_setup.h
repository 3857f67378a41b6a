// How the imaging services and the effect families' kernels use OpenCV: on the calling
// thread alone (OpenCV starts no threads; work the engine splits runs on its own worker
// pool, core/worker_pool.h), and on the engine's buffers without copying them.
#pragma once
#include <cstdint>
#include <opencv2/core.hpp>

#include "core/picture_view.h"

namespace calv {

inline void OpenCvSingleThreaded() {
    static const bool once = (cv::setNumThreads(1), true);
    (void)once;
}

// A picture of 8-bit channels as an OpenCV matrix over the same rows (OpenCV keeps the
// stride in bytes, as the view does). OpenCV writes through a matrix of a read-only view
// only when the caller passes it as an output, which no caller does.
inline cv::Mat ViewOf(BytePicture picture) {
    return cv::Mat(picture.height, picture.width, CV_8UC(picture.channels), picture.data,
                   std::size_t(picture.strideBytes));
}
inline cv::Mat ViewOf(ConstBytePicture picture) {
    return cv::Mat(picture.height, picture.width, CV_8UC(picture.channels), const_cast<uint8_t*>(picture.data),
                   std::size_t(picture.strideBytes));
}

}  // namespace calv
