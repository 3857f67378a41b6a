/*
 * Checks that the image decoders survive damaged and hostile input. The first test writes a small
 * patterned picture in each listed format with the engine's writers, reads the file back, and
 * feeds DecodeImage and DecodeResolution a stepped series of truncated prefixes and then randomly
 * damaged copies. Any decode that succeeds must still hand back exactly width times height times 4
 * bytes. The second test gives hand-built headers that declare huge pictures and expects refusal,
 * along with file reads of a missing path and of null.
 */
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imaging/image_file.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// Damaged copies of a file of every format: each must decode or fail cleanly (the
// sanitizer build checks that nothing is read or written out of bounds).
TEST(BadFilesTest, TruncatedAndCorruptedFilesFailCleanly) {
    // The process id in the name keeps concurrent runs of the test binary from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("calv_bad_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 19 x 11 gives rows of 57 bytes for RGB, which is not a multiple of four.
    std::vector<uint8_t> rgb(19 * 11 * 3), rgba(19 * 11 * 4);
    // Multiplying by 7 and by 5 and truncating to a byte gives varied pixel data rather than flat
    // colour.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i * 7);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 5);
    struct Case {
        const char* extension;
        int channels;
    } cases[] = {{".bmp", 3}, {".png", 3}, {".jpg", 3}, {".gif", 3}, {".pcx", 3}, {".psd", 3},
                 {".emf", 3}, {".png", 4}, {".tga", 4}, {".tif", 4}};
    // A fixed seed makes the damaged copies the same on every run.
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string file = (dir / (std::string("f") + c.extension)).string();
        // ASSERT ends the whole test at the first format the writer cannot produce, not just this
        // case.
        ASSERT_EQ(c.channels == 3 ? CVX_WriteToFileRGB24(rgb.data(), 19, 11, file.c_str(), c.extension, 72)
                                  : CVX_WriteToFileRGBA32(rgba.data(), 19, 11, file.c_str(), c.extension, 72),
                  1);
        std::vector<uint8_t> good;
        ASSERT_TRUE(ReadFileBytes(file.c_str(), good));
        DecodedImage image;
        // The intact file must decode, so a later failure comes from the damage and not from the
        // writer's output.
        ASSERT_TRUE(DecodeImage(good.data(), good.size(), image));
        // Every truncation, then random byte damage.
        for (size_t length = 0; length < good.size(); length += std::max<size_t>(1, good.size() / 97)) {
            DecodedImage out;
            if (DecodeImage(good.data(), length, out)) {
                EXPECT_EQ(out.rgba.size(), size_t(out.width) * out.height * 4);
            }
            // The result is ignored; the call only has to run without a bad memory access.
            DecodeResolution(good.data(), length);
        }
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<uint8_t> bad = good;
            // Positions may repeat and a new byte may equal the old one, so a trial can change
            // fewer than four bytes.
            for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = uint8_t(rng());
            DecodedImage out;
            if (DecodeImage(bad.data(), bad.size(), out)) {
                EXPECT_EQ(out.rgba.size(), size_t(out.width) * out.height * 4);
            }
            DecodeResolution(bad.data(), bad.size());
        }
    }
    // Reached only when no ASSERT above returned early; otherwise the directory stays on disk.
    fs::remove_all(dir);
}

// Headers that declare enormous pictures are refused before anything is allocated.
TEST(BadFilesTest, GiantDeclaredSizesAreRefused) {
    // Each buffer carries only a few bytes after its header, far fewer than the declared size
    // needs, so refusal has to come from the header values.
    std::vector<uint8_t> bmp(54 + 16, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40;
    bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0xFF, bmp[21] = 0x7F;  // width 2^31 - 1
    bmp[22] = 0xFF, bmp[23] = 0xFF, bmp[24] = 0xFF, bmp[25] = 0x7F;
    bmp[26] = 1, bmp[28] = 24;
    DecodedImage out;
    EXPECT_FALSE(DecodeImage(bmp.data(), bmp.size(), out));
    std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0x7F, 0xFF, 0xFF, 0xFF,
                                0x7F, 0xFF, 0xFF, 0xFF, 0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(DecodeImage(psd.data(), psd.size(), out));
    std::vector<uint8_t> tga(18 + 16, 0);
    tga[2] = 2, tga[12] = 0xFF, tga[13] = 0xFF, tga[14] = 0xFF, tga[15] = 0xFF, tga[16] = 32;  // 65535 x 65535
    EXPECT_FALSE(DecodeImage(tga.data(), tga.size(), out));
    // Both a missing path and a null path give 0.
    EXPECT_EQ(CVX_ReadFromFile("/nonexistent/picture.png"), 0);
    EXPECT_EQ(CVX_ReadFromFile(nullptr), 0);
}

}  // namespace
}  // namespace calv::test
