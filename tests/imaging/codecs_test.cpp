/*
 * Checks the image decoder against files that a Python script writes at suite start into a
 * per-process temporary directory, each beside a reference decoding with the extension .rgba. The
 * fixture test decodes every listed variant with DecodeImage. It requires the same width, height
 * and RGBA bytes as the reference, or a failed decode for variants marked Refused. A second test
 * builds BMP files in memory and checks run-length decoding pixel by pixel against known palette
 * indices. The directory is removed after the suite.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/image_file.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// The variants of every format we read, written at test time by codec_corpus.py (by PIL
// where it writes the variant, byte by byte where it cannot) together with PIL's decoding.
// Each decodes exactly as PIL does, or is refused.
enum class Expect { SameAsPil, Refused };

// The name is both an argument to the script and the file stem looked up later; expect defaults to
// SameAsPil, so only refused variants spell it out.
struct Variant {
    const char* name;
    Expect expect = Expect::SameAsPil;
};

const Variant kVariants[] = {
    {"png-grey1"}, {"png-grey2"}, {"png-grey4"}, {"png-grey8"}, {"png-grey16"}, {"png-grey8-key"},
    {"png-grey16-key"}, {"png-rgb8"}, {"png-rgb16"}, {"png-rgb8-key"}, {"png-rgb16-key"}, {"png-palette1"},
    {"png-palette2"}, {"png-palette4"}, {"png-palette8"}, {"png-palette8-alpha"}, {"png-palette4-short-alpha"},
    {"png-grey-alpha8"}, {"png-grey-alpha16"}, {"png-rgba8"}, {"png-rgba16"}, {"png-rgba8-interlaced-gamma"},
    {"png-grey-alpha8-gamma"}, {"png-rgb16-interlaced"}, {"png-grey2-interlaced"}, {"png-palette4-interlaced"},
    {"png-by-pil-palette-alpha"},
    {"jpeg-grey"}, {"jpeg-rgb"}, {"jpeg-rgb-progressive"}, {"jpeg-cmyk-inverted"},
    {"tiff-rgb8-lzw"}, {"tiff-rgba8-deflate"}, {"tiff-grey8-packbits"}, {"tiff-grey-alpha8"},
    {"tiff-grey-alpha8-raw"}, {"tiff-bilevel"}, {"tiff-palette8"}, {"tiff-palette4"}, {"tiff-grey16"},
    {"tiff-grey16-big-endian"}, {"tiff-rgb16"}, {"tiff-rgba16"}, {"tiff-rgb8-planar"}, {"tiff-rgb8-tiled"},
    {"tiff-rgba8-tiled"}, {"tiff-rgb8-big-endian"}, {"tiff-multipage-grey"},
    {"bmp-1bit"}, {"bmp-4bit"}, {"bmp-8bit-short-palette"}, {"bmp-rle8"}, {"bmp-rle4"}, {"bmp-os2-8bit"},
    {"bmp-os2-24bit"}, {"bmp-rgb555"}, {"bmp-bitfields565"}, {"bmp-bitfields555"}, {"bmp-v5-bgra"},
    {"bmp-32bit-no-alpha"}, {"bmp-top-down-4bit"}, {"bmp-top-down-24bit"}, {"bmp-by-pil-8bit"},
    {"gif-interlaced"}, {"gif-transparent"}, {"gif-local-palette"}, {"gif-offset-frame"}, {"gif-animated"},
    {"tga-mapped-raw-bottom"}, {"tga-mapped-raw-top"}, {"tga-mapped-rle-bottom"}, {"tga-mapped-rle-top"},
    {"tga-mapped-first-entry"}, {"tga-mapped-16bit-map"}, {"tga-mapped-32bit-map"}, {"tga-rgb24-raw"},
    {"tga-rgb24-rle-top"}, {"tga-rgba32-rle"}, {"tga-rgb16-raw"}, {"tga-rgb16-rle-top"}, {"tga-grey-raw"},
    {"tga-grey-rle-top"}, {"tga-grey-alpha"}, {"tga-right-to-left"},
    {"psd-rgb8-raw"}, {"psd-rgb8-rle"}, {"psd-rgba8-rle"}, {"psd-rgb8-extra-channels"}, {"psd-grey8"},
    {"psd-indexed"}, {"psd-rgb16"}, {"psd-rgba16-rle"}, {"psd-grey16"}, {"psd-grey-alpha8"},
    {"psd-cmyk8", Expect::Refused}, {"psd-lab8", Expect::Refused},
};

class CodecVariantsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("calv_codecs_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Single quotes keep paths containing spaces as one shell word.
        std::string command = "/usr/bin/python3 '" CALV_SOURCE_DIR "/tests/imaging/codec_corpus.py' '" + dir.string() + "'";
        for (const Variant& v : kVariants) command += std::string(" ") + v.name;
        // Only the exit status is kept, and the test asserts on it, so a missing python3 or PIL
        // gives one clear failure instead of one failure per variant.
        written = std::system(command.c_str()) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    // The one file of the variant that is not PIL's decoding.
    static fs::path fileOf(const std::string& name) {
        // The extension varies with the format, so the entry is found by stem, skipping the
        // reference file that shares it; an empty path comes back when no file matches.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().stem() == name && entry.path().extension() != ".rgba") return entry.path();
        return {};
    }
    static inline fs::path dir;
    static inline bool written = false;
};

TEST_F(CodecVariantsTest, EveryVariantDecodesAsPilDoesOrIsRefused) {
    ASSERT_TRUE(written) << "codec_corpus.py needs python3 with PIL (scripts/setup.sh installs it)";
    // This is a lambda because ASSERT_* returns from the enclosing function, so a failed assertion
    // ends only this variant's check and the loop goes on to the next one.
    auto check = [](const Variant& v) {
        SCOPED_TRACE(v.name);
        std::vector<uint8_t> file, pil;
        ASSERT_TRUE(ReadFileBytes(fileOf(v.name).c_str(), file));
        DecodedImage ours;
        const bool decoded = DecodeImage(file.data(), file.size(), ours);
        if (v.expect == Expect::Refused) {
            EXPECT_FALSE(decoded);
            return;
        }
        ASSERT_TRUE(decoded);
        ASSERT_TRUE(ReadFileBytes((dir / (std::string(v.name) + ".rgba")).c_str(), pil)) << "PIL did not read it";
        ASSERT_GE(pil.size(), 8u);
        // The reference begins with an 8-byte header: width in bytes 0 to 2 and height in bytes 4
        // to 6, low byte first, with bytes 3 and 7 unread; bytes 61, 0, 0 give a width of 61.
        const int32_t width = int32_t(pil[0] | pil[1] << 8 | pil[2] << 16), height = int32_t(pil[4] | pil[5] << 8 | pil[6] << 16);
        EXPECT_EQ(ours.width, width);
        EXPECT_EQ(ours.height, height);
        // Dropping the header lines pil up with ours.rgba, four bytes per pixel.
        pil.erase(pil.begin(), pil.begin() + 8);
        ASSERT_EQ(ours.rgba.size(), pil.size());
        size_t differing = 0, first = 0;
        // Counting down leaves first at the lowest differing byte; a first of 10 is reported as
        // pixel 2, channel 2.
        for (size_t i = ours.rgba.size(); i-- > 0;)
            if (ours.rgba[i] != pil[i]) ++differing, first = i;
        EXPECT_EQ(differing, 0u) << "first at pixel " << first / 4 << " channel " << first % 4 << ": ours "
                                 << int(ours.rgba[first]) << ", PIL " << int(pil[first]);
    };
    for (const Variant& v : kVariants) check(v);
}

// Run-length codes PIL mishandles, checked against exact indices: a jump right and up leaves
// index 0 behind it, and an odd literal run of 4-bit pixels keeps its last pixel.
TEST(CodecBMPTest, RunLengthJumpsAndOddLiteralRuns) {
    // indices lists every pixel top row first, though BMP stores rows bottom first. In RLE8 jump,
    // 2,1 paints two index-1 pixels on the bottom row, 0,2,1,1 jumps one right and one up to x 3,
    // 1,2 paints one pixel there, 0,0 ends the line and 4,2 fills the top row, so the skipped
    // pixels stay 0. In RLE4 odd literal, five nibbles in three bytes are followed by one padding
    // byte.
    struct Case {
        const char* name;
        int32_t width, height;
        uint32_t bpp, compression;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> indices;  // top row first
    } cases[] = {
        {"RLE8 jump", 4, 3, 8, 1, {2, 1, 0, 2, 1, 1, 1, 2, 0, 0, 4, 2, 0, 1}, {2, 2, 2, 2, 0, 0, 0, 2, 1, 1, 0, 0}},
        {"RLE4 odd literal", 5, 1, 4, 2, {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pixel data starts at 78: after the 14-byte file header, the 40-byte info header and six
        // 4-byte palette entries.
        std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 40 + 6 * 4, 0, 0, 0};
        // A positive height means rows run bottom first. Bits per pixel sit in the high half
        // beside one plane. Compression 1 is RLE8 and 2 is RLE4, and six colours are used.
        const uint32_t header[] = {40, uint32_t(c.width), uint32_t(c.height), 1 | c.bpp << 16, c.compression,
                                   uint32_t(c.stream.size()), 0, 0, 6, 0};
        for (uint32_t v : header)
            for (int k = 0; k < 4; ++k) file.push_back(uint8_t(v >> (8 * k)));
        // Entries are stored blue, green, red, reserved, so index i has red 40i, green 40i+1 and
        // blue 40i+2; index 2 gives 80, 81 and 82.
        for (uint8_t i = 0; i < 6; ++i) file.insert(file.end(), {uint8_t(i * 40 + 2), uint8_t(i * 40 + 1), uint8_t(i * 40), 0});
        file.insert(file.end(), c.stream.begin(), c.stream.end());
        DecodedImage out;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), out));
        ASSERT_EQ(out.rgba.size(), c.indices.size() * 4);
        for (size_t i = 0; i < c.indices.size(); ++i) {
            const uint8_t r = uint8_t(c.indices[i] * 40);
            EXPECT_EQ(out.rgba[i * 4], r) << "pixel " << i;
            EXPECT_EQ(out.rgba[i * 4 + 2], r + 2) << "pixel " << i;
            // Opaque is expected even though each palette entry's fourth byte is 0.
            EXPECT_EQ(out.rgba[i * 4 + 3], 255);
        }
    }
}

}  // namespace
}  // namespace calv::test
