// Image-brush dabs per second into the paint layer, laid as a stroke as the plain dabs of
// dab_bench.cpp are (centres one radius apart, wrapping around a 2048 x 2048 canvas): the
// picture laid once into the blend buffer, and an animated brush that takes the next frame
// of its strip, scales it to the brush and lays it before every dab. The plain dab to
// compare with is BM_DabStroke/direct_hard.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "api/calvcore.h"

namespace {

constexpr int32_t kSide = 2048;

// A side x side picture: colour by position, alpha falling off toward the corners.
std::vector<uint8_t> SamplePicture(int32_t side, int32_t width, int32_t shift) {
    std::vector<uint8_t> px(size_t(width) * side * 4);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &px[(size_t(y) * width + x) * 4];
            const int32_t dx = x % side - side / 2, dy = y - side / 2;
            p[0] = uint8_t(x * 255 / width), p[1] = uint8_t(y * 255 / side), p[2] = uint8_t(shift + x);
            p[3] = uint8_t(std::max(0, 255 - (dx * dx + dy * dy) * 255 / (side * side / 2)));
        }
    return px;
}

void SetUp(int32_t size) {
    CVX_SetRandomSeed(5);
    CVX_CreateImage(nullptr, kSide, kSide, 256, 0);
    CVX_CreateLayer(1, kSide, kSide);
    CVX_CreateLayer(2, kSide, kSide);
    CVX_SetLayer(2);
    CVX_SetSize(size);
    CVX_SetAlpha(100);
    CVX_SetDensity(200);
    CVX_SetTool(1.0f, 0, 120, 160, 0, 0, 8, 256, 0, 0, 0, 0, 0, "", "", 0);
    CVX_SetImageBrushMode(1);
    CVX_CreatePaintLayer(100, "Normal");
}

template <class BeforeDab>
void Stroke(benchmark::State& state, int32_t size, BeforeDab&& beforeDab) {
    const int32_t step = std::max(size / 2, 1);
    int32_t x = 0, y = 0;
    for (auto _ : state) {
        beforeDab();
        CVX_DrawDabGrit(x, y, 50000, 30000, 10000);
        x += step;
        y += step / 3;
        if (x >= kSide) x -= kSide;
        if (y >= kSide) y -= kSide;
    }
    state.SetItemsProcessed(state.iterations());
    CVX_DeleteImage();
}

void BM_ImageBrushDab(benchmark::State& state) {
    const int32_t size = int32_t(state.range(0));
    SetUp(size);
    const std::vector<uint8_t> px = SamplePicture(size, size, 0);
    CVX_LoadImageBrushFromRGBA32(px.data(), size, size);
    CVX_CopyFromImageBrush(0);
    Stroke(state, size, [] {});
}
BENCHMARK(BM_ImageBrushDab)->Arg(16)->Arg(64)->Arg(256);

// Eight frames of 1.5 times the brush side, scaled down for every dab.
void BM_ImageBrushAnimatedDab(benchmark::State& state) {
    const int32_t size = int32_t(state.range(0)), side = size * 3 / 2, frames = 8;
    SetUp(size);
    const std::string file = "/tmp/calv_bench_strip_" + std::to_string(::getpid()) + ".png";
    const std::vector<uint8_t> px = SamplePicture(side, side * frames, 40);
    CVX_WriteToFileRGBA32(px.data(), side * frames, side, file.c_str(), ".png", 72);
    CVX_LoadImageBrushArray(file.c_str());
    std::remove(file.c_str());
    int32_t frame = 0;
    Stroke(state, size, [&] {
        CVX_CopyFromImageBrushArray((float(frame) + 0.5f) / frames);
        CVX_CopyFromImageBrush(0);
        frame = (frame + 1) % frames;
    });
}
BENCHMARK(BM_ImageBrushAnimatedDab)->Arg(64);

}  // namespace
