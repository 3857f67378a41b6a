// How the imaging services and the effect families' kernels use OpenCV: on the calling
// thread alone (OpenCV starts no threads; work the engine splits runs on its own worker
// pool, core/worker_pool.h), and on the engine's buffers without copying them.
#pragma once
#include <cstdint>
#include <opencv2/core.hpp>

namespace calv {

inline void openCVSingleThreaded() {
    static const bool once = (cv::setNumThreads(1), true);
    (void)once;
}

// A w x h picture of `channels` bytes a pixel, rows packed, as an OpenCV matrix.
inline cv::Mat viewOf(uint8_t* pixels, int32_t w, int32_t h, int32_t channels) {
    return cv::Mat(h, w, CV_8UC(channels), pixels);
}

}  // namespace calv
