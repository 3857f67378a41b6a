// The numbered distortions and filters of the effect-script library on a 4096 x 4096
// picture, one core, at the slot values the effect entry passes at mid-range sliders
// (Script/<number>-<name> in the figures; one run is one call on a fresh copy of the
// sample picture, the copy not timed).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/sample_picture.h"
#include "imaging/effect_scripts/numbered_effects.h"

namespace {

constexpr int32_t kSide = 4096;

const std::vector<uint8_t>& SamplePicture() {
    static const std::vector<uint8_t> p = calv::sample::SamplePicture(kSide, kSide);
    return p;
}

struct ScriptCase {
    int32_t number;
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> slots;
};

// Slots as the effect entry forms them with every slider at 50 (and 50 % of 4096 where a
// slot is in pixels).
const ScriptCase kCases[] = {
    {6, "twirl", {{3, 90}, {4, 1}, {5, 1}, {7, 0}}},
    {13, "sine distortion", {{3, 2048}, {4, 2048}, {5, 16}, {6, 16}, {7, 2047}, {8, 2047}, {9, 0}}},
    {16, "waves", {{3, 500}, {4, 250}, {5, 0}, {6, 180}}},
    {17, "divider", {{3, 50}, {4, 50}}},
    {18, "carpet", {{3, 250}, {4, 250}}},
    {19, "edge", {{3, 127}, {4, 50}, {5, 50}}},
    {22, "voxel", {{3, 54}}},
    {23, "emboss", {{3, 128}, {4, 180}, {5, 90}, {7, 50}}},
    {25, "maximum", {{3, 13}}},
    {26, "minimum", {{3, 13}}},
    {27, "bump", {{3, 128}, {4, 26}, {5, 0}}},
    {28, "colorize", {{3, 127}, {4, 127}, {5, 127}}},
    {39, "glass tiles", {{3, 4321}, {4, 500}, {5, 12}}},
    {49, "kaleidoscope", {{3, 2048}, {4, 2048}, {5, 16}, {6, 0}}},
    {50, "zoom", {{3, 501}, {4, 0}, {5, 0}, {7, 0}}},
    {51, "rotate", {{3, 30}, {4, 100}}},
    {52, "seamless", {{3, 150}}},
    {54, "tilt", {{3, 500}, {4, -500}}},
    {56, "scratch", {{3, 4321}, {4, 50}, {5, 200}, {6, 180}, {7, 0}, {9, 0}}},
};

void RunScript(benchmark::State& state, const ScriptCase& c) {
    std::vector<uint8_t> picture(SamplePicture().size());
    calv::ScriptRun run;
    run.add(c.number);
    for (auto [slot, value] : c.slots) run.set(slot, value);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.data(), SamplePicture().data(), picture.size());
        state.ResumeTiming();
        if (!run.execute(calv::BytePicture::packed(picture.data(), kSide, kSide, 4)))
            state.SkipWithError("the effect did not run");
        benchmark::DoNotOptimize(picture.data());
    }
}

const bool registered = [] {
    for (const ScriptCase& c : kCases) {
        const std::string name = "Script/" + std::to_string(c.number) + "-" + c.name;
        benchmark::RegisterBenchmark(name.c_str(), RunScript, c)->Unit(benchmark::kMillisecond)->Iterations(3);
    }
    return true;
}();

}  // namespace
