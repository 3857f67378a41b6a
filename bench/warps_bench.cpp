// The quadrilateral warp and the distortions on a 4096 x 4096 picture, one core, at
// demanding settings (radii reaching the whole picture, the strongest amounts). Warp/<name>
// and Distort/<name> in the figures; one run is one call. Warp/OpenCVPerspective is the
// yardstick: OpenCV's perspective warp called directly with the same corners.
#include <benchmark/benchmark.h>

#include <functional>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "effects/warp/warps.h"
#include "host/sample_picture.h"
#include "imaging/opencv_setup.h"

namespace {

// Picture side; it also serves as the radius or extent n passed to the distortions.
constexpr int32_t kSide = 4096;
// Colour for destination pixels that map outside the source; its alpha is 0.
constexpr calv::RGBA32 kFill{200, 80, 40, 0};

// Made once, on the first call, and then shared read-only by every warp and distortion benchmark.
const std::vector<uint8_t>& SamplePicture() {
    static const std::vector<uint8_t> p = calv::sample::SamplePicture(kSide, kSide);
    return p;
}

// A convex quadrilateral (the perspective map) and a triangle (the bilinear map).
const calv::WarpPoint kConvex[4] = {{300, 3900}, {100, 200}, {3800, 600}, {4000, 3500}};
// The first corner is repeated, so the quadrilateral collapses to a triangle.
const calv::WarpPoint kTriangle[4] = {{200, 2048}, {200, 2048}, {3900, 100}, {3900, 4000}};

// Warps the whole picture, since the rectangle 0..kSide - 1 is inclusive on both axes.
void BM_Warp(benchmark::State& state, const calv::WarpPoint* corners) {
    const std::vector<uint8_t>& source = SamplePicture();
    std::vector<uint8_t> dest(source.size());
    const auto in = calv::ConstBytePicture::packed(source.data(), kSide, kSide, 4);
    const auto out = calv::BytePicture::packed(dest.data(), kSide, kSide, 4);
    for (auto _ : state) calv::WarpQuad(in, out, 0, 0, kSide - 1, kSide - 1, corners, kFill);
}
// Runs WarpQuad with the convex corners.
BENCHMARK_CAPTURE(BM_Warp, Perspective, kConvex)->Name("Warp/Perspective")->Unit(benchmark::kMillisecond);
// Runs WarpQuad with the triangle corners.
BENCHMARK_CAPTURE(BM_Warp, Bilinear, kTriangle)->Name("Warp/Bilinear")->Unit(benchmark::kMillisecond);

// Baseline for Warp/Perspective, mapping the picture onto the same corners as kConvex.
void BM_OpenCVPerspective(benchmark::State& state) {
    calv::OpenCvSingleThreaded();
    // Copied because ViewOf is given a mutable BytePicture.
    std::vector<uint8_t> source = SamplePicture(), dest(source.size());
    const cv::Mat s = calv::ViewOf(calv::BytePicture::packed(source.data(), kSide, kSide, 4));
    cv::Mat d = calv::ViewOf(calv::BytePicture::packed(dest.data(), kSide, kSide, 4));
    const float e = float(kSide - 1);
    // The picture's corners in order: top-left, top-right, bottom-right, bottom-left.
    const cv::Point2f from[4] = {{0, 0}, {e, 0}, {e, e}, {0, e}};
    // kConvex starting from its second corner, so each target lines up with the matching corner in
    // from.
    const cv::Point2f to[4] = {{100, 200}, {3800, 600}, {4000, 3500}, {300, 3900}};
    for (auto _ : state) {
        // Computed inside the loop, so the time includes building the matrix.
        const cv::Mat m = cv::getPerspectiveTransform(from, to);
        // Areas outside the source become transparent black here, whereas WarpQuad uses kFill.
        cv::warpPerspective(s, d, m, d.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    }
}
BENCHMARK(BM_OpenCVPerspective)->Name("Warp/OpenCVPerspective")->Unit(benchmark::kMillisecond);

using Distort = std::function<void(calv::ConstBytePicture, calv::BytePicture)>;

// f is one entry of the cases table; its lambda fixes all settings apart from the two pictures.
void BM_Distort(benchmark::State& state, Distort f) {
    const std::vector<uint8_t>& source = SamplePicture();
    std::vector<uint8_t> dest(source.size());
    const auto in = calv::ConstBytePicture::packed(source.data(), kSide, kSide, 4);
    const auto out = calv::BytePicture::packed(dest.data(), kSide, kSide, 4);
    for (auto _ : state) f(in, out);
}

// Registers Distort/<name> for each entry in cases during static initialisation.
const bool registered = [] {
    // Captured by the lambdas without a capture list, which works because it is a constant
    // expression.
    constexpr int32_t n = kSide;
    const std::vector<std::pair<const char*, Distort>> cases = {
        {"Elliptical", [](auto s, auto d) { calv::EllipticalDistort(s, d, n, n, 0, kFill); }},
        {"Lens", [](auto s, auto d) { calv::LensDistort(s, d, n, kFill); }},
        {"Marble", [](auto s, auto d) { calv::MarbleDistort(s, d, 5.5, 3, 3, 7, kFill); }},
        {"Offset", [](auto s, auto d) { calv::OffsetDistort(s, d, 1000, -700, 0, kFill); }},
        {"Pinch", [](auto s, auto d) { calv::PinchDistort(s, d, n, 100, 0, 0, kFill); }},
        {"Ripple", [](auto s, auto d) { calv::RippleDistort(s, d, n, 100, 50, 0, 0, 0, kFill); }},
        {"Spin", [](auto s, auto d) { calv::SpinDistort(s, d, n, 180, 0, 0, kFill); }},
        {"Spin Wave", [](auto s, auto d) { calv::SpinWaveDistort(s, d, n, 180, 100, 0, 0, kFill); }},
        {"Wave", [](auto s, auto d) { calv::WaveDistort(s, d, 20, 50, 2, kFill); }},
        {"Wow", [](auto s, auto d) { calv::WowDistort(s, d, n, 2, kFill); }},
        {"Zig Zag", [](auto s, auto d) { calv::ZigZagDistort(s, d, 20, 100, 2, kFill); }},
        {"Frosted Glass", [](auto s, auto d) { calv::FrostedGlassDistort(s, d, 50, 9); }},
    };
    // f is handed to RegisterBenchmark together with BM_Distort.
    for (const auto& [name, f] : cases)
        benchmark::RegisterBenchmark((std::string("Distort/") + name).c_str(), BM_Distort, f)
            ->Unit(benchmark::kMillisecond);
    // The value exists only so that the lambda runs at start-up.
    return true;
}();

}  // namespace
