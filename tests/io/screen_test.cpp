// Screen capture, the compositing-manager check and screen-change notices on a private Xvfb.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/xvfb_server.h"
// After the test framework: Xlib's macros (None, Bool, ...) would rename its names.
#include <X11/Xlib.h>

namespace calv::test {
namespace {

class ScreenTest : public EngineTest {
protected:
    static constexpr int W = 320, H = 240;
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(xvfb.running());
        peer = XOpenDisplay(xvfb.display().c_str());
        ASSERT_NE(peer, nullptr);
    }
    void TearDown() override {
        if (peer) XCloseDisplay(peer);
        EngineTest::TearDown();
    }
    // A window of the test's own at (x, y), filled with one colour and shown.
    Window showWindow(int x, int y, int w, int h, unsigned long rgb) {
        XSetWindowAttributes a{};
        a.background_pixel = rgb;
        a.override_redirect = True;
        const Window win = XCreateWindow(peer, DefaultRootWindow(peer), x, y, unsigned(w), unsigned(h), 0,
                                         CopyFromParent, InputOutput, CopyFromParent,
                                         CWBackPixel | CWOverrideRedirect, &a);
        XMapWindow(peer, win);
        XSync(peer, False);
        return win;
    }
    static std::vector<uint8_t> rgbaAt(const std::vector<uint8_t>& p, int w, int x, int y) {
        return {p.begin() + (y * w + x) * 4, p.begin() + (y * w + x) * 4 + 4};
    }

    XvfbServer xvfb{W, H};
    Display* peer = nullptr;
};

TEST_F(ScreenTest, CaptureFindsTheColoursOnTheScreen) {
    ASSERT_EQ(std::system("xsetroot -solid '#2040c0'"), 0);
    showWindow(40, 30, 50, 40, 0xd01020);
    showWindow(200, 150, 30, 20, 0x10e080);
    CVX_CreateImage(nullptr, 100, 100, 16, 0);
    ASSERT_EQ(CVX_ScreenCapture(), 1);
    ASSERT_EQ(CVX_GetNewRGBAWidth(), W);
    ASSERT_EQ(CVX_GetNewRGBAHeight(), H);
    EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 0);
    std::vector<uint8_t> shot(size_t(W * H * 4));
    CVX_GetNewRGBA32(shot.data());
    struct Case {
        int x, y;
        std::vector<uint8_t> rgba;
    } cases[] = {
        {0, 0, {0x20, 0x40, 0xc0, 255}},    {W - 1, H - 1, {0x20, 0x40, 0xc0, 255}},
        {40, 30, {0xd0, 0x10, 0x20, 255}},  {89, 69, {0xd0, 0x10, 0x20, 255}},
        {90, 70, {0x20, 0x40, 0xc0, 255}},  {215, 160, {0x10, 0xe0, 0x80, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(rgbaAt(shot, W, c.x, c.y), c.rgba) << c.x << "," << c.y;

    // Into the current layer at (0, 0), clipped to the canvas, and the transfer image gone.
    ASSERT_EQ(CVX_CreateLayer(2, 100, 100), 1);
    CVX_SetLayer(2);
    ASSERT_EQ(CVX_ScreenCaptureInto(), 1);
    EXPECT_TRUE(engine().transfer.image.empty());
    std::vector<uint8_t> layer(100 * 100 * 4);
    CVX_GetRGBA32(layer.data(), 100 * 4);
    EXPECT_EQ(rgbaAt(layer, 100, 10, 10), (std::vector<uint8_t>{0x20, 0x40, 0xc0, 255}));
    EXPECT_EQ(rgbaAt(layer, 100, 50, 50), (std::vector<uint8_t>{0xd0, 0x10, 0x20, 255}));
}

TEST_F(ScreenTest, CompositionFollowsTheManagerSelection) {
    EXPECT_EQ(CVX_IsCompositionEnabled(), 0);
    const Window manager = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(peer, "_NET_WM_CM_S0", False);
    XSetSelectionOwner(peer, selection, manager, CurrentTime);
    XSync(peer, False);
    EXPECT_EQ(CVX_IsCompositionEnabled(), 1);
    XDestroyWindow(peer, manager);
    XSync(peer, False);
    EXPECT_EQ(CVX_IsCompositionEnabled(), 0);
}

TEST_F(ScreenTest, ScreenChangeIsReportedOnceThenCleared) {
    // The first call opens the engine's connection and starts listening.
    EXPECT_EQ(CVX_IsDisplayChanged(), 0);
    // This server's screen keeps its pixel size; a new resolution changes its size in
    // millimetres, which is a screen change all the same.
    ASSERT_EQ(std::system("xrandr --dpi 50"), 0);
    int changed = 0;
    for (int k = 0; k < 100 && !changed; ++k) {
        changed = CVX_IsDisplayChanged();
        if (!changed) usleep(20000);
    }
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(CVX_IsDisplayChanged(), 0);
}

}  // namespace
}  // namespace calv::test
