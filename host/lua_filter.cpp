// Runs a Lua filter script over the sample picture (or a blank white canvas) as a host
// would, and writes the result as PNG. What the script says to the user is printed. A
// script that paints writes its paint script under the start folder (the working folder
// unless --start gives another): scripts/luapaint.srp, which calvcore_paint_player plays.
//
//   calvcore_lua_filter <script.lua> <out.png> [--size W H] [--blank] [--start DIR]
//                       [--sliders s1 s2 s3 s4 s5 s6 (per mille)]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calvcore.h"
#include "sample_picture.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <script.lua> <out.png> [--size W H] [--blank] [--start DIR] "
                     "[--sliders s1 .. s6]\n",
                     argv[0]);
        return 2;
    }
    const char* script = argv[1];
    const char* out = argv[2];
    int32_t w = 640, h = 480;
    bool blank = false;
    std::string start = "./";
    int32_t sliders[6] = {500, 500, 500, 500, 500, 500};
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--size" && i + 2 < argc) {
            w = std::atoi(argv[++i]);
            h = std::atoi(argv[++i]);
        } else if (a == "--blank") {
            blank = true;
        } else if (a == "--start" && i + 1 < argc) {
            start = argv[++i];
        } else if (a == "--sliders" && i + 6 < argc) {
            for (int32_t& s : sliders) s = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "lua filter: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    if (w <= 0 || h <= 0 || w > 10000 || h > 10000) {
        std::fprintf(stderr, "lua filter: the size must be 1..10000 a side\n");
        return 2;
    }
    CVX_SetMessageCallback(
        [](int32_t kind, const char* caption, const char* text, void*) {
            static const char* const kinds[] = {"message", "error", "debug"};
            std::printf("%s: %s%s%s\n", kinds[kind >= 0 && kind < 3 ? kind : 0], caption, *caption ? ": " : "", text);
        },
        nullptr);
    CVX_SetStartDir(start.c_str());
    CVX_CreateImage(nullptr, w, h, 16, 0);
    CVX_CreateLayer(1, w, h);
    CVX_CreateLayer(2, w, h);
    CVX_SetLayer(2);
    std::vector<uint8_t> picture = blank ? std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255) : calv::sample::SamplePicture(w, h);
    CVX_LoadRGBA32Layer(picture.data(), w * 4, 2, 0, 0, w, h, 0);
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLAllocDstBuffer32();
    CVX_IPLUpdateSrcBuffer32();
    CVX_LuaFilterRun(script, sliders[0], sliders[1], sliders[2], sliders[3], sliders[4], sliders[5], 0, 0, 0, 0, 0, 0,
                     0, 0);
    const bool failed = *CVX_GetLastError() != 0;
    CVX_GetRGBA32Layer(picture.data(), w * 4, 2);
    if (CVX_WriteToFileRGBA32(picture.data(), w, h, out, ".png", 72) != 1) {
        std::fprintf(stderr, "lua filter: cannot write %s\n", out);
        return 1;
    }
    CVX_DeleteImage();
    return failed ? 1 : 0;
}
