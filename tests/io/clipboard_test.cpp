// The clipboard against another program: xclip on a private Xvfb takes what the engine
// offers and offers what the engine reads.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/pil.h"
#include "support/xvfb_server.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// The fixture pairs the engine with a private Xvfb server and a per-test temporary directory. It
// drives the clipboard from the outside by running xclip through the shell.
class ClipboardTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(xvfb.running());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name in the path gives each test its own directory.
        dir = fs::temp_directory_path() /
              ("calv_clip_" + std::to_string(::getpid()) + "_" + info->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Returns the shell's status, which most callers ignore.
    static int run(const std::string& command) { return std::system(command.c_str()); }

    // The targets xclip sees on the clipboard.
    std::string targets() {
        const std::string out = path("targets.txt");
        // The timeout bounds the call when no owner answers. The shell creates the file either
        // way, so an empty clipboard yields an empty string.
        run("timeout 5 xclip -selection clipboard -o -t TARGETS > '" + out + "' 2>/dev/null");
        std::ifstream in(out);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // xclip takes the clipboard with a file's bytes as `type` (and keeps it from the
    // background until another owner comes); waits until it is offered.
    void offerWithXclip(const std::string& file, const std::string& type) {
        ASSERT_EQ(run("xclip -selection clipboard -t '" + type + "' -i '" + file + "' 2>/dev/null"), 0);
        // Polls up to 100 times at 30 ms. Each poll can itself take up to the 5-second timeout in
        // targets().
        for (int k = 0; k < 100; ++k) {
            // This is a substring match, so any longer target name containing type also counts.
            if (targets().find(type) != std::string::npos) return;
            usleep(30000);
        }
        // FAIL returns only from this helper; the calling test goes on.
        FAIL() << "xclip did not offer " << type;
    }
    // What the clipboard gives as `type`, decoded by PIL.
    PilPicture takeWithXclip(const std::string& type, const std::string& name) {
        const std::string file = path(name);
        run("timeout 10 xclip -selection clipboard -o -t '" + type + "' > '" + file + "' 2>/dev/null");
        return PilDecode(file);
    }
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string file = path(name);
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the path is returned.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }
    std::string writePicture(const std::string& name, const std::vector<uint8_t>& rgba, int w, int h, int channels,
                             const char* extension) {
        std::vector<uint8_t> pixels;
        // Keeps the first channels bytes of each RGBA pixel. With 3, {10,20,30,200} becomes
        // {10,20,30}; with 4 the pixel is copied whole.
        for (size_t i = 0; i < rgba.size(); i += 4) pixels.insert(pixels.end(), &rgba[i], &rgba[i] + channels);
        const std::string file = path(name);
        if (channels == 4)
            EXPECT_EQ(CVX_WriteToFileRGBA32(pixels.data(), w, h, file.c_str(), extension, 0), 1);
        else
            EXPECT_EQ(CVX_WriteToFileRGB24(pixels.data(), w, h, file.c_str(), extension, 0), 1);
        return file;
    }
    // The current layer as RGBA32.
    static std::vector<uint8_t> layerRGBA(int w, int h) {
        // The stride is w*4, so rows are packed without padding. w and h must match the canvas.
        std::vector<uint8_t> out(size_t(w * h * 4));
        CVX_GetRGBA32(out.data(), w * 4);
        return out;
    }
    static std::vector<uint8_t> transferRGBA() {
        // Reads the transfer image, the one filled by CVX_FromClipboard and CVX_ReadFromFile, at
        // its own size.
        std::vector<uint8_t> out(size_t(CVX_GetNewRGBAWidth() * CVX_GetNewRGBAHeight() * 4));
        CVX_GetNewRGBA32(out.data());
        return out;
    }

    XvfbServer xvfb;
    fs::path dir;
};

// A picture with gradients and varying alpha; seeded noise when `noisy`.
std::vector<uint8_t> TestPicture(int w, int h, bool noisy = false) {
    std::vector<uint8_t> p(size_t(w * h * 4));
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[size_t((y * w + x) * 4)];
            if (noisy) {
                for (int c = 0; c < 4; ++c) q[c] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
            } else {
                // With w = 64, x = 32 gives 32*255/63 = 129 and x = 63 gives 255.
                q[0] = uint8_t(x * 255 / (w - 1)), q[1] = uint8_t(y * 255 / (h - 1)), q[2] = uint8_t(x < w / 2 ? 40 : 200);
                q[3] = uint8_t(x == 0 ? 0 : 55 + (x + y) * 3);
            }
        }
    return p;
}

// A w x h picture in one colour, opaque.
std::vector<uint8_t> Flat(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> p(size_t(w * h * 4));
    for (size_t i = 0; i < p.size(); i += 4) p[i] = r, p[i + 1] = g, p[i + 2] = b, p[i + 3] = 255;
    return p;
}

// Takes its argument by value, so the caller's vector is untouched.
std::vector<uint8_t> Opaque(std::vector<uint8_t> p) {
    for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
    return p;
}

// Copies cw pixels from each of ch rows starting at (x, y) of a picture w wide. The result is
// packed to cw*ch*4 bytes.
std::vector<uint8_t> Crop(const std::vector<uint8_t>& p, int w, int x, int y, int cw, int ch) {
    std::vector<uint8_t> out;
    for (int r = 0; r < ch; ++r)
        out.insert(out.end(), p.begin() + (size_t((y + r) * w + x) * 4), p.begin() + (size_t((y + r) * w + x + cw) * 4));
    return out;
}

TEST_F(ClipboardTest, LayerGoesOutAsPNGWithMaskedAlphaAndAsBMP) {
    const int w = 64, h = 48;
    makeCanvas(w, h);
    CVX_LoadRGBA32Layer(TestPicture(w, h).data(), w * 4, 2, 0, 0, w, h, 0);
    // Expected values come from the layer as stored, not from the input pixels.
    const std::vector<uint8_t> picture = layerRGBA(w, h);
    // The left quarter protected, the rest open.
    fillMask(65535);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 4; ++x) engine().mask.plane.at(x, y) = 0;
    engine().mask.enabled = true;
    ASSERT_EQ(CVX_ToClipboard(), 1);

    const std::string offered = targets();
    EXPECT_NE(offered.find("image/png"), std::string::npos) << offered;
    EXPECT_NE(offered.find("image/bmp"), std::string::npos) << offered;
    std::vector<uint8_t> expected = picture;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 4; ++x) expected[size_t((y * w + x) * 4 + 3)] = 0;
    const PilPicture png = takeWithXclip("image/png", "out.png");
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, w);
    ASSERT_EQ(png.height, h);
    EXPECT_EQ(png.rgba, expected);
    const PilPicture bmp = takeWithXclip("image/bmp", "out.bmp");
    ASSERT_TRUE(bmp.ok);
    // BMP carries no alpha, so the protected columns come out in full colour. The mask shows only
    // in the PNG's alpha.
    EXPECT_EQ(bmp.rgba, Opaque(picture));
    // The offer stays after the call, for any number of takers.
    EXPECT_EQ(takeWithXclip("image/png", "again.png").rgba, expected);
}

// Corners may come in any order. The rectangle starts at the smaller coordinate and spans the
// difference, without adding 1. {3,20,13,4} gives x 3, y 4, 10 x 16. {30,25,50,40} is cut at the
// 40 x 30 canvas to 10 x 5.
TEST_F(ClipboardTest, RectanglesAndHostPixelsGoOutAsGiven) {
    const int w = 40, h = 30;
    makeCanvas(w, h);
    CVX_LoadRGBA32Layer(TestPicture(w, h).data(), w * 4, 2, 0, 0, w, h, 0);
    const std::vector<uint8_t> picture = layerRGBA(w, h);
    struct Case {
        int x1, y1, x2, y2;  // corners given
        int x, y, cw, ch;    // the rectangle expected
    } cases[] = {
        {10, 10, 5, 5, 5, 5, 5, 5},
        {3, 20, 13, 4, 3, 4, 10, 16},
        {30, 25, 50, 40, 30, 25, 10, 5},  // clipped at the canvas
    };
    for (const Case& c : cases) {
        ASSERT_EQ(CVX_ToClipboardRect(c.x1, c.y1, c.x2, c.y2), 1) << c.x1;
        const PilPicture png = takeWithXclip("image/png", "rect.png");
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, c.cw);
        EXPECT_EQ(png.height, c.ch);
        EXPECT_EQ(png.rgba, Crop(picture, w, c.x, c.y, c.cw, c.ch)) << c.x1 << "," << c.y1;
    }
    EXPECT_EQ(CVX_ToClipboardRect(5, 5, 5, 9), 0);  // no width

    // Host pixels at (8, 6), weighted by the mask there: protected at canvas column 10.
    fillMask(65535);
    // Host pixels are laid at (8, 6), so canvas column 10 is host column 2. That is why column 2's
    // alpha is cleared in all four rows below.
    for (int y = 0; y < h; ++y) engine().mask.plane.at(10, y) = 0;
    engine().mask.enabled = true;
    std::vector<uint8_t> host = Flat(6, 4, 10, 20, 30);
    const std::vector<uint8_t> lent = host;
    ASSERT_EQ(CVX_RGBA32ToClipboardRect(host.data(), 8, 6, 6, 4), 1);
    // The host buffer must come back unchanged.
    EXPECT_EQ(host, lent);
    std::vector<uint8_t> expected = host;
    for (int y = 0; y < 4; ++y) expected[size_t((y * 6 + 2) * 4 + 3)] = 0;
    const PilPicture png = takeWithXclip("image/png", "host.png");
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.rgba, expected);
}

TEST_F(ClipboardTest, LargePictureTravelsInIncrChunksBothWays) {
    const int w = 600, h = 400;  // noise: a PNG of about 1 MB
    makeCanvas(w, h);
    CVX_LoadRGBA32Layer(TestPicture(w, h, true).data(), w * 4, 2, 0, 0, w, h, 0);
    const std::vector<uint8_t> picture = layerRGBA(w, h);
    ASSERT_EQ(CVX_ToClipboard(), 1);
    const std::string file = path("large.png");
    run("timeout 10 xclip -selection clipboard -o -t image/png > '" + file + "' 2>/dev/null");
    // Noise keeps the PNG from compressing, so it is large enough for this size check.
    ASSERT_GT(fs::file_size(file), 256u * 1024u);
    const PilPicture png = PilDecode(file);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.rgba, picture);
    // The engine reads its own offer back, in chunks too.
    ASSERT_EQ(CVX_FromClipboard(), 1);
    EXPECT_EQ(transferRGBA(), Opaque(picture));
    // And a large picture another program offers.
    CVX_DeleteNewRGBA();
    offerWithXclip(file, "image/png");
    ASSERT_EQ(CVX_FromClipboard(), 1);
    EXPECT_EQ(transferRGBA(), Opaque(picture));
}

TEST_F(ClipboardTest, PicturesOfEveryTypeComeInOpaque) {
    const int w = 21, h = 13;
    // The transfer image takes the picture's own size, 21 x 13, whatever the canvas.
    CVX_CreateImage(nullptr, 50, 50, 16, 0);
    const std::vector<uint8_t> picture = TestPicture(w, h);
    struct Case {
        const char* type;
        const char* extension;
        int channels;
    } cases[] = {
        {"image/png", ".png", 4},  // transparency on the clipboard still comes in opaque
        {"image/bmp", ".bmp", 3},
        {"image/jpeg", ".jpg", 3},
        {"image/gif", ".gif", 3},  // a type we were not told of, read by its content
    };
    for (const Case& c : cases) {
        const std::string file = writePicture(std::string("in") + c.extension, picture, w, h, c.channels, c.extension);
        offerWithXclip(file, c.type);
        ASSERT_EQ(CVX_FromClipboard(), 1) << c.type;
        ASSERT_EQ(CVX_GetNewRGBAWidth(), w);
        ASSERT_EQ(CVX_GetNewRGBAHeight(), h);
        EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 0) << c.type;
        // The reference is PIL's decoding of the same file, so lossy JPEG is compared with a
        // decode, not with the source pixels.
        const PilPicture reference = PilDecode(file);
        ASSERT_TRUE(reference.ok);
        EXPECT_EQ(transferRGBA(), Opaque(reference.rgba)) << c.type;
    }
}

TEST_F(ClipboardTest, ClipboardWithoutAReadablePictureReadsNothing) {
    CVX_CreateImage(nullptr, 50, 50, 16, 0);
    // A transfer image to see untouched.
    const std::string known = writePicture("known.png", Flat(3, 2, 1, 2, 3), 3, 2, 4, ".png");
    // A known 3 x 2 transfer image lets each failed read be checked for leaving it untouched.
    ASSERT_EQ(CVX_ReadFromFile(known.c_str()), 1);
    const std::vector<uint8_t> before = transferRGBA();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* type;
    } cases[] = {
        {"nobody owns the clipboard", {}, nullptr},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "UTF8_STRING"},
        {"a damaged PNG", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1, 2}, "image/png"},
        {"garbage as a picture", std::vector<uint8_t>(3000, 0x5a), "image/x-unknown"},
    };
    for (const Case& c : cases) {
        if (c.type) offerWithXclip(writeFile("clip.bin", c.bytes), c.type);
        EXPECT_EQ(CVX_FromClipboard(), 0) << c.what;
        EXPECT_EQ(CVX_GetNewRGBAWidth(), 3) << c.what;
        EXPECT_EQ(transferRGBA(), before) << c.what;
        // A paste with nothing to paste changes no pixel.
        EXPECT_EQ(CVX_FromClipboardIntoEX2(0, 0, 10, 0, 0, 0), 0) << c.what;
        // Reloaded on every pass so each case starts from the same transfer image, whatever the
        // failed paste did to it.
        ASSERT_EQ(CVX_ReadFromFile(known.c_str()), 1);
    }
}

// The pastes of a 100 x 100 picture in four quadrant colours onto a 300 x 200 canvas.
class PasteTest : public ClipboardTest {
protected:
    static constexpr int W = 300, H = 200;
    void SetUp() override {
        ClipboardTest::SetUp();
        makeCanvas(W, H);
    }
    // Quadrant index is (y>=50)*2 + (x>=50): red top-left, green top-right, blue bottom-left,
    // yellow bottom-right. For example, (75,75) gives 3, yellow.
    void offerQuadrants() {
        std::vector<uint8_t> p(100 * 100 * 4);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                uint8_t* q = &p[size_t((y * 100 + x) * 4)];
                const int quadrant = (y >= 50) * 2 + (x >= 50);
                const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
                q[0] = colours[quadrant][0], q[1] = colours[quadrant][1], q[2] = colours[quadrant][2], q[3] = 255;
            }
        offerWithXclip(writePicture("quadrants.png", p, 100, 100, 4, ".png"), "image/png");
    }
    // The extent of what is opaque in the current layer.
    struct Extent {
        // The starting values mean "nothing painted": right stays -1 when no pixel is opaque.
        int left = W, top = H, right = -1, bottom = -1;
    };
    // Only alpha of exactly 255 counts, so partly transparent edge pixels are left out.
    static Extent painted() {
        Extent e;
        const std::vector<uint8_t> layer = layerRGBA(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (layer[size_t((y * W + x) * 4 + 3)] == 255)
                    e.left = std::min(e.left, x), e.top = std::min(e.top, y), e.right = std::max(e.right, x),
                    e.bottom = std::max(e.bottom, y);
        return e;
    }
    static std::vector<uint8_t> at(int x, int y) {
        const std::vector<uint8_t> layer = layerRGBA(W, H);
        return {layer.begin() + (y * W + x) * 4, layer.begin() + (y * W + x) * 4 + 4};
    }
};

TEST_F(PasteTest, SizedPasteScalesTheLongerSideAndTurns) {
    // Size 100 applies to the longer side. 400 x 200 becomes 100 x 50, and a quarter turn either
    // way gives 50 x 100. 360 behaves like 0.
    offerWithXclip(writePicture("wide.png", Flat(400, 200, 0, 128, 255), 400, 200, 4, ".png"), "image/png");
    struct Case {
        int angle, smooth;
        int width, height;  // of what is laid at (20, 30)
    } cases[] = {
        {0, 0, 100, 50}, {360, 0, 100, 50}, {0, 1, 100, 50}, {360, 1, 100, 50}, {90, 0, 50, 100}, {-90, 0, 50, 100},
    };
    for (const Case& c : cases) {
        CVX_Clear(0, 0, 0, 0);
        // With the fifth argument 0, the picture's top-left lands at (20, 30).
        ASSERT_EQ(CVX_FromClipboardIntoEX2(20, 30, 100, c.angle, 0, c.smooth), 1) << c.angle;
        const Extent e = painted();
        EXPECT_EQ(e.left, 20) << c.angle << " smooth " << c.smooth;
        EXPECT_EQ(e.top, 30) << c.angle << " smooth " << c.smooth;
        EXPECT_EQ(e.right - e.left + 1, c.width) << c.angle << " smooth " << c.smooth;
        EXPECT_EQ(e.bottom - e.top + 1, c.height) << c.angle << " smooth " << c.smooth;
        EXPECT_EQ(at(20 + c.width / 2, 30 + c.height / 2), (std::vector<uint8_t>{0, 128, 255, 255}));
        // Every paste ends without a transfer image.
        EXPECT_TRUE(engine().transfer.image.empty());
    }
}

// Centred on (0, 0), the 100 x 100 picture spans -50..49. The canvas keeps 0..49, which is the
// yellow quarter.
TEST_F(PasteTest, PasteCentredAtTheCornerLaysTheBottomRightQuarter) {
    offerQuadrants();
    struct Case {
        const char* how;
        int (*paste)();
    } cases[] = {
        {"Into", [] { return CVX_FromClipboardInto(0, 0, 1); }},
        {"EX", [] { return CVX_FromClipboardIntoEX(0, 0, 1.0f, 0, 1, 0); }},
        {"EX2", [] { return CVX_FromClipboardIntoEX2(0, 0, 100, 0, 1, 0); }},
        {"EX2_1602", [] { return CVX_FromClipboardIntoEX2_1602(0, 0, 100, 360, 1, 1); }},
    };
    for (const Case& c : cases) {
        CVX_Clear(0, 0, 0, 0);
        ASSERT_EQ(c.paste(), 1) << c.how;
        const Extent e = painted();
        EXPECT_EQ(e.left, 0) << c.how;
        EXPECT_EQ(e.top, 0) << c.how;
        EXPECT_EQ(e.right, 49) << c.how;
        EXPECT_EQ(e.bottom, 49) << c.how;
        EXPECT_EQ(at(0, 0), (std::vector<uint8_t>{255, 255, 0, 255})) << c.how;
        EXPECT_EQ(at(49, 49), (std::vector<uint8_t>{255, 255, 0, 255})) << c.how;
    }
}

TEST_F(PasteTest, PastesGoThroughTheMaskAndOffTheCanvasLayNothing) {
    offerQuadrants();
    // Columns 0..9 protected.
    fillMask(65535);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 10; ++x) engine().mask.plane.at(x, y) = 0;
    engine().mask.enabled = true;
    for (auto paste : {+[] { return CVX_FromClipboardInto(0, 0, 0); }, +[] { return CVX_FromClipboardIntoEX(0, 0, 1.0f, 0, 0, 0); },
                       +[] { return CVX_FromClipboardIntoEX2(0, 0, 100, 0, 0, 0); }}) {
        CVX_Clear(0, 0, 0, 0);
        ASSERT_EQ(paste(), 1);
        EXPECT_EQ(at(5, 5)[3], 0);
        EXPECT_EQ(at(20, 5), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(at(99, 99), (std::vector<uint8_t>{255, 255, 0, 255}));
    }
    // The mask is turned off so the off-canvas checks depend only on position.
    engine().mask.enabled = false;
    CVX_Clear(0, 0, 0, 0);
    EXPECT_EQ(CVX_FromClipboardIntoEX2(W + 5, 0, 100, 0, 0, 0), 0);
    EXPECT_EQ(CVX_FromClipboardIntoEX2(-150, -150, 100, 45, 0, 1), 0);
    // right still -1 shows that neither failed paste laid an opaque pixel.
    EXPECT_EQ(painted().right, -1);
}

TEST(ClipboardWithoutDisplay, FailsQuicklyWithTheFailureText) {
    const char* old = std::getenv("DISPLAY");
    // A copy is taken because setenv and unsetenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    struct Case {
        const char* display;  // null: unset
    } cases[] = {{nullptr}, {""}, {":987"}};
    for (const Case& c : cases) {
        if (c.display)
            setenv("DISPLAY", c.display, 1);
        else
            unsetenv("DISPLAY");
        // A fresh engine in each case makes every call below meet the changed DISPLAY.
        GlobalEngine() = Engine{};
        const auto start = std::chrono::steady_clock::now();
        // Cleared so the text checked below comes from this case's calls.
        CVX_SetLastError("");
        EXPECT_EQ(CVX_FromClipboard(), 0);
        EXPECT_STREQ(CVX_GetLastError(), "FromClipBoard Excpt");
        EXPECT_EQ(CVX_FromClipboardIntoEX2(0, 0, 10, 0, 0, 0), 0);
        EXPECT_EQ(CVX_ToClipboard(), 0);
        EXPECT_EQ(CVX_ScreenCapture(), 0);
        EXPECT_STREQ(CVX_GetLastError(), "ScreenCapture Excpt");
        EXPECT_EQ(CVX_IsCompositionEnabled(), 0);
        EXPECT_EQ(CVX_IsDisplayChanged(), 0);
        // The one-second limit covers all the calls of a case together.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << (c.display ? c.display : "unset");
    }
    if (old)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    // Reset after DISPLAY is restored, so later tests get an engine built for the real display.
    GlobalEngine() = Engine{};
}

}  // namespace
}  // namespace calv::test
