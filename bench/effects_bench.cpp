// Every effect that runs, on a 4096 x 4096 canvas through the effect entry as a host calls
// it (refresh, premultiply, the effect, write-back through the mask), at mid-range
// sliders. Effect/<name> in the figures; one run is one call.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "api/calvcore.h"
#include "effects/effect_table.h"
#include "host/sample_picture.h"
#include "imaging/opencv_setup.h"

namespace {

constexpr int32_t kSide = 4096;

const std::vector<uint8_t>& SamplePicture() {
    static const std::vector<uint8_t> p = calv::sample::SamplePicture(kSide, kSide);
    return p;
}

// The canvas is made once and kept: every effect benchmark starts from the sample picture.
void PrepareCanvas() {
    static bool made = false;
    if (!made) {
        CVX_SetRandomSeed(5);
        CVX_CreateImage(nullptr, kSide, kSide, 16, 0);
        CVX_CreateLayer(1, kSide, kSide);
        CVX_CreateLayer(2, kSide, kSide);
        CVX_SetLayer(2);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        made = true;
    }
    CVX_LoadRGBA32Layer(SamplePicture().data(), kSide * 4, 2, 0, 0, kSide, kSide, 0);
    CVX_ClearMask(0, 0, 0);
    CVX_IPLUpdateSrcBuffer32();
}

// The displacements, patterns, backgrounds and textures read a sample script (run from the
// repository's top folder, as scripts/bench.sh does).
void BM_Effect(benchmark::State& state, std::string name) {
    PrepareCanvas();
    const char* path = name.rfind("Displacement Bump", 0) == 0 ? "data/scripts/maps/ripples.script"
                       : name == "Pattern Explorer"            ? "data/scripts/patterns/material/bricks.script"
                       : name.rfind("Backgrounds", 0) == 0     ? "data/scripts/backgrounds/nature/sky.script"
                       : name.rfind("Texturize", 0) == 0       ? "data/scripts/textures/material/canvas.script"
                                                               : "";
    for (auto _ : state)
        CVX_IPLImageProcess(0, name.c_str(), 4321, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 200, 80, 40,
                            path);
}

// The yardstick for "Gaussian Blur": OpenCV's own blur of the same RGBA32 picture at the
// sigma the effect uses for slider 1 at 50 % (radius 20.6).
void BM_OpenCVGaussianBlur(benchmark::State& state) {
    calv::OpenCvSingleThreaded();
    std::vector<uint8_t> source = SamplePicture(), destination(source.size());
    const cv::Mat s = calv::ViewOf(calv::BytePicture::packed(source.data(), kSide, kSide, 4));
    cv::Mat d = calv::ViewOf(calv::BytePicture::packed(destination.data(), kSide, kSide, 4));
    for (auto _ : state) cv::GaussianBlur(s, d, cv::Size(0, 0), 20.6);
}
BENCHMARK(BM_OpenCVGaussianBlur)->Unit(benchmark::kMillisecond);

// "Patternizer" at its heaviest: a tile the size of the canvas through every distortion of
// the tile chain (turn, waves, sine, twirl, tilt, kaleidoscope).
void BM_PatternizerWholeChain(benchmark::State& state) {
    PrepareCanvas();
    for (auto _ : state)
        CVX_IPLImageProcess(0, "Patternizer", 4321, 300, 300, 300, 700, 700, 1000, 0, 0, 0, 1, 0, 0, 0, 0, 200, 80, 40,
                            "");
}
BENCHMARK(BM_PatternizerWholeChain)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (const calv::EffectRow& row : calv::EffectTable())
        if (row.step)
            benchmark::RegisterBenchmark((std::string("Effect/") + row.name).c_str(), BM_Effect, std::string(row.name))
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
