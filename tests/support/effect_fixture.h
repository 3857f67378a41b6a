// Effects driven as a host drives them: a canvas whose current layer holds a picture, both
// RGBA32 work images allocated, the effect run by name with a parameter block.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/sample_picture.h"
#include "support/engine_fixture.h"

namespace calv::test {

// The parameter block of the effect entry, with names; unset values are 0.
struct EffectArgs {
    std::vector<int32_t> sliders = {};  // up to six, tenths of a per cent
    int32_t option1 = 0, option2 = 0;
    std::vector<int32_t> flags = {};  // up to six
    int32_t red = 0, green = 0, blue = 0;
    int32_t randomValue = 0;
    const char* path = "";
};

class EffectTest : public EngineTest {
protected:
    // A w x h canvas whose current layer (slot 2) holds `rgba` (RGBA32, rows packed), with
    // both RGBA32 work images allocated.
    static void makePictureCanvas(int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
        makeCanvas(w, h);
        CVX_LoadRGBA32Layer(rgba.data(), w * 4, 2, 0, 0, w, h, 0);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
    }
    // The sample picture at w x h.
    static void makeSampleCanvas(int32_t w = 64, int32_t h = 48) { makePictureCanvas(w, h, sample::SamplePicture(w, h)); }
    // A w x h canvas of one colour.
    static void makeFlatCanvas(int32_t w, int32_t h, RGBA32 colour) {
        std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
        for (size_t i = 0; i < p.size(); i += 4) std::memcpy(&p[i], &colour, 4);
        makePictureCanvas(w, h, p);
    }
    static int32_t run(const char* name, const EffectArgs& a = {}) {
        std::vector<int32_t> s = a.sliders, f = a.flags;
        s.resize(6);
        f.resize(6);
        return CVX_IPLImageProcess(0, name, a.randomValue, s[0], s[1], s[2], s[3], s[4], s[5], a.option1, a.option2,
                                   f[0], f[1], f[2], f[3], f[4], f[5], a.red, a.green, a.blue, a.path);
    }
    // The effect run on a fresh 64 x 48 sample canvas (engine seed `seed`), and the layer after.
    static std::vector<uint8_t> onSample(const char* name, const EffectArgs& args, int32_t seed = 1) {
        makeSampleCanvas(64, 48);
        CVX_SetRandomSeed(seed);
        run(name, args);
        return layer();
    }
    // Two RGBA32 pictures of one size hold the same alpha everywhere.
    static bool sameAlpha(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 3; i < a.size(); i += 4)
            if (a[i] != b[i]) return false;
        return true;
    }
    // The current layer read back as RGBA32, rows packed.
    static std::vector<uint8_t> layer() {
        const Engine& e = engine();
        std::vector<uint8_t> p(size_t(e.canvas.width) * size_t(e.canvas.height) * 4);
        CVX_GetRGBA32Layer(p.data(), e.canvas.width * 4, 2);
        return p;
    }
};

}  // namespace calv::test
