// Whole-picture work gives the same bytes at any worker count: one scene, painted and read
// back through the C API at 1, 2 and 3 workers.
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace calv::test {
namespace {

// Large enough that every whole-picture step is cut into many bands.
constexpr int32_t kW = 613, kH = 411;

using Bytes = std::vector<uint8_t>;

// A picture whose colours and alpha vary across the canvas, different for each seed.
Bytes SamplePicture(int32_t w, int32_t h, int32_t seed, int32_t channels = 4) {
    Bytes p(size_t(w) * size_t(h) * size_t(channels));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
            q[0] = uint8_t(x * (3 + seed) + y);
            q[1] = uint8_t(y * (2 + seed) ^ x);
            q[2] = uint8_t((x * y) >> (seed % 5));
            if (channels == 4) q[3] = uint8_t(((x + 2 * y) * (seed + 1)) % 256);
        }
    return p;
}

struct Step {
    std::string what;
    Bytes bytes;
};

class WorkerCountTest : public EngineTest {
protected:
    static Bytes readLayer(int32_t slot, int32_t w = kW, int32_t h = kH) {
        Bytes p(size_t(w) * size_t(h) * 4);
        CVX_GetRGBA32Layer(p.data(), w * 4, slot);
        return p;
    }
    static Bytes flatten(int32_t w, int32_t h) {
        std::vector<uint16_t> merged(size_t(w) * size_t(h) * 4);
        CVX_Merge(merged.data());
        Bytes b(merged.size() * 2);
        std::memcpy(b.data(), merged.data(), b.size());
        return b;
    }
    static Bytes render(int32_t scale, float zoom, int32_t viewW, int32_t viewH) {
        Bytes v(size_t(viewW) * size_t(viewH) * 3, 0xEE);
        CVX_SetScale(scale, zoom);
        CVX_SetViewSize(viewW, viewH);
        CVX_Render(v.data(), viewW * 3, 0, 0, kW, kH);
        return v;
    }
    static int32_t runEffect(const char* name, int32_t s0, int32_t s1, int32_t s2) {
        return CVX_IPLImageProcess(0, name, 0, s0, s1, s2, 500, 500, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    }

    // The scene, painted from a fresh engine; every step's bytes in order.
    static std::vector<Step> scene(int32_t workers) {
        reset();
        CVX_SetWorkerCount(workers);
        EXPECT_EQ(CVX_GetWorkerCount(), workers);
        CVX_SetRandomSeed(11);
        CVX_CreateImage(nullptr, kW, kH, 32, 0);
        std::vector<Step> steps;
        auto keep = [&](const std::string& what, Bytes b) { steps.push_back({what, std::move(b)}); };

        // Layers in several modes and opacities; slot 4 masks slot 3.
        struct LayerSetup {
            int32_t slot, opacity;
            const char* mode;
        } layers[] = {{1, 100, "Normal"},     {2, 80, "Multiply"}, {3, 65, "Soft Light"},
                      {4, 100, "Layer Mask"}, {5, 55, "Screen"},   {6, 100, "Normal"}};
        for (const LayerSetup& l : layers) {
            EXPECT_EQ(CVX_CreateLayer(l.slot, kW, kH), 1);
            CVX_SetLayerOptions(l.slot, 1, 0, l.opacity, l.mode);
            const Bytes p = SamplePicture(kW, kH, l.slot);
            CVX_LoadRGBA32Layer(p.data(), kW * 4, l.slot, 0, 0, kW, kH, 0);
        }
        // A selection that fades across the canvas gates the loads and write-backs below.
        std::vector<uint16_t> selection(size_t(kW) * size_t(kH));
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) selection[size_t(y) * kW + size_t(x)] = uint16_t((x * 97 + y * 31) * 7);
        CVX_SetMaskData16(selection.data());
        CVX_EnableMask(1);

        // Whole-layer loads through the mask, into slot 5.
        CVX_SetLayer(5);
        const Bytes rgba = SamplePicture(kW, kH, 9), rgb = SamplePicture(kW, kH, 10, 3);
        CVX_LoadRGBA32(rgba.data(), kW * 4, 1);
        CVX_LoadRGB24(rgb.data(), kW * 3, 1);
        keep("masked loads", readLayer(5));

        // Strokes on slot 6, straight into the layer and through the paint layer.
        CVX_SetLayer(6);
        CVX_SetSize(24);
        CVX_SetAlpha(80);
        CVX_SetTool(1.0f, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        for (int32_t x = 10; x < kW - 10; x += 7) CVX_DrawDabGrit(x, 40 + x / 3, 200 << 8, 60 << 8, 40 << 8);
        CVX_CreatePaintLayer(70, "Normal");
        for (int32_t y = 10; y < kH - 10; y += 5) CVX_DrawDabGrit(kW / 2 + y / 4, y, 30 << 8, 80 << 8, 220 << 8);
        keep("render with a stroke in progress", render(1, 1.0f, kW, kH));
        CVX_MergePaintLayer(6);
        keep("strokes", readLayer(6));

        // Effects on the work images, written back through the mask.
        CVX_SetLayer(3);
        CVX_IPLAllocSrcBuffer32();
        CVX_IPLAllocDstBuffer32();
        runEffect("Gaussian Blur", 300, 0, 0);
        CVX_IPLAllocSrcBuffer32();
        runEffect("Adjust HSL", 700, 300, 600);
        CVX_IPLAllocSrcBuffer32();
        runEffect("Hyper Contrast", 600, 400, 0);
        keep("effects", readLayer(3));
        CVX_SetLayer(5);
        CVX_IPLAllocSrcBuffer32();
        runEffect("Grayscale", 0, 0, 0);
        keep("grey effect", readLayer(5));
        Bytes rgb24(size_t(kW) * size_t(kH) * 3);
        CVX_GetRGB24(rgb24.data(), kW * 3);
        keep("RGB24 read", rgb24);

        // The views and the flattened canvas.
        keep("1:1 view", render(1, 1.0f, kW, kH));
        keep("reduced view", render(1, 2.5f, kW * 2 / 5 + 1, kH * 2 / 5 + 1));
        keep("magnified view", render(3, 1.0f, kW, kH));
        keep("flatten", flatten(kW, kH));

        // A merge of one layer into another, then every layer resized.
        CVX_MergeLayer(5, 2);
        keep("merged layer", readLayer(2));
        const int32_t w = kW * 2 / 3, h = kH * 3 / 4;
        CVX_IPLResize(w, h, "Lanczos3");
        CVX_NewSize(nullptr, w, h, 32, 0);  // the canvas follows its layers, as a host makes it
        for (int32_t slot : {1, 3, 6}) keep("resized slot " + std::to_string(slot), readLayer(slot, w, h));
        keep("flatten after resize", flatten(w, h));

        // The extents of the paint on an empty layer.
        EXPECT_EQ(CVX_CreateLayer(7, w, h), 1);
        CVX_SetLayer(7);
        // The new size dropped the brush's work areas: the tool is chosen again.
        CVX_SetSize(24);
        CVX_SetTool(1.0f, 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
        for (int32_t x = w / 3; x < w / 2; x += 9) CVX_DrawDabGrit(x, h / 2 + x / 5, 90 << 8, 200 << 8, 40 << 8);
        int32_t extents[4] = {};
        CVX_FindDataExtentsLayer(7, &extents[0], &extents[1], &extents[2], &extents[3]);
        EXPECT_GT(extents[0], 0);
        EXPECT_LT(extents[2], w - 1);
        Bytes extentBytes(sizeof extents);
        std::memcpy(extentBytes.data(), extents, sizeof extents);
        keep("painted extents", extentBytes);
        CVX_SetWorkerCount(0);
        return steps;
    }
};

// Index of the first byte where two byte strings differ, or -1.
int64_t FirstDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return int64_t(i);
    return -1;
}

TEST_F(WorkerCountTest, TheSceneIsTheSameBytesAtOneTwoAndThreeWorkers) {
    const std::vector<Step> one = scene(1);
    // The scene is not blank: its flattening holds thousands of colours and its view is
    // not one byte repeated.
    for (const Step& s : one) {
        if (s.what == "flatten") {
            std::set<uint64_t> colours;
            for (size_t i = 0; i + 8 <= s.bytes.size(); i += 8) {
                uint64_t c;
                std::memcpy(&c, &s.bytes[i], 8);
                colours.insert(c);
            }
            EXPECT_GT(colours.size(), 5000u);
        }
        if (s.what == "1:1 view" || s.what == "reduced view" || s.what == "magnified view") {
            EXPECT_LT(std::count(s.bytes.begin(), s.bytes.end(), 0xEE), int64_t(s.bytes.size() / 50)) << s.what;
            EXPECT_GT(std::set<uint8_t>(s.bytes.begin(), s.bytes.end()).size(), 200u) << s.what;
        }
    }
    for (int32_t workers : {2, 3}) {
        const std::vector<Step> many = scene(workers);
        ASSERT_EQ(many.size(), one.size());
        for (size_t k = 0; k < one.size(); ++k)
            EXPECT_EQ(FirstDifference(one[k].bytes, many[k].bytes), -1)
                << one[k].what << " at " << workers << " workers (" << one[k].bytes.size() << " bytes)";
    }
}

// A band that cannot have its scratch row fails on whichever thread runs it; the export's
// guard reports it, and the engine goes on.
TEST_F(WorkerCountTest, AFailedBandReachesTheExportsGuard) {
    for (int32_t workers : {1, 2, 3}) {
        reset();
        CVX_SetWorkerCount(workers);
        makeCanvas(kW, kH);
        Bytes p = SamplePicture(kW, kH, 4);
        for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
        CVX_SetLastError("");
        FailBlocksForTesting(0, 1);
        CVX_LoadRGBA32Layer_BAD(p.data(), 0, 2, 0, 0, 0);
        FailBlocksForTesting(0, 0);
        EXPECT_STREQ(CVX_GetLastError(), "LoadRGBA32Layer Excpt") << workers << " workers";
        CVX_LoadRGBA32Layer_BAD(p.data(), 0, 2, 0, 0, 0);
        EXPECT_EQ(readLayer(2), p) << workers << " workers";
    }
}

// A host may narrow a 16-bit picture into 8 bits in its own buffer: each output row lands
// on input rows above it, which another band may still be reading, so such a call keeps its
// rows in order. (Whether a band overtakes another is a matter of timing: the call is made
// many times to give a wrong split every chance to show.)
TEST_F(WorkerCountTest, NarrowingInPlaceGivesWhatACopyGives) {
    CVX_SetWorkerCount(3);
    std::vector<uint16_t> wide(size_t(kW) * size_t(kH) * 4);
    Bytes copy(size_t(kW) * size_t(kH) * 4);
    for (uint32_t round = 0; round < 40; ++round) {
        for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint16_t((i + round) * 2654435761u >> 7);
        CVX_RGBA64RectToRGBA32(wide.data(), 0, 0, kW, kH, kW, 0, copy.data());
        CVX_RGBA64RectToRGBA32(wide.data(), 0, 0, kW, kH, kW, 0, reinterpret_cast<uint8_t*>(wide.data()));
        ASSERT_EQ(std::memcmp(wide.data(), copy.data(), copy.size()), 0) << "round " << round;
    }
}

TEST_F(WorkerCountTest, CountsAreHeldAndDefaultToTheMachine) {
    const int32_t machine = CVX_GetWorkerCount();
    EXPECT_GE(machine, 1);
    EXPECT_LE(machine, 8);
    struct Case {
        int32_t set, get;
    } cases[] = {{1, 1}, {2, 2}, {64, 64}, {1000, 64}, {0, machine}, {-3, machine}};
    for (const Case& c : cases) {
        CVX_SetWorkerCount(c.set);
        EXPECT_EQ(CVX_GetWorkerCount(), c.get) << c.set;
    }
}

}  // namespace
}  // namespace calv::test
