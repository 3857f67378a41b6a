// The paint-script player: plays a paint script a Lua filter wrote with the engine's brush
// on a white canvas and writes the picture as PNG.
//
//     calvcore_paint_player <script.srp> <out.png> [width height]
//     calvcore_paint_player --effects      the effects a Filter record can name, numbered
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "api/calvcore.h"
#include "host/paint_script.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: calvcore_paint_player <script.srp> <out.png> [width height]\n"
                 "       calvcore_paint_player --effects\n");
    return 2;
}

// Accepts only a whole decimal number from 1 to 10000 with nothing after it: "640" passes, while
// "640px" stops short of the end and "0" is out of range; on failure side keeps its old value.
bool ReadSide(const char* text, int32_t& side) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 1 || v > 10000) return false;
    side = int32_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The effect list is numbered from 1, the same numbering a Filter record uses when it names
    // its effect by number.
    if (argc == 2 && std::strcmp(argv[1], "--effects") == 0) {
        int number = 0;
        for (const std::string& name : calv::paint::EffectNames()) std::printf("%4d  %s\n", ++number, name.c_str());
        return 0;
    }
    // Width and height come as a pair or not at all; without them the canvas is 1024 x 768.
    if (argc != 3 && argc != 5) return Usage();
    int32_t width = 1024, height = 768;
    if (argc == 5 && (!ReadSide(argv[3], width) || !ReadSide(argv[4], height))) {
        std::fprintf(stderr, "calvcore_paint_player: width and height are whole numbers from 1 to 10000\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "calvcore_paint_player: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    if (!calv::paint::CreatePlayerCanvas(width, height)) {
        std::fprintf(stderr, "calvcore_paint_player: no %d x %d canvas (%s)\n", width, height, CVX_GetLastError());
        return 1;
    }
    // Script problems are printed but leave the exit status at 0; only a missing canvas or a
    // failed write gives 1.
    for (const std::string& problem : calv::paint::PlayPaintScript(text.str(), width, height))
        std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
    // The page is written while the canvas still exists; the engine and image are released
    // afterwards, whether or not the write worked.
    const bool written = CVX_SavePageToFileRGB24(argv[2], ".png", 72) == 1;
    CVX_IPLExit();
    CVX_DeleteImage();
    if (!written) {
        std::fprintf(stderr, "calvcore_paint_player: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
