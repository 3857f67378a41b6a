/*
 * Round-trips synthetic pictures through each of the engine's CVX_ file writers and checks them
 * with two decoders: PIL, through PilDecode, and the engine's own reader. Each test runs in a
 * folder per process that SetUp creates and TearDown removes. `readBack` carries the read order
 * the engine needs: CVX_ReadFromFile loads a picture, and only then do the width, height and RGBA
 * getters report on it. Other tests cover resolution snapping, thumbnail and web-picture sizing,
 * exact-size buffer reads, and laying a loaded picture into the canvas through the mask. The last
 * ones render metafiles at the canvas size and check that a page export matches CVX_Merge.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/image_file.h"
#include "support/engine_fixture.h"
#include "support/pil.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// A picture with gradients, a few flat areas and varying alpha.
std::vector<uint8_t> TestPicture(int w, int h, int channels) {
    // Row-major, `channels` bytes per pixel, with no padding between rows.
    std::vector<uint8_t> p(size_t(w * h * channels));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[size_t((y * w + x) * channels)];
            // Red ramps from 0 to 255 across the width and green down the height; w=37 at x=36
            // gives 36*255/36 = 255. Blue is two flat halves, 40 and 200. Both w and h must exceed
            // 1, or the ramps divide by zero.
            q[0] = uint8_t(x * 255 / (w - 1)), q[1] = uint8_t(y * 255 / (h - 1)), q[2] = uint8_t(x < w / 2 ? 40 : 200);
            // Column 0 is fully transparent; elsewhere alpha rises with x+y. At 37x23 the largest
            // is 55 + 58*3 = 229, so the byte never wraps.
            if (channels == 4) q[3] = uint8_t(x == 0 ? 0 : 55 + (x + y) * 3);
        }
    return p;
}

// RGBA of a 3- or 4-byte picture, for comparing with the readers.
std::vector<uint8_t> AsRgba(const std::vector<uint8_t>& p, int channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < p.size(); i += size_t(channels)) {
        // Copies the three colour bytes of the pixel that starts at i.
        out.insert(out.end(), p.begin() + std::ptrdiff_t(i), p.begin() + std::ptrdiff_t(i + 3));
        // A 3-channel source has no alpha, so it is reported opaque, as the readers report it.
        out.push_back(channels == 4 ? p[i + 3] : 255);
    }
    return out;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // 256 is larger than any byte difference, so a size mismatch fails every tolerance check,
    // including 48.
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

class ImageFilesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        dir = fs::temp_directory_path() / ("calv_files_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Our own reader of a file: RGBA32 and its size.
    static bool readBack(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
        // Must come first: the size getters and CVX_GetNewRGBA32 report on the picture this call
        // loaded.
        if (!CVX_ReadFromFile(file.c_str())) return false;
        w = CVX_GetNewRGBAWidth(), h = CVX_GetNewRGBAHeight();
        // The buffer is sized from the loaded picture, four bytes a pixel, before the engine fills
        // it.
        rgba.resize(size_t(w * h * 4));
        CVX_GetNewRGBA32(rgba.data());
        return true;
    }
    fs::path dir;
};

TEST_F(ImageFilesTest, EveryWriterIsReadBackByPilAndByUs) {
    const int w = 37, h = 23;
    struct Case {
        const char* extension;
        int channels;
        int tolerance;   // 0: lossless; GIF's 256 colours of a picture with 851
        bool pilReads;   // PIL has no metafile decoder here
        double dpi;      // what PIL reports, 0 for formats that keep none
    } cases[] = {
        {".bmp", 3, 0, true, 300}, {".PNG", 3, 0, true, 300}, {".jpg", 3, 12, true, 300}, {".gif", 3, 48, true, 0},
        {".pcx", 3, 0, true, 72},   {".psd", 3, 0, true, 0},   {".emf", 3, 0, false, 0}, {".wmf", 3, 0, false, 0},
        {".png", 4, 0, true, 300}, {".tga", 4, 0, true, 0},   {".tif", 4, 0, true, 300},
    };
    // Each case writes its own file, named by channel count and extension, so the PNG cases at 3
    // and 4 channels don't collide.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extension) + " " + std::to_string(c.channels));
        const std::vector<uint8_t> pixels = TestPicture(w, h, c.channels);
        const std::string file = path(std::string("picture") + std::to_string(c.channels) + c.extension);
        // Every case is written at 300 dpi, and the writers return 1 on success; the dpi column
        // records what each format keeps of that.
        const int32_t written = c.channels == 3 ? CVX_WriteToFileRGB24(pixels.data(), w, h, file.c_str(), c.extension, 300)
                                                : CVX_WriteToFileRGBA32(pixels.data(), w, h, file.c_str(), c.extension, 300);
        ASSERT_EQ(written, 1);
        const std::vector<uint8_t> expected = AsRgba(pixels, c.channels);
        int rw = 0, rh = 0;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(readBack(file, rw, rh, ours));
        EXPECT_EQ(rw, w);
        EXPECT_EQ(rh, h);
        // The engine's reader must match the source within the format's tolerance.
        EXPECT_LE(MaxDifference(ours, expected), c.tolerance);
        if (c.pilReads) {
            const PilPicture pil = PilDecode(file);
            ASSERT_TRUE(pil.ok);
            EXPECT_EQ(pil.width, w);
            EXPECT_LE(MaxDifference(pil.rgba, expected), c.tolerance);
            // PIL and the engine's reader must agree byte for byte, except for JPEG, where they
            // may differ by up to 2.
            EXPECT_LE(MaxDifference(pil.rgba, ours), c.extension == std::string(".jpg") ? 2 : 0);
            EXPECT_NEAR(pil.dpi, c.dpi, 0.01);
            // The engine reports 300 only where the file kept 300. PCX, which PIL reads as 72, and
            // formats that keep no resolution both give 72.
            EXPECT_EQ(CVX_GetDPIFromFile(file.c_str()), c.dpi == 300 ? 300 : 72);
        }
    }
    // TGA from 3 channels is refused, though it is written from RGBA above; an unknown extension
    // is refused too.
    EXPECT_EQ(CVX_WriteToFileRGB24(TestPicture(w, h, 3).data(), w, h, path("x.tga").c_str(), ".tga", 72), 0);
    EXPECT_EQ(CVX_WriteToFileRGB24(TestPicture(w, h, 3).data(), w, h, path("x.xyz").c_str(), ".xyz", 72), 0);
}

// Files other programs wrote, where this machine has them: pictures from package
// documentation, and two that scripts/setup.sh takes out of Debian packages. The variants
// they stand for are in the generated corpus of the codec tests, so nothing depends on them.
TEST_F(ImageFilesTest, RealFilesFromDebianPackagesDecodeAsPilDoes) {
    // Files that scripts/setup.sh extracts under the source tree's cache folder.
    const std::string samples = std::string(CALV_SOURCE_DIR) + "/.cache/debian-samples/";
    const std::string docs = "/usr/share/doc/libtiff-doc/manual/_images/";
    const std::string files[] = {
        "/usr/share/doc/libpng-dev/examples/pngtest.png", "/usr/share/pixmaps/debian-logo.png", docs + "bali.jpg",
        docs + "smallliz.jpg", docs + "cat.gif", docs + "ring.gif", docs + "leica.png", samples + "multipage.tif",
        samples + "pilrc.bmp",
    };
    std::string missing;
    int checked = 0;
    for (const std::string& file : files) {
        // An absent file is listed and skipped, so machines without these packages don't fail.
        if (!fs::exists(file)) {
            missing += " " + file;
            continue;
        }
        SCOPED_TRACE(file);
        const PilPicture pil = PilDecode(file);
        ASSERT_TRUE(pil.ok);
        int w = 0, h = 0;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(readBack(file, w, h, ours));
        EXPECT_EQ(w, pil.width);
        EXPECT_EQ(h, pil.height);
        // Files from other programs must decode exactly as PIL decodes them, with no tolerance.
        EXPECT_EQ(MaxDifference(ours, pil.rgba), 0);
        ++checked;
    }
    // The test is skipped only when no file at all could be checked.
    if (checked == 0) GTEST_SKIP() << "none of the real files is on this machine:" << missing;
    if (!missing.empty()) std::printf("real files not on this machine (skipped):%s\n", missing.c_str());
}

// The readers' seed pictures named seed-* (ours, variants PIL wrote, and ones from the codec
// corpus: RLE and OS/2 BMPs, colour-mapped TGAs, 16-bit, keyed and interlaced PNGs, CMYK
// JPEG, 16-bit and tiled TIFFs, a GIF with a local palette, indexed and RGBA PSDs). Seeds
// PIL does not read (a 16-bit PSD) carry other names.
TEST_F(ImageFilesTest, FuzzSeedsDecodeAsPilDoes) {
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(CALV_SOURCE_DIR) + "/fuzz/corpus")) {
        const std::string file = entry.path().string();
        // rfind at 0 is a prefix test, so only names that begin with "seed-" are read. EMF seeds
        // are left out because PIL can't read metafiles.
        if (!entry.is_regular_file() || entry.path().filename().string().rfind("seed-", 0) != 0 ||
            entry.path().extension() == ".emf")
            continue;
        SCOPED_TRACE(file);
        const PilPicture pil = PilDecode(file);
        ASSERT_TRUE(pil.ok);
        int w = 0, h = 0;
        std::vector<uint8_t> ours;
        ASSERT_TRUE(readBack(file, w, h, ours));
        EXPECT_EQ(MaxDifference(ours, pil.rgba), 0);
        ++checked;
    }
    // A floor on the count, so an emptied or moved corpus fails instead of passing with nothing
    // checked.
    EXPECT_GE(checked, 18);
}

// Patches bytes of a file in place.
void Patch(const std::string& file, size_t at, std::vector<uint8_t> bytes) {
    // Opened for both reading and writing, so the file keeps its length and only the bytes at `at`
    // change.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(ImageFilesTest, ResolutionsAreSnapped) {
    const std::vector<uint8_t> p = TestPicture(8, 8, 3);
    // A JPEG per centimetre at 118: trunc(118 x 2.54) = 299, snapped to 300.
    const std::string jpg = path("r.jpg");
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 8, 8, jpg.c_str(), ".jpg", 72), 1);
    // With a JFIF APP0 segment straight after SOI, offset 13 is the density-units byte (2 means
    // per centimetre), followed by two big-endian 16-bit densities of 118.
    Patch(jpg, 13, {2, 0, 118, 0, 118});
    EXPECT_EQ(CVX_GetDPIFromFile(jpg.c_str()), 300);
    // A PNG at 3780 dots per metre: 96.
    const std::string png = path("r.png");
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 8, 8, png.c_str(), ".png", 300), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(png.c_str(), bytes));
    const size_t phys = std::string(bytes.begin(), bytes.end()).find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // Skips the four type bytes to the two big-endian 32-bit per-unit values. 0x0EC4 is 3780, and
    // 3780 x 0.0254 = 96.01, which snaps to 96.
    Patch(png, phys + 4, {0, 0, 0x0E, 0xC4, 0, 0, 0x0E, 0xC4});
    EXPECT_EQ(CVX_GetDPIFromFile(png.c_str()), 96);
    // 240 dots per inch is not a common value: 72. So is a file that does not open.
    const std::string tif = path("r.tif");
    ASSERT_EQ(CVX_WriteToFileRGBA32(TestPicture(8, 8, 4).data(), 8, 8, tif.c_str(), ".tif", 240), 1);
    EXPECT_EQ(CVX_GetDPIFromFile(tif.c_str()), 72);
    EXPECT_EQ(CVX_GetDPIFromFile(path("missing.png").c_str()), 72);
    const std::string bmp = path("r.bmp");
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 8, 8, bmp.c_str(), ".bmp", 150), 1);
    // 150 counts as common, so it survives a write and a read unchanged.
    EXPECT_EQ(CVX_GetDPIFromFile(bmp.c_str()), 150);
}

TEST_F(ImageFilesTest, ResolutionsPastTheHeaderFieldAreStoredAsItsLargest) {
    const std::vector<uint8_t> p = TestPicture(8, 8, 3);
    const std::string bmp = path("huge.bmp");
    // INT32_MAX dpi can't fit the BMP header's 32-bit pixels-per-metre fields, so the largest
    // value is expected instead.
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 8, 8, bmp.c_str(), ".bmp", INT32_MAX), 1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(bmp.c_str(), bytes));
    // The vertical field ends at byte 46: a 14-byte file header plus offsets 24 to 28 of the info
    // header.
    ASSERT_GE(bytes.size(), 46u);
    for (size_t at : {38, 42})  // horizontal and vertical dots per metre
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(at), bytes.begin() + long(at) + 4),
                  std::vector<uint8_t>(4, 0xFF));
    // Read back, a resolution no screen or printer has is the default.
    EXPECT_EQ(CVX_GetDPIFromFile(bmp.c_str()), 72);
    const std::string png = path("huge.png");
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 8, 8, png.c_str(), ".png", INT32_MAX), 1);
    // PNG too reads back the default for an out-of-range resolution.
    EXPECT_EQ(CVX_GetDPIFromFile(png.c_str()), 72);
}

TEST_F(ImageFilesTest, ThumbnailsAndWebPicturesFitTheirBoxes) {
    // `thumb` fits 100 x 100 keeping the aspect ratio, so 400x200 gives 100x50. `web` fits `box`
    // without enlarging: 640x480 stays, and 1000x200 in 300x300 gives 300x60.
    struct Case {
        int w, h, box[2];
        int thumb[2], web[2];
    } cases[] = {
        {400, 200, {800, 600}, {100, 50}, {400, 200}},
        {200, 400, {800, 600}, {50, 100}, {200, 400}},
        {640, 480, {800, 600}, {100, 75}, {640, 480}},
        {1280, 960, {800, 600}, {100, 75}, {800, 600}},
        {1000, 200, {300, 300}, {100, 20}, {300, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const std::string src = path("src.png"), thumb = path("thumb.bmp"), web = path("web.jpg");
        ASSERT_EQ(CVX_WriteToFileRGB24(TestPicture(c.w, c.h, 3).data(), c.w, c.h, src.c_str(), ".png", 72), 1);
        EXPECT_EQ(CVX_MakeThumbnail(src.c_str(), thumb.c_str()), 1);
        EXPECT_EQ(CVX_MakeWebPic(src.c_str(), web.c_str(), c.box[0], c.box[1]), 1);
        const PilPicture t = PilDecode(thumb), j = PilDecode(web);
        EXPECT_EQ(t.width, c.thumb[0]);
        EXPECT_EQ(t.height, c.thumb[1]);
        EXPECT_EQ(j.width, c.web[0]);
        EXPECT_EQ(j.height, c.web[1]);
    }
    // A source that doesn't open makes no thumbnail and returns 0.
    EXPECT_EQ(CVX_MakeThumbnail(path("missing.png").c_str(), path("t.bmp").c_str()), 0);
}

TEST_F(ImageFilesTest, ReadingIntoBuffersNeedsTheExactSize) {
    const std::string file = path("s.png");
    const std::vector<uint8_t> p = TestPicture(5, 4, 4);
    ASSERT_EQ(CVX_WriteToFileRGBA32(p.data(), 5, 4, file.c_str(), ".png", 72), 1);
    // The buffer is sized for 5x3 while the file is 5x4, and filled with 7 to show whether the
    // reader wrote anything.
    std::vector<uint8_t> small(5 * 3 * 3, 7);
    EXPECT_EQ(CVX_ReadFromFileRGB24(small.data(), 5, 3, file.c_str()), 0);
    // A refused read leaves the caller's buffer untouched.
    EXPECT_EQ(small, std::vector<uint8_t>(5 * 3 * 3, 7));
    std::vector<uint8_t> rgb(5 * 4 * 3), rgba(5 * 4 * 4);
    EXPECT_EQ(CVX_ReadFromFileRGB24(rgb.data(), 5, 4, file.c_str()), 1);
    EXPECT_EQ(CVX_ReadFromFileRGBA32(rgba.data(), 5, 4, file.c_str()), 1);
    EXPECT_EQ(rgba, p);
    // In the RGB buffer pixel 1 starts at byte 3; in the RGBA source it starts at byte 4.
    EXPECT_EQ(rgb[3], p[4]);  // pixel 1's red
    EXPECT_EQ(CVX_ReadFromFile(path("missing.png").c_str()), 0);
}

TEST_F(ImageFilesTest, TransferImage) {
    makeCanvas(6, 4);
    const std::string file = path("t.png");
    std::vector<uint8_t> p = TestPicture(6, 4, 4);
    ASSERT_EQ(CVX_WriteToFileRGBA32(p.data(), 6, 4, file.c_str(), ".png", 72), 1);
    ASSERT_EQ(CVX_ReadFromFile(file.c_str()), 1);
    // Column 0 of TestPicture has alpha 0, so the loaded picture counts as transparent.
    EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 1);
    std::vector<uint8_t> rgb(6 * 4 * 3);
    CVX_GetNewRGBA24(rgb.data());
    // Pixel 7's green is at 3*7+1 in 24-bit and at 4*7+1 in 32-bit, so the two strides are checked
    // together.
    EXPECT_EQ(rgb[3 * 7 + 1], p[4 * 7 + 1]);
    // Laid into the current layer through the mask: column 0 protected.
    for (int y = 0; y < 4; ++y) engine().mask.plane.at(0, y) = 0;
    CVX_SetInNewRGBA();
    // Index 9 is x 3, y 1 of a 6-wide picture (1*6+3). Each 8-bit value is widened by shifting 8
    // left, so 200 becomes 51200.
    EXPECT_EQ(pixel(2, 3, 1), (RGBA64{uint16_t(p[4 * 9] << 8), uint16_t(p[4 * 9 + 1] << 8), uint16_t(p[4 * 9 + 2] << 8),
                                      uint16_t(p[4 * 9 + 3] << 8)}));
    // Column 0 is protected by the mask, and the source is transparent there as well.
    EXPECT_EQ(pixel(2, 0, 1).a, 0);
    // A flat picture stays flat when resized either way.
    std::vector<uint8_t> flat(8 * 8 * 4, 0);
    for (size_t i = 0; i < flat.size(); i += 4) flat[i] = 10, flat[i + 1] = 20, flat[i + 2] = 30, flat[i + 3] = 255;
    ASSERT_EQ(CVX_WriteToFileRGBA32(flat.data(), 8, 8, file.c_str(), ".png", 72), 1);
    ASSERT_EQ(CVX_ReadFromFile(file.c_str()), 1);
    EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 0);
    // One size smaller and one larger than 8, so both downscaling and upscaling are checked on a
    // flat colour.
    for (int side : {3, 13}) {
        std::vector<uint8_t> out(size_t(side * side * 3), 0);
        CVX_GetResizedNewRGBA24(out.data(), side, side);
        for (size_t i = 0; i < out.size(); i += 3) ASSERT_EQ(out[i + 2], 30) << side;
    }
    CVX_DeleteNewRGBA();
    // Deleting the pixels keeps the picture's size and its transparency flag, which was 0.
    EXPECT_EQ(CVX_GetNewRGBAWidth(), 8);  // the size stays known
    EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 0);
}

TEST_F(ImageFilesTest, MetafilesRenderAtTheCanvasSizeOverThePaintColour) {
    const std::string file = path("m.emf");
    std::vector<uint8_t> p(4 * 2 * 3, 0);
    // Only the red byte is set, to 200, so every pixel is red 200 and fully saturated.
    for (size_t i = 0; i < p.size(); i += 3) p[i] = 200;  // red
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 4, 2, file.c_str(), ".emf", 72), 1);
    makeCanvas(8, 4);
    // The paint colour is set before reading, since the metafile is rendered over it.
    CVX_SetColor(0, 0, 255);
    ASSERT_EQ(CVX_ReadFromFile(file.c_str()), 1);
    // The 4x2 metafile is rendered at the 8x4 canvas size, not at its own size.
    EXPECT_EQ(CVX_GetNewRGBAWidth(), 8);
    EXPECT_EQ(CVX_GetNewRGBAHeight(), 4);
    std::vector<uint8_t> rgba(8 * 4 * 4);
    CVX_GetNewRGBA32(rgba.data());
    // The first pixel shows the metafile's red, not the blue paint colour, and it is opaque.
    EXPECT_EQ(rgba[0], 200);
    EXPECT_EQ(rgba[3], 255);
}

TEST_F(ImageFilesTest, PageExportMatchesTheMergedCanvas) {
    makeCanvas(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) setPixel(2, x, y, {uint16_t(x * 9000), uint16_t(y * 12000), 30000, uint16_t(x * 9000)});
    std::vector<uint16_t> merged(7 * 5 * 4);
    CVX_Merge(merged.data());
    std::vector<uint8_t> expected;
    // The 16-bit merge is cut to 8 bits by keeping the high byte, as a file export does.
    for (size_t i = 0; i < merged.size(); ++i) expected.push_back(uint8_t(merged[i] >> 8));
    std::vector<uint8_t> opaque = expected;
    // Exports without alpha are compared with the merge made opaque, since PIL reports their alpha
    // as 255.
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
    struct Case {
        const char* extension;
        int channels;
        int tolerance;
    } cases[] = {{".bmp", 3, 0}, {".png", 3, 0}, {".jpg", 3, 14}, {".png", 4, 0}, {".tga", 4, 0}, {".TIF", 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string file = path(std::string("page") + std::to_string(c.channels) + c.extension);
        const int32_t done = c.channels == 3 ? CVX_SavePageToFileRGB24(file.c_str(), c.extension, 300)
                                             : CVX_SavePageToFileRGB32(file.c_str(), c.extension, 300);
        ASSERT_EQ(done, 1);
        const PilPicture pil = PilDecode(file);
        ASSERT_TRUE(pil.ok);
        EXPECT_LE(MaxDifference(pil.rgba, c.channels == 4 ? expected : opaque), c.tolerance);
    }
    // GIF is not among the page export formats, so 0 is returned.
    EXPECT_EQ(CVX_SavePageToFileRGB24(path("p.gif").c_str(), ".gif", 72), 0);
}

}  // namespace
}  // namespace calv::test
