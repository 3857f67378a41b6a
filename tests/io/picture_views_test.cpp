// Files written from and read into views whose rows are further apart than a row is long.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "core/pixel.h"
#include "imaging/image_file.h"
#include "io/image_files.h"

namespace calv {
namespace {

namespace fs = std::filesystem;

TEST(IOPictureViews, FilesGoOutAndComeBackThroughTheRowStride) {
    const fs::path dir = fs::temp_directory_path() / ("calv_views_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    constexpr int32_t w = 13, h = 7, gap = 6;
    for (const int32_t channels : {3, 4}) {
        const int32_t row = w * channels, stride = row + gap;
        std::vector<uint8_t> packed(std::size_t(row) * h), gapped(std::size_t(stride) * h, 0xEE);
        for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = uint8_t(i * 29 + 7);
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(&packed[std::size_t(y) * row], row, &gapped[std::size_t(y) * stride]);
        // The same file from packed rows and from gapped ones.
        const std::string a = (dir / ("packed" + std::to_string(channels) + ".png")).string();
        const std::string b = (dir / ("gapped" + std::to_string(channels) + ".png")).string();
        ASSERT_TRUE(WriteToFile(ConstBytePicture::packed(packed.data(), w, h, channels), a.c_str(), ".png", 72));
        ASSERT_TRUE(WriteToFile(ConstBytePicture(gapped.data(), w, h, channels, stride), b.c_str(), ".png", 72));
        std::vector<uint8_t> fileA, fileB;
        ASSERT_TRUE(ReadFileBytes(a.c_str(), fileA));
        ASSERT_TRUE(ReadFileBytes(b.c_str(), fileB));
        EXPECT_EQ(fileA, fileB) << channels;
        // Read back into gapped rows: the pixels land row by row and the gaps stay.
        std::vector<uint8_t> back(std::size_t(stride) * h, 0xEE);
        CanvasState canvas;
        ASSERT_TRUE(ReadFromFileInto(canvas, RGBA64{}, BytePicture(back.data(), w, h, channels, stride), a.c_str()));
        EXPECT_EQ(back, gapped) << channels;
        // A view of another size is not filled.
        std::vector<uint8_t> other(std::size_t(row) * h, 0);
        EXPECT_FALSE(
            ReadFromFileInto(canvas, RGBA64{}, BytePicture::packed(other.data(), w - 1, h, channels), a.c_str()));
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace calv
