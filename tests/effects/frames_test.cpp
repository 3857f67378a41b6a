// The frames around effect steps, each run with a step of the test's own: which pictures
// the step gets, what is premultiplied, which output goes back, and that a failed step
// leaves the layer alone.
#include "effects/frames.h"

#include "effects/effect_table.h"
#include "support/effect_fixture.h"

namespace calv::test {
namespace {

// What the last step saw.
FramePictures seen;
RGBA32 seenSource{};

class FramesTest : public EffectTest {
protected:
    // A 2 x 1 canvas: an opaque orange pixel and a half-transparent white one.
    void SetUp() override {
        EffectTest::SetUp();
        seen = {};
        seenSource = {};
        makePictureCanvas(2, 1, {200, 100, 0, 255, 255, 255, 255, 128});
    }
    static void runRow(Frame frame, EffectStep step, uint32_t flags) {
        const EffectRow row{"test", frame, step, flags};
        const EffectParams params;
        RunInFrame({EffectTargetOf(engine()), params, row});
    }
};

// Writes a dark blue over every pixel of the output the row names (S/D or S24/D24).
bool PaintOutputBlue(const EffectCall& call, const FramePictures& p) {
    seen = p;
    const bool rgba = call.row.frame == Frame::RGBA32;
    std::memcpy(&seenSource, p.source, rgba ? 4 : 3);
    uint8_t* out = call.row.has(kOutputDest) ? p.dest : p.source;
    for (int32_t i = 0; i < p.width * p.height; ++i) {
        uint8_t* q = out + i * (rgba ? 4 : 3);
        q[0] = 0, q[1] = 0, q[2] = 64;
        if (rgba) q[3] = 255;
    }
    return true;
}

bool FailAfterScribbling(const EffectCall& call, const FramePictures& p) {
    PaintOutputBlue(call, p);
    return false;
}

// Grey frame: G gets 50, G2 gets 200.
bool GreyPlanes(const EffectCall&, const FramePictures& p) {
    seen = p;
    for (int32_t i = 0; i < p.width * p.height; ++i) p.grey[i] = 50, p.grey2[i] = 200;
    return true;
}

TEST_F(FramesTest, RGBA32FrameWritesTheNamedOutputBack) {
    for (uint32_t flags : {0u, kOutputDest}) {
        SetUp();
        runRow(Frame::RGBA32, PaintOutputBlue, flags);
        ASSERT_EQ(seen.width, 2);
        EXPECT_EQ(seen.source, reinterpret_cast<uint8_t*>(engine().effects.source32.data()));
        EXPECT_EQ(seen.dest, reinterpret_cast<uint8_t*>(engine().effects.dest32.data()));
        EXPECT_EQ(seenSource, (RGBA32{200, 100, 0, 255})) << "the source is refreshed from the layer";
        const std::vector<uint8_t> out = layer();
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), (std::vector<uint8_t>{0, 0, 64, 255, 0, 0, 64, 255}))
            << flags;
    }
}

TEST_F(FramesTest, PremultipliedSourceAndUnpremultipliedOutput) {
    // A step that copies S to D: a premultiplied round trip brings the half-transparent
    // white back as white.
    runRow(
        Frame::RGBA32,
        [](const EffectCall&, const FramePictures& p) {
            seenSource = *reinterpret_cast<RGBA32*>(p.source + 4);
            std::memcpy(p.dest, p.source, size_t(p.width) * size_t(p.height) * 4);
            return true;
        },
        kPremultiply | kOutputDest);
    EXPECT_EQ(seenSource, (RGBA32{128, 128, 128, 128}));
    EXPECT_EQ(engine().effects.dest32.at(1, 0), (RGBA32{255, 255, 255, 128}));
    EXPECT_EQ(layer()[4], 255);
}

TEST_F(FramesTest, AsHeldSourceIsNotRefreshed) {
    const uint8_t held[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    CVX_IPLSetSrcBuffer32(held);
    runRow(Frame::RGBA32, PaintOutputBlue, kAsHeld | kOutputDest);
    EXPECT_EQ(seenSource, (RGBA32{1, 2, 3, 255}));
}

TEST_F(FramesTest, FailedStepLeavesTheLayerAlone) {
    const std::vector<uint8_t> before = layer();
    for (Frame frame : {Frame::RGBA32, Frame::RGB24}) {
        runRow(frame, FailAfterScribbling, 0);
        EXPECT_EQ(layer(), before);
    }
}

TEST_F(FramesTest, RGB24FrameKeepsTheLayersAlpha) {
    for (uint32_t flags : {0u, kOutputDest, kOutputDest | kGreyPlane}) {
        SetUp();
        runRow(Frame::RGB24, PaintOutputBlue, flags);
        EXPECT_EQ(seenSource, (RGBA32{200, 100, 0, 0})) << "S24 holds the layer's colour";
        EXPECT_EQ(seen.dest != nullptr, (flags & kOutputDest) != 0);
        EXPECT_EQ(seen.grey != nullptr, (flags & kGreyPlane) != 0);
        const std::vector<uint8_t> out = layer();
        EXPECT_EQ(out, (std::vector<uint8_t>{0, 0, 64, 255, 0, 0, 64, 128})) << flags;
    }
}

TEST_F(FramesTest, GreyFrameLaysThePlaneAsGrey) {
    for (uint32_t flags : {0u, kOutputDest, kFromRGB24}) {
        SetUp();
        runRow(Frame::Grey, GreyPlanes, flags);
        ASSERT_NE(seen.grey2, nullptr);
        const uint8_t* expectedSource = (flags & kFromRGB24)
                                            ? reinterpret_cast<uint8_t*>(engine().effects.source24.data())
                                            : reinterpret_cast<uint8_t*>(engine().effects.source32.data());
        EXPECT_EQ(seen.source, expectedSource);
        const uint8_t v = (flags & kOutputDest) ? 200 : 50;
        EXPECT_EQ(layer(), (std::vector<uint8_t>{v, v, v, 255, v, v, v, 128})) << flags;
    }
}

}  // namespace
}  // namespace calv::test
