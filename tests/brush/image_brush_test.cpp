#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// A 32 x 32 canvas (largest brush 16), layer 2 current, a hard 4-pixel tip that covers
// its whole square, paint taken from the blend buffer without remix.
class ImageBrushTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        makeCanvas(32, 32);
        CVX_SetSize(4);
        CVX_SetAlpha(100);
        CVX_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0, 0, 0, "", "", 0);
        CVX_SetImageBrushMode(1);
        dir = fs::temp_directory_path() / ("calv_image_brush_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // Writes w x h RGBA32 pixels as a PNG file.
    std::string pngFile(const char* name, const std::vector<RGBA32>& px, int32_t w, int32_t h) const {
        const std::string file = path(name);
        EXPECT_EQ(CVX_WriteToFileRGBA32(reinterpret_cast<const uint8_t*>(px.data()), w, h, file.c_str(), ".png", 72), 1);
        return file;
    }
    static void fillLayer(int32_t slot, RGBA64 p) { engine().layers.table[size_t(slot)].fill(p); }
    static const Plane<RGBA64>& picture() { return engine().brush.imageBrush.picture; }
    static RGBA64 buf(int32_t row, int32_t col) { return engine().brush.blendBuffer.at(col, row); }
    fs::path dir;
};

// Pixel (t, c) of a 4 x 4 picture: red by column, green by row, alpha by row (two opaque
// rows, one half covered, one clear).
std::vector<RGBA32> GridPicture() {
    const uint8_t alpha[4] = {255, 255, 128, 0};
    std::vector<RGBA32> px;
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c) px.push_back({uint8_t(c * 60), uint8_t(t * 60), 200, alpha[t]});
    return px;
}

TEST_F(ImageBrushTest, DabsPaintThePictureWithItsAlphaShapingTheCoverage) {
    const std::vector<RGBA32> grid = GridPicture();
    CVX_LoadImageBrushFromRGBA32(reinterpret_cast<const uint8_t*>(grid.data()), 4, 4);
    struct Case {
        int32_t mode, t, c;
        RGBA64 expected;  // over opaque grey 30000
    } cases[] = {
        // Mode on: the picture's alpha weighs the coverage and the layer stays opaque.
        {1, 0, 0, {117, 117, 51116, 65534}},
        {1, 1, 3, {46016, 15417, 51116, 65534}},
        {1, 2, 3, {38039, 30359, 40599, 65534}},  // half the way from grey to the paint
        {1, 3, 0, {29999, 30000, 30000, 65534}},  // a clear pixel keeps the layer
        // Mode off: full coverage, and the layer takes the picture's alpha.
        {0, 1, 3, {46079, 15360, 51199, 65280}},
        {0, 2, 0, {0, 30719, 51199, 32768}},
        {0, 3, 3, {30000, 30000, 30000, 0}},
    };
    for (const Case& k : cases) {
        fillLayer(2, {30000, 30000, 30000, 65535});
        CVX_SetImageBrushMode(k.mode);
        CVX_CopyFromImageBrush(0);
        CVX_DrawDabGrit(10, 10, 0, 0, 0);  // covers 8..11: picture (t, c) lands at (8 + c, 8 + t)
        EXPECT_EQ(pixel(2, 8 + k.c, 8 + k.t), k.expected) << k.mode << " " << k.t << "," << k.c;
    }
    EXPECT_EQ(pixel(2, 12, 8), (RGBA64{30000, 30000, 30000, 65535}));  // outside the dab
}

// Dabs that do not write the paint back lay each pixel in one row pass; writing back takes
// the pixel-by-pixel walk. What lands in the layer must be the same either way, over clear,
// half-covered and opaque pixels, through the mask and opacity.
TEST_F(ImageBrushTest, RowPassLaysWhatThePixelWalkLays) {
    CVX_SetSize(12);
    CVX_SetTool(1.0f, 0, 0, 0, 90, 0, 0, 128, 0, 0, 0, 0, 0, "", "", 0);  // a soft tip
    uint32_t seed = 7;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    std::vector<RGBA32> pic(12 * 12);
    for (RGBA32& p : pic) p = {uint8_t(next()), uint8_t(next()), uint8_t(next()), uint8_t(next() % 3 == 0 ? 255 : next())};
    CVX_LoadImageBrushFromRGBA32(&pic[0].r, 12, 12);
    std::vector<RGBA64> under(32 * 32);
    for (RGBA64& p : under) {
        const uint32_t a = next() % 3;
        p = {uint16_t(next()), uint16_t(next()), uint16_t(next()), uint16_t(a == 0 ? 0 : a == 1 ? 65535 : next())};
    }
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) engine().mask.plane.at(x, y) = uint16_t(x * 4000 + y * 97);
    struct Case {
        int32_t mode, alpha, mask, level, solid;
    } cases[] = {{1, 100, 0, 0, 0}, {0, 100, 0, 0, 0}, {1, 70, 1, 0, 0}, {0, 55, 1, 0, 0}, {1, 100, 0, 40000, 0},
                 {1, 100, 1, 0, 1}};
    for (const Case& k : cases) {
        CVX_SetImageBrushMode(k.mode);
        CVX_SetAlpha(k.alpha);
        CVX_EnableMask(k.mask);
        CVX_SetAlphaLevel(k.level);
        CVX_SetSolidBrushMode(k.solid);
        std::vector<RGBA64> laid[2];
        for (int remix = 0; remix < 2; ++remix) {
            std::copy(under.begin(), under.end(), engine().layers.table[2].writableAll().data());
            CVX_SetBlendRemix(remix);
            for (auto [x, y] : {std::pair{13, 9}, std::pair{3, 30}}) {  // the second over the canvas corner
                CVX_CopyFromImageBrush(0);  // the same paint for both: writing back changes it
                CVX_DrawDabGrit(x, y, 0, 0, 0);
            }
            const Plane<RGBA64>& layer = engine().layers.table[2].pixels();
            laid[remix].assign(layer.data(), layer.data() + layer.pixelCount());
        }
        EXPECT_EQ(laid[0], laid[1]) << k.mode << " " << k.alpha << " " << k.mask << " " << k.level << " " << k.solid;
        EXPECT_NE(laid[0], under);
    }
}

TEST_F(ImageBrushTest, AnimatedStripPaintsTheChosenFrame) {
    // Three 4 x 4 frames side by side: red, green, blue.
    const RGBA32 colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    std::vector<RGBA32> strip;
    for (int t = 0; t < 4; ++t)
        for (int x = 0; x < 12; ++x) strip.push_back(colours[x / 4]);
    CVX_LoadImageBrushArray(pngFile("strip.png", strip, 12, 4).c_str());
    EXPECT_EQ(engine().brush.imageBrush.frameCount, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float position;
        int frame;
    } cases[] = {{0.0f, 0}, {0.34f, 1}, {0.66f, 1}, {0.67f, 2}, {0.999f, 2},
                 // beyond the strip: the nearer end; NaN: the first frame
                 {1.0f, 2}, {7.5f, 2}, {-0.5f, 0}, {nan, 0}};
    for (const Case& k : cases) {
        fillLayer(2, {0, 0, 0, 0});
        CVX_CopyFromImageBrushArray(k.position);
        CVX_CopyFromImageBrush(0);
        CVX_DrawDabGrit(20, 20, 0, 0, 0);
        const RGBA32 c = colours[k.frame];
        // Onto a clear pixel the paint's colour itself, alpha (65279 x 65535) >> 16.
        const RGBA64 expected{uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8), 65278};
        for (const auto& [x, y] : {std::pair{18, 18}, std::pair{21, 21}})
            EXPECT_EQ(pixel(2, x, y), expected) << k.position;
    }
    // A strip narrower than it is tall, or taller than the largest brush, is refused.
    const std::vector<RGBA32> tall(3 * 4, RGBA32{9, 9, 9, 255}), huge(17 * 17, RGBA32{9, 9, 9, 255});
    CVX_LoadImageBrushArray(pngFile("tall.png", tall, 3, 4).c_str());
    CVX_LoadImageBrushArray(pngFile("huge.png", huge, 17, 17).c_str());
    EXPECT_EQ(engine().brush.imageBrush.frameCount, 3);
    EXPECT_EQ(engine().brush.imageBrush.strip.width(), 12);
}

TEST_F(ImageBrushTest, PicturesThatCannotBeTakenLeaveTheOldBrush) {
    const std::vector<RGBA32> grid = GridPicture();
    CVX_LoadImageBrush(pngFile("grid.png", grid, 4, 4).c_str());
    ASSERT_EQ(picture().width(), 4);
    EXPECT_EQ(picture().at(3, 2), (RGBA64{180 << 8, 120 << 8, 200 << 8, 128 << 8}));
    const std::vector<RGBA64> before(picture().data(), picture().data() + picture().pixelCount());

    { std::ofstream(path("garbage.png")) << "not a picture at all"; }
    const std::vector<RGBA32> wide(17 * 2, RGBA32{1, 2, 3, 255});
    const std::string tooWide = pngFile("wide.png", wide, 17, 2);
    const std::string garbage = path("garbage.png"), missing = path("missing.png");
    for (const std::string& file : {garbage, missing, dir.string()}) {
        CVX_LoadImageBrush(file.c_str());
        CVX_LoadImageBrushArray(file.c_str());
    }
    CVX_LoadImageBrush(tooWide.c_str());  // (as a strip it is eight 2 x 2 frames)
    CVX_LoadImageBrush(nullptr);
    const uint8_t* px = reinterpret_cast<const uint8_t*>(wide.data());
    struct Bad {
        const uint8_t* pixels;
        int32_t w, h;
    } bad[] = {{nullptr, 4, 4}, {px, 0, 2}, {px, 2, -1}, {px, 17, 2}, {px, 2, 17}};
    for (const Bad& b : bad) CVX_LoadImageBrushFromRGBA32(b.pixels, b.w, b.h);
    const std::vector<RGBA64> after(picture().data(), picture().data() + picture().pixelCount());
    EXPECT_EQ(after, before);
    EXPECT_STREQ(CVX_GetLastError(), "");

    // A saved picture reads back the same (8-bit channels).
    CVX_SaveImageBrush(path("saved.png").c_str());
    CVX_FillImageBrush(1, 2, 3);
    CVX_LoadImageBrush(path("saved.png").c_str());
    const std::vector<RGBA64> reread(picture().data(), picture().data() + picture().pixelCount());
    EXPECT_EQ(reread, before);
}

TEST_F(ImageBrushTest, MadePicturesAndTheirShareOfTheBlendBuffer) {
    CVX_FillImageBrush(255, 0, 128);  // 8-bit to the full range: x 257
    EXPECT_EQ(picture().width(), 4);
    EXPECT_EQ(picture().at(3, 3), (RGBA64{65535, 0, 32896, 65535}));
    struct Case {
        int32_t percent;
        RGBA64 buffer, expected;
    } cases[] = {
        {0, {7, 7, 7, 7}, {65535, 0, 32896, 65535}},  // a copy
        // d = 255: the buffer keeps (v x 255) >> 8 and the picture adds nothing
        {100, {65535, 65535, 65535, 65535}, {65279, 65279, 65279, 65279}},
        // d = trunc(50 x 2.559) = 127: (v x 127 + s x 128) >> 8
        {50, {0, 65535, 0, 0}, {32767, 32511, 16448, 32767}},
        {150, {1000, 1000, 1000, 1000}, {996, 996, 996, 996}},  // beyond 100: as 100
    };
    for (const Case& k : cases) {
        engine().brush.blendBuffer.fill(k.buffer);
        CVX_CopyFromImageBrush(k.percent);
        EXPECT_EQ(buf(2, 1), k.expected) << k.percent;
        EXPECT_EQ(buf(4, 4), k.buffer) << k.percent;  // outside the brush square
    }

    // Recolouring keeps each pixel's alpha; without a picture it starts from opaque white.
    engine().brush.blendBuffer.fill({100, 200, 300, 400});
    CVX_CopyToImageBrush();
    CVX_ColorImageBrush(0, 255, 1);
    EXPECT_EQ(picture().at(0, 0), (RGBA64{0, 65535, 257, 400}));
    engine().brush.imageBrush = ImageBrushState{};
    CVX_ColorImageBrush(10, 20, 30);
    EXPECT_EQ(picture().at(3, 0), (RGBA64{2570, 5140, 7710, 65535}));
}

TEST_F(ImageBrushTest, SizingAndTurning) {
    // 8 x 8: red on the left half, blue on the right, opaque; scaled down to the brush (4).
    std::vector<RGBA32> halves;
    for (int t = 0; t < 8; ++t)
        for (int c = 0; c < 8; ++c) halves.push_back(c < 4 ? RGBA32{255, 0, 0, 255} : RGBA32{0, 0, 255, 255});
    CVX_LoadImageBrushFromRGBA32(reinterpret_cast<const uint8_t*>(halves.data()), 8, 8);
    CVX_SizeImageBrush();
    const Plane<RGBA64>& sized = engine().brush.imageBrush.sized;
    ASSERT_EQ(sized.width(), 4);
    EXPECT_EQ(sized.at(1, 3), (RGBA64{65280, 0, 0, 65280}));
    EXPECT_EQ(sized.at(2, 0), (RGBA64{0, 0, 65280, 65280}));

    // A 1 x 2 picture enlarged keeps its colours at the ends; 8 x 10 is not square, so it is
    // scaled, not copied, to 8 x 8.
    const RGBA32 two[2] = {{0, 0, 0, 255}, {255, 255, 255, 255}};
    CVX_LoadImageBrushFromRGBA32(&two[0].r, 1, 2);
    CVX_SizeImageBrush();
    EXPECT_EQ(sized.at(2, 0).r, 0);
    EXPECT_EQ(sized.at(2, 3).r, 65280);
    CVX_SetSize(8);
    halves.resize(8 * 10, RGBA32{0, 255, 0, 255});
    CVX_LoadImageBrushFromRGBA32(reinterpret_cast<const uint8_t*>(halves.data()), 8, 10);
    CVX_SizeImageBrush();
    EXPECT_EQ(sized.width(), 8);
    EXPECT_EQ(sized.height(), 8);
    EXPECT_GT(sized.at(0, 7).g, 0);  // the green rows squeezed in

    // Top-left quarter of an 8 x 8 picture opaque red, the rest clear. Before a turn exists
    // the buffer is left alone.
    std::vector<RGBA32> quarter(64, RGBA32{0, 0, 0, 0});
    for (int t = 0; t < 4; ++t)
        for (int c = 0; c < 4; ++c) quarter[size_t(t * 8 + c)] = {255, 0, 0, 255};
    CVX_LoadImageBrushFromRGBA32(&quarter[0].r, 8, 8);
    engine().brush.blendBuffer.fill({1, 2, 3, 4});
    CVX_CopyFromImageBrushRotate(0);
    EXPECT_EQ(buf(0, 0), (RGBA64{1, 2, 3, 4}));
    struct Turn {
        int32_t degrees;
        int32_t redRow, redCol, clearRow, clearCol;
    } turns[] = {
        {0, 1, 1, 6, 6},
        {90, 6, 1, 1, 1},    // counter-clockwise: the top-left quarter goes to the bottom left
        {-90, 1, 6, 6, 1},   // clockwise: to the top right
        {450, 6, 1, 1, 6},   // a whole turn more than 90
        {180, 6, 6, 1, 1},
    };
    for (const Turn& k : turns) {
        CVX_CopyFromImageBrush(0);  // the unturned picture; sizing drops the last turn
        CVX_CopyFromImageBrushRotate(0);
        EXPECT_EQ(buf(1, 1), (RGBA64{65280, 0, 0, 65280})) << k.degrees << ": no turn yet";
        CVX_RotateImageBrush(k.degrees);
        CVX_CopyFromImageBrushRotate(0);
        EXPECT_EQ(buf(k.redRow, k.redCol), (RGBA64{65280, 0, 0, 65280})) << k.degrees;
        EXPECT_EQ(buf(k.clearRow, k.clearCol).a, 0) << k.degrees;
        EXPECT_EQ(engine().brush.imageBrush.turnSource.at(1, 1), (RGBA32{255, 0, 0, 255}));  // never turned itself
    }
}

}  // namespace
}  // namespace calv::test
