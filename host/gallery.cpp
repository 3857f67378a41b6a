// The effect gallery: runs effects on the sample picture through the C API, one PNG each
// (the current layer, alpha kept), named after the effect, and renders every sample script
// file under data/scripts and every sample Lua filter under data/lua. With names after the
// output folder it runs those effects only.
// It prints each picture's name; scripts/gallery.sh lays them out as a labelled contact
// sheet. Run from the repository's top folder (the displacement effects read their maps
// from data/scripts/maps).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/calvcore.h"
#include "core/picture_view.h"
#include "effects/effect_table.h"
#include "host/paint_script.h"
#include "host/sample_picture.h"
#include "imaging/named_resize.h"
#include "imaging/effect_scripts/script_files.h"

namespace {

constexpr int32_t W = 320, H = 240;

std::string FileName(const std::string& effect) {
    std::string s;
    for (char c : effect) s += (c == ' ' || c == '/') ? '_' : c;
    return s + ".png";
}

// The file an effect reads, where it reads one.
const char* PathFor(const std::string& effect) {
    if (effect.rfind("Displacement Bump", 0) == 0) return "data/scripts/maps/ripples.script";
    if (effect == "Pattern Explorer") return "data/scripts/patterns/material/bricks.script";
    if (effect.rfind("Backgrounds", 0) == 0) return "data/scripts/backgrounds/nature/sky.script";
    if (effect.rfind("Texturize", 0) == 0) return "data/scripts/textures/material/canvas.script";
    return "";
}

// The sliders an effect runs at: mid-range, except for the geometric effects, which are
// neutral at 50 % (their corners and centres do not move there).
std::vector<int32_t> SlidersFor(const std::string& effect) {
    static const char* const kMovedAway[] = {"Perspective", "Warp", "Warp Edge", "Warp 3 Point", "Stretch",
                                             "Stretch Edge", "Vertical Pivot", "Horizontal Pivot", "Skew",
                                             "Elliptical", "Lens", "Marble", "Offset", "Pinch", "Ripple", "Spin",
                                             "Spin Wave", "Wave", "Wow", "Zig Zag"};
    for (const char* name : kMovedAway)
        if (effect == name) return {300, 750, 700, 300, 650, 400};
    return {500, 500, 500, 500, 500, 500};
}

// Every sample script rendered at its own size; its label is its path under data/scripts.
int RenderSampleScripts(const std::string& out) {
    const std::filesystem::path root = "data/scripts";
    if (!std::filesystem::is_directory(root)) return 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path().extension() == ".script") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int failures = 0;
    for (const auto& file : files) {
        const std::string label = "script " + std::filesystem::relative(file, root).replace_extension().string();
        calv::Script script;
        calv::ScriptError error;
        std::vector<uint8_t> picture;
        bool ok = calv::LoadScriptFile(file.c_str(), script, error);
        if (ok) {
            picture.resize(size_t(script.width) * size_t(script.height) * 4);
            ok =
                calv::RenderScript(script, calv::BytePicture::packed(picture.data(), script.width, script.height, 4)) &&
                CVX_WriteToFileRGBA32(picture.data(), script.width, script.height,
                                      (out + "/" + FileName(label)).c_str(), ".png", 72) == 1;
        }
        if (!ok) {
            std::fprintf(stderr, "gallery: %s does not render\n", file.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", label.c_str());
    }
    return failures;
}

// Every resize method enlarging one 32 x 32 crop of the sample picture (the roof's edge, the
// wall and the striped window) four times, named "resize <method>"; scripts/gallery.sh lays
// them side by side.
int RenderResizeMethods(const std::string& out, const std::vector<uint8_t>& picture) {
    static const char* const kMethods[] = {"Nearest Neighbor", "Bilinear", "Bicubic", "Area Average", "Box",
                                           "Triangle",         "Hermite",  "Bell",    "B-Spline",     "Gaussian",
                                           "Mitchell",         "Catrom",   "Cubic 1", "Cubic 2",      "Hamming",
                                           "Hanning",          "Lanczos3", "Sinc"};
    constexpr int32_t kCrop = 32, kLeft = 66, kTop = 118, kScale = 4;
    std::vector<uint8_t> crop(size_t(kCrop) * kCrop * 4), big(size_t(kCrop * kScale) * (kCrop * kScale) * 4);
    for (int32_t y = 0; y < kCrop; ++y)
        std::copy_n(&picture[(size_t(kTop + y) * W + kLeft) * 4], kCrop * 4, &crop[size_t(y) * kCrop * 4]);
    int failures = 0;
    for (const char* method : kMethods) {
        const std::string label = std::string("resize ") + method;
        if (!calv::ResizeByName(calv::ConstBytePicture::packed(crop.data(), kCrop, kCrop, 4), calv::BytePicture::packed(big.data(), kCrop * kScale, kCrop * kScale, 4), method) ||
            CVX_WriteToFileRGBA32(big.data(), kCrop * kScale, kCrop * kScale, (out + "/" + FileName(label)).c_str(),
                                  ".png", 72) != 1) {
            std::fprintf(stderr, "gallery: %s does not render\n", label.c_str());
            ++failures;
            continue;
        }
        std::printf("%s\n", label.c_str());
    }
    return failures;
}

// Every sample Lua filter of data/lua through the effect entry ("Lua Filter"), on the sample
// picture with slider 1 at 25 % and the rest at 50 %; a filter that paints has its paint
// script played onto a white canvas as well, and one that only sets the mask is shown by
// its mask.
int RunSampleFilters(const std::string& out, const std::vector<uint8_t>& picture);

bool WriteLayer(const std::string& path) {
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
    const bool everything = names.empty();
    if (everything)
        for (const calv::EffectRow& row : calv::EffectTable())
            if (row.step) names.emplace_back(row.name);

    const std::vector<uint8_t> picture = calv::sample::SamplePicture(W, H);
    CVX_IPLInit(0);
    CVX_SetRandomSeed(1234);
    CVX_CreateImage(nullptr, W, H, 16, 0);
    CVX_CreateLayer(1, W, H);
    CVX_CreateLayer(2, W, H);
    CVX_SetLayer(2);
    CVX_LoadRGBA32Layer(picture.data(), W * 4, 2, 0, 0, W, H, 0);
    if (!WriteLayer(out + "/original.png")) {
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
        const std::vector<int32_t> s = SlidersFor(name);
        CVX_IPLImageProcess(0, name.c_str(), 4321, s[0], s[1], s[2], s[3], s[4], s[5], 0, 0, 0, 0, 0, 0, 0, 0, 200, 80,
                            40, PathFor(name));
        if (!WriteLayer(out + "/" + FileName(name))) ++failures;
        std::printf("%s\n", name.c_str());
    }
    if (everything) failures += RunSampleFilters(out, picture) + RenderResizeMethods(out, picture);
    CVX_IPLFreeSrcBuffer32();
    CVX_IPLFreeDstBuffer32();
    CVX_DeleteImage();
    CVX_IPLExit();
    if (everything) failures += RenderSampleScripts(out);
    return failures ? 1 : 0;
}

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The mask as a grey picture: white where selected.
bool WriteMask(const std::string& path) {
    std::vector<uint16_t> mask(size_t(W) * H);
    CVX_GetMaskData16(mask.data());
    std::vector<uint8_t> p(size_t(W) * H * 4);
    for (size_t i = 0; i < mask.size(); ++i) {
        const uint8_t v = uint8_t(mask[i] >> 8);
        p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = v, p[i * 4 + 3] = 255;
    }
    return CVX_WriteToFileRGBA32(p.data(), W, H, path.c_str(), ".png", 72) == 1;
}

int RunSampleFilters(const std::string& out, const std::vector<uint8_t>& picture) {
    const std::filesystem::path root = "data/lua";
    if (!std::filesystem::is_directory(root)) return 0;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(root))
        if (entry.path().extension() == ".lua") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const std::string start = out + "/";
    CVX_SetStartDir(start.c_str());
    int failures = 0;
    for (const auto& file : files) {
        const std::string name = file.stem().string(), label = "lua " + name;
        CVX_LoadRGBA32Layer(picture.data(), W * 4, 2, 0, 0, W, H, 0);
        CVX_ClearMask(0, 0, 0);
        std::filesystem::remove(start + "scripts/luapaint.srp");
        CVX_SetLastError("");
        CVX_IPLImageProcess(0, "Lua Filter", 0, 250, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            file.c_str());
        if (*CVX_GetLastError()) {
            std::fprintf(stderr, "gallery: %s: %s\n", file.c_str(), CVX_GetLastError());
            ++failures;
        }
        const bool maskOnly = name.rfind("mask", 0) == 0;
        if (!(maskOnly ? WriteMask(out + "/" + FileName(label)) : WriteLayer(out + "/" + FileName(label)))) ++failures;
        std::printf("%s\n", label.c_str());
        const std::string painted = ReadText(start + "scripts/luapaint.srp");
        if (painted.empty()) continue;
        // The paint script played on a canvas of its own; the gallery's canvas comes back after.
        const std::string played = label + " played";
        calv::paint::CreatePlayerCanvas(W, H);
        calv::paint::PlayPaintScript(painted, W, H);
        std::vector<uint8_t> p(size_t(W) * H * 4);
        CVX_GetRGBA32Layer(p.data(), W * 4, 1);
        if (CVX_WriteToFileRGBA32(p.data(), W, H, (out + "/" + FileName(played)).c_str(), ".png", 72) != 1) ++failures;
        std::printf("%s\n", played.c_str());
        CVX_CreateImage(nullptr, W, H, 16, 0);
        CVX_CreateLayer(1, W, H);
        CVX_CreateLayer(2, W, H);
        CVX_SetLayer(2);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
    }
    return failures;
}

}  // namespace
