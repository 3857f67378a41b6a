// The numbered generators on a 4096 x 4096 photo-like picture, one core, with the slot values
// the generator effects pass at every slider at 50 %, the host's first choice of style and
// colour (200, 80, 40). ScriptGenerator/<number>-<name> in the figures; one run is one call
// (the picture is restored between runs, outside the timing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sample_picture.h"
#include "imaging/effect_scripts/numbered_effects.h"
#include "imaging/opencv_setup.h"

namespace {

// Picture side in pixels; the area 4096 * 4096 = 16777216 sets the area units in
// BM_ScriptGenerator.
constexpr int32_t kSide = 4096;

// What a generator effect hands its script: sliders as percentages p, the area units of the
// picture (one per 1000 and per 10000 pixels), the host's random value and colour.
struct Call {
    // Slider percentage used by every slot formula: Trunc(p * 10) = 500, Trunc(p * 0.25) = 12,
    // Trunc(p + 1) = 51.
    double p = 50;
    // Random value; most generators put it in slot 3.
    int32_t seed = 4321;
    // Placeholders only: BM_ScriptGenerator overwrites both with floor(area / 1000) = 16777 and
    // floor(area / 10000) = 1677.
    double u1000 = 1, u10000 = 1;
    // Written into three consecutive slots by PutColour.
    int32_t red = 200, green = 80, blue = 40;
};

// number picks the effect through ScriptRun::add, and slots writes its slot values from a Call
// once, before the timing loop.
struct Generator {
    int32_t number;
    const char* name;
    void (*slots)(calv::ScriptRun&, const Call&);
};

// Drops the fraction toward zero, so 50 * 0.25 = 12.5 becomes 12.
int32_t Trunc(double v) { return int32_t(v); }
// Red, green and blue go into slots first, first + 1 and first + 2; for example, first = 8 gives
// slots 8, 9 and 10.
void PutColour(calv::ScriptRun& run, const Call& c, int32_t first) {
    run.set(first, c.red), run.set(first + 1, c.green), run.set(first + 2, c.blue);
}

// Style 12 is the host's first choice; flags are off.
const Generator kGenerators[] = {
    {1, "lines",
     [](calv::ScriptRun& r, const Call& c) {
         // With the defaults: slot 4 = 1677 * 50 = 83850, slot 5 = 500, slot 6 = 50 * 0.01 * 360 =
         // 180, slot 7 = 12, slots 17 and 18 = 50.
         r.set(14, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 10)),
             r.set(18, Trunc(c.p)), r.set(6, Trunc(c.p * 0.01 * 360)), r.set(7, Trunc(c.p * 0.25)),
             r.set(17, Trunc(c.p)), PutColour(r, c, 8);
     }},
    {2, "circles",
     [](calv::ScriptRun& r, const Call& c) {
         // The same values as lines, but slot 6 is left unset.
         r.set(14, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 10)),
             r.set(18, Trunc(c.p)), r.set(7, Trunc(c.p * 0.25)), r.set(17, Trunc(c.p)), PutColour(r, c, 8);
     }},
    {3, "rectangles",
     [](calv::ScriptRun& r, const Call& c) {
         // Slots 5 and 6 both take 500.
         r.set(14, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 10)),
             r.set(6, Trunc(c.p * 10)), r.set(18, Trunc(c.p)), r.set(7, Trunc(c.p * 0.25)), r.set(17, Trunc(c.p)),
             PutColour(r, c, 8);
     }},
    {4, "splines",
     [](calv::ScriptRun& r, const Call& c) {
         // The style goes into slot 15 and the colour starts at slot 9; slot 5 = Trunc(50 * 0.64)
         // = 32.
         r.set(15, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 0.64)),
             r.set(7, Trunc(c.p * 10)), r.set(18, Trunc(c.p)), r.set(8, Trunc(c.p * 0.25)), r.set(17, Trunc(c.p)),
             PutColour(r, c, 9);
     }},
    {5, "plasma",
     [](calv::ScriptRun& r, const Call& c) {
         // No area unit here: slot 4 = 250, and the colour is in slots 5 to 7.
         r.set(11, 12), r.set(3, c.seed), r.set(4, Trunc(c.p * 5)), PutColour(r, c, 5);
     }},
    {11, "perlin-noise",
     [](calv::ScriptRun& r, const Call& c) {
         // Slots 4 and 5 both take 51.
         r.set(12, 12), r.set(3, c.seed), r.set(4, Trunc(c.p + 1)), r.set(5, Trunc(c.p + 1)), PutColour(r, c, 6);
     }},
    {20, "blobs",
     [](calv::ScriptRun& r, const Call& c) {
         // Slot 4 = 83850, slot 5 = 500, colour in slots 7 to 9.
         r.set(13, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 10)), PutColour(r, c, 7);
     }},
    {21, "noise",
     [](calv::ScriptRun& r, const Call& c) {
         // Slots 4 and 5 take 51, slot 6 takes 50.
         r.set(13, 12), r.set(3, c.seed), r.set(4, Trunc(c.p + 1)), r.set(5, Trunc(c.p + 1)), r.set(6, Trunc(c.p)),
             PutColour(r, c, 7);
     }},
    {24, "sine-plasma",
     [](calv::ScriptRun& r, const Call& c) {
         // This one gets no seed: slots 3 and 4 = Trunc(50 / 3) = 16, and slots 5 and 6 = 125.
         r.set(13, 12), r.set(3, Trunc(c.p * 0.33333334f)), r.set(4, Trunc(c.p * 0.33333334f)),
             r.set(5, Trunc(c.p * 2.5)), r.set(6, Trunc(c.p * 2.5)), PutColour(r, c, 7);
     }},
    {37, "worms",
     [](calv::ScriptRun& r, const Call& c) {
         // Like rectangles, except the value 50 goes into slot 16 rather than 17 and 18.
         r.set(14, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(5, Trunc(c.p * 10)),
             r.set(6, Trunc(c.p * 10)), r.set(7, Trunc(c.p * 0.25)), r.set(16, Trunc(c.p)), PutColour(r, c, 8);
     }},
    {42, "pattern",
     [](calv::ScriptRun& r, const Call& c) {
         // Neither seed nor colour is passed; slot 5 = 12 and slot 6 = 0.
         r.set(10, 12), r.set(3, Trunc(c.p)), r.set(4, Trunc(c.p)), r.set(12, Trunc(c.p)), r.set(5, Trunc(c.p * 0.25)),
             r.set(11, Trunc(c.p)), r.set(6, 0);
     }},
    {43, "points",
     [](calv::ScriptRun& r, const Call& c) {
         // The only generator that uses the per-1000 unit: slot 4 = 16777 * 50 = 838850.
         r.set(12, 12), r.set(3, c.seed), r.set(4, Trunc(c.u1000 * c.p)), r.set(5, Trunc(c.p * 0.25)),
             r.set(14, Trunc(c.p)), PutColour(r, c, 6);
     }},
    {55, "fractal-plasma", [](calv::ScriptRun& r, const Call& c) { r.set(10, 12), r.set(3, c.seed), PutColour(r, c, 4); }},
    {58, "trees",
     [](calv::ScriptRun& r, const Call& c) {
         // Slot 4 = 83850 and slot 19 = 50; the colour starts at slot 9.
         r.set(15, 12), r.set(3, c.seed), r.set(4, Trunc(c.u10000 * c.p)), r.set(19, Trunc(c.p)),
             r.set(5, Trunc(c.p * 10)), r.set(6, Trunc(c.p * 0.1)), r.set(8, Trunc(c.p * 0.25)), r.set(17, Trunc(c.p)),
             PutColour(r, c, 9);
     }},
    {59, "fibers",
     [](calv::ScriptRun& r, const Call& c) {
         // Slot 4 = 50 + 4 = 54; slots 6 and 7 both take 12.
         r.set(16, 12), r.set(3, c.seed), r.set(4, Trunc(c.p + 4)), r.set(5, Trunc(c.p * 10)),
             r.set(6, Trunc(c.p * 0.25)), r.set(12, Trunc(c.p)), r.set(7, Trunc(c.p * 0.25)), r.set(11, Trunc(c.p)),
             PutColour(r, c, 8);
     }},
};

// One registered benchmark per generator, with g pointing into kGenerators.
void BM_ScriptGenerator(benchmark::State& state, const Generator* g) {
    // Called before any work, so OpenCV inside the scripts runs on one core.
    calv::OpenCvSingleThreaded();
    // Built on the first call and shared by every generator benchmark afterwards.
    static const std::vector<uint8_t> sample = calv::sample::SamplePicture(kSide, kSide);
    std::vector<uint8_t> picture = sample;
    Call call;
    const double area = double(kSide) * kSide;
    // The 4096 x 4096 area gives 16777 and 1677; the max keeps each unit at least 1 even if the
    // area were under 1000 pixels.
    call.u1000 = std::max(1.0, std::floor(area / 1000)), call.u10000 = std::max(1.0, std::floor(area / 10000));
    calv::ScriptRun run;
    run.add(g->number);
    // Slots are set once; every iteration executes the same prepared run.
    g->slots(run, call);
    for (auto _ : state) {
        state.PauseTiming();
        // Restored while timing is paused, so each timed call starts from the untouched sample.
        std::memcpy(picture.data(), sample.data(), sample.size());
        state.ResumeTiming();
        // A false return reports an error for this benchmark.
        if (!run.execute(calv::BytePicture::packed(picture.data(), kSide, kSide, 4)))
            state.SkipWithError("the generator did not run");
    }
}

// Runs during static initialisation and registers ScriptGenerator/<number>-<name> for each table
// entry.
const bool registered = [] {
    for (const Generator& g : kGenerators)
        benchmark::RegisterBenchmark(("ScriptGenerator/" + std::to_string(g.number) + "-" + g.name).c_str(),
                                     BM_ScriptGenerator, &g)
            ->Unit(benchmark::kMillisecond);
    // The value exists only so that the lambda runs at start-up.
    return true;
}();

}  // namespace
