// Whole-picture geometry on one core: the Lanczos3 filter halving a 4096 x 4096 picture, next
// to OpenCV's Lanczos interpolation (8 x 8 taps) on the same picture as the yardstick, and
// seam carving 100 columns out of 1024 x 768. One run is one call.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "core/picture_view.h"
#include "host/sample_picture.h"
#include "imaging/named_resize.h"
#include "imaging/opencv_setup.h"
#include "imaging/seam_carving.h"

namespace {

// Times whole-picture resizing and seam carving: each benchmark builds its destination buffer
// before the loop, so only the call is timed, and both resizes read the same 4096 x 4096 sample,
// built once on the first call to BigPicture.
constexpr int32_t kSide = 4096;

const std::vector<uint8_t>& BigPicture() {
    static const std::vector<uint8_t> p = calv::sample::SamplePicture(kSide, kSide);
    return p;
}

void BM_Lanczos3Halve(benchmark::State& state) {
    const std::vector<uint8_t>& source = BigPicture();
    // Half the side each way: 2048 x 2048 x 4 bytes, 16 MiB.
    std::vector<uint8_t> dest(size_t(kSide / 2) * size_t(kSide / 2) * 4);
    for (auto _ : state) calv::ResizeByName(calv::ConstBytePicture::packed(source.data(), kSide, kSide, 4), calv::BytePicture::packed(dest.data(), kSide / 2, kSide / 2, 4), "Lanczos3");
}
// Name replaces the function name in the figures, so both resizes sort together under Resize/.
BENCHMARK(BM_Lanczos3Halve)->Name("Resize/Lanczos3")->Unit(benchmark::kMillisecond);

void BM_OpenCVLanczos4Halve(benchmark::State& state) {
    calv::OpenCvSingleThreaded();
    std::vector<uint8_t>& source = const_cast<std::vector<uint8_t>&>(BigPicture());
    std::vector<uint8_t> dest(size_t(kSide / 2) * size_t(kSide / 2) * 4);
    const cv::Mat in = calv::ViewOf(calv::BytePicture::packed(source.data(), kSide, kSide, 4));
    // The view has the size and type that cv::resize is asked for, so OpenCV writes into the
    // buffer it wraps.
    cv::Mat out = calv::ViewOf(calv::BytePicture::packed(dest.data(), kSide / 2, kSide / 2, 4));
    for (auto _ : state) cv::resize(in, out, out.size(), 0, 0, cv::INTER_LANCZOS4);
}
BENCHMARK(BM_OpenCVLanczos4Halve)->Name("Resize/OpenCVLanczos4")->Unit(benchmark::kMillisecond);

void BM_SeamCarve100(benchmark::State& state) {
    const std::vector<uint8_t> source = calv::sample::SamplePicture(1024, 768);
    // 924 = 1024 - 100, the width left after removing 100 columns; the height stays 768.
    std::vector<uint8_t> dest(size_t(924) * 768 * 4);
    for (auto _ : state) calv::SeamCarveWidth(calv::ConstBytePicture::packed(source.data(), 1024, 768, 4), {}, calv::BytePicture::packed(dest.data(), 924, 768, 4));
}
BENCHMARK(BM_SeamCarve100)->Name("SeamCarve/Remove100")->Unit(benchmark::kMillisecond);

}  // namespace
