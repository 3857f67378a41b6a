// The effect gallery: runs effects on the sample picture through the C API, one PNG each
// (the current layer, alpha kept), named after the effect. With no names after the output
// folder it runs every effect that has a step. scripts/gallery.sh lays the pictures out
// as a labelled contact sheet.
#include <cstdio>
#include <string>
#include <vector>

#include "api/calvcore.h"
#include "effects/effect_table.h"
#include "host/sample_picture.h"

namespace {

constexpr int32_t W = 320, H = 240;

std::string fileName(const std::string& effect) {
    std::string s;
    for (char c : effect) s += (c == ' ') ? '_' : c;
    return s + ".png";
}

bool writeLayer(const std::string& path) {
    std::vector<uint8_t> p(size_t(W) * H * 4);
    CVX_GetRGBA32Layer(p.data(), W * 4, 2);
    return CVX_WriteToFileRGBA32(p.data(), W, H, path.c_str(), ".png", 72) == 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder> [effect name ...]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty())
        for (const calv::EffectRow& row : calv::effectTable())
            if (row.step) names.emplace_back(row.name);

    const std::vector<uint8_t> picture = calv::sample::picture(W, H);
    CVX_IPLInit(0);
    CVX_SetRandomSeed(1234);
    CVX_CreateImage(nullptr, W, H, 16, 0);
    CVX_CreateLayer(1, W, H);
    CVX_CreateLayer(2, W, H);
    CVX_SetLayer(2);
    CVX_LoadRGBA32Layer(picture.data(), W * 4, 2, 0, 0, W, H, 0);
    if (!writeLayer(out + "/original.png")) {
        std::fprintf(stderr, "gallery: cannot write into %s\n", out.c_str());
        return 1;
    }
    int failures = 0;
    for (const std::string& name : names) {
        // Every effect starts from the sample picture and an open mask, at mid-range settings.
        CVX_LoadRGBA32Layer(picture.data(), W * 4, 2, 0, 0, W, H, 0);
        CVX_ClearMask(0, 0, 0);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        CVX_IPLImageProcess(0, name.c_str(), 4321, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 200, 80, 40,
                            "");
        if (!writeLayer(out + "/" + fileName(name))) ++failures;
        std::printf("%s\n", name.c_str());
    }
    CVX_IPLFreeSrcBuffer32();
    CVX_IPLFreeDstBuffer32();
    CVX_DeleteImage();
    CVX_IPLExit();
    return failures ? 1 : 0;
}
