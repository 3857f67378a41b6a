// PDF documents are checked by poppler's programs: pdfinfo for the pages and their sizes,
// pdfimages for the pictures as embedded, pdftoppm for the pages as they look.
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// A w x h picture of `channels` bytes a pixel in flat blocks of 4 x 4 pixels (renderers
// smooth a magnified picture, but not inside a flat block); with 4 channels alpha falls
// from opaque on the left to transparent on the right, block by block.
std::vector<uint8_t> SamplePicture(int w, int h, int channels, int seed) {
    // Widening w to size_t first keeps the product from overflowing int.
    std::vector<uint8_t> p(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // `blocks` rounds up: w=20 gives 5 blocks, and w=12 gives 3.
            const int bx = x / 4, by = y / 4, blocks = (w + 3) / 4;
            uint8_t* q = &p[(size_t(y) * w + x) * channels];
            // The seed shifts red so each test picture differs; the byte wraps past 255.
            q[0] = uint8_t(bx * 60 + seed * 50);
            q[1] = uint8_t(by * 70 + 10);
            // Blue alternates between 30 and 230 in a checkerboard of blocks.
            q[2] = uint8_t((bx + by) % 2 ? 230 : 30);
            // With 3 blocks, alpha is 255, 128 and 0 from left to right. It needs at least 2
            // blocks, or it divides by zero.
            if (channels == 4) q[3] = uint8_t(255 - bx * 255 / (blocks - 1));
        }
    return p;
}

std::vector<std::string> FolderFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    // Sorted, so two listings of the same folder compare equal whatever order the directory
    // returns.
    std::sort(names.begin(), names.end());
    return names;
}

// pdfinfo's page count and the size of each page in points.
struct PdfInfo {
    int pages = 0;
    std::vector<std::pair<double, double>> sizes;
};
PdfInfo ReadPdfInfo(const std::string& path) {
    PdfInfo info;
    // The -f and -l range makes pdfinfo print a size line for each page, up to 1000 pages.
    const CommandOutput r = RunCommand("pdfinfo -f 1 -l 1000 " + Quoted(path));
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        int page = 0;
        double w = 0, h = 0;
        if (std::sscanf(line.c_str(), "Pages: %d", &info.pages) == 1) continue;
        // Sizes are appended in output order; the page number read from the line isn't used.
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf pts", &page, &w, &h) == 3) info.sizes.push_back({w, h});
    }
    return info;
}

// 288/72 is 4 pixels a point. A 96-dpi pixel is 0.75 points, so 3 pixels, and 20 points of border
// is 80 pixels.
constexpr int kDpi = 288;    // 4 pixels a point: each picture pixel is 3 x 3, the border 80 pixels
constexpr int kBorder = 80;

class PdfTest : public EngineTest {
protected:
    void TearDown() override {
        // Clears the pending picture list so one test's additions don't reach the next.
        CVX_I2PDF_Reset();
        EngineTest::TearDown();
    }
    // Page `page` rendered at kDpi.
    Pnm render(const std::string& pdf, int page) {
        // With -singlefile, pdftoppm writes prefix.ppm with no page-number suffix, which is the
        // name ReadPnm reads.
        const std::string prefix = dir / ("page" + std::to_string(page));
        RunCommand("pdftoppm -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " -singlefile " + Quoted(pdf) + " " + Quoted(prefix));
        return ReadPnm(prefix + ".ppm");
    }
    TempFolder dir;
};

TEST_F(PdfTest, EachPictureIsAPageInsideAGreyBorder) {
    struct Case {
        const char* name;
        int w, h, channels;
    } cases[] = {
        {"a.png", 20, 12, 3}, {"b.bmp", 16, 16, 3}, {"c.tif", 12, 8, 4}, {"d.pcx", 24, 16, 3},
    };
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        // The case index is the seed, so each page's picture has different colours.
        const std::vector<uint8_t> p = SamplePicture(c.w, c.h, c.channels, i);
        const std::string path = dir / c.name, extension = fs::path(c.name).extension().string();
        ASSERT_EQ(c.channels == 3 ? CVX_WriteToFileRGB24(p.data(), c.w, c.h, path.c_str(), extension.c_str(), 96)
                                  : CVX_WriteToFileRGBA32(p.data(), c.w, c.h, path.c_str(), extension.c_str(), 96),
                  1);
        ASSERT_EQ(CVX_I2PDF_AddImage(path.c_str()), 1);
    }
    const std::string pdf = dir / "pictures.pdf";
    ASSERT_EQ(CVX_I2PDF_MakePDF(pdf.c_str()), 1) << CVX_GetLastError();

    const PdfInfo info = ReadPdfInfo(pdf);
    ASSERT_EQ(info.pages, 4);
    ASSERT_EQ(info.sizes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // 96 dots per inch: 0.75 points a pixel, and 20 points of border on each side.
        EXPECT_DOUBLE_EQ(info.sizes[size_t(i)].first, c.w * 0.75 + 40);
        EXPECT_DOUBLE_EQ(info.sizes[size_t(i)].second, c.h * 0.75 + 40);
        // The document writer deletes its source pictures once the document is written.
        EXPECT_FALSE(fs::exists(dir / c.name));  // deleted once the document was written
        const std::vector<uint8_t> p = SamplePicture(c.w, c.h, c.channels, i);

        // Embedded losslessly: the colours exactly, and the alpha as a soft mask.
        const std::string prefix = dir / ("embedded" + std::to_string(i));
        const std::string page = std::to_string(i + 1);
        // pdfimages names the page's images prefix-000 for the colour and prefix-001 for any soft
        // mask.
        ASSERT_TRUE(RunCommand("pdfimages -f " + page + " -l " + page + " " + Quoted(pdf) + " " + Quoted(prefix)).ok);
        const Pnm colour = ReadPnm(prefix + "-000.ppm");
        ASSERT_EQ(colour.width, c.w);
        ASSERT_EQ(colour.height, c.h);
        for (int k = 0; k < c.w * c.h; ++k)
            for (int ch = 0; ch < 3; ++ch) ASSERT_EQ(colour.data[size_t(k) * 3 + ch], p[size_t(k) * c.channels + ch]);
        const Pnm alpha = ReadPnm(prefix + "-001.ppm");  // the soft mask, written grey as R, G, B
        if (c.channels == 4) {
            ASSERT_EQ(alpha.data.size(), size_t(c.w) * c.h * 3);
            for (int k = 0; k < c.w * c.h; ++k) ASSERT_EQ(alpha.data[size_t(k) * 3], p[size_t(k) * 4 + 3]);
        } else {
            // An RGB picture has no soft mask, so no -001 file exists and ReadPnm yields no data.
            EXPECT_TRUE(alpha.data.empty());
        }

        // As the page looks: the border grey 196, the picture over white paper.
        const Pnm shown = render(pdf, i + 1);
        ASSERT_EQ(shown.width, c.w * 3 + 2 * kBorder);
        ASSERT_EQ(shown.height, c.h * 3 + 2 * kBorder);
        int worstBorder = 0, worstPicture = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                // A one-pixel band around the picture is excluded from both checks, because the
                // renderer may blend the edge.
                const bool inBorder = x < kBorder - 1 || y < kBorder - 1 || x > kBorder + c.w * 3 ||
                                      y > kBorder + c.h * 3;
                if (inBorder)
                    for (int ch = 0; ch < 3; ++ch) worstBorder = std::max(worstBorder, std::abs(shown.at(x, y)[ch] - 196));
            }
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Only the inner 2x2 of each 4x4 block is sampled, away from smoothing at block
                // edges. Each sample is the centre of its 3x3 rendered pixel.
                if (x % 4 == 0 || x % 4 == 3 || y % 4 == 0 || y % 4 == 3) continue;  // a block's edge
                const uint8_t* q = &p[(size_t(y) * c.w + x) * c.channels];
                const int a = c.channels == 4 ? q[3] : 255;
                const unsigned char* s = shown.at(kBorder + 3 * x + 1, kBorder + 3 * y + 1);
                for (int ch = 0; ch < 3; ++ch) {
                    // Alpha over white paper, rounded. For q=30 and a=128: (3840 + 32385 + 127) /
                    // 255 = 142.
                    const int expected = (q[ch] * a + 255 * (255 - a) + 127) / 255;
                    worstPicture = std::max(worstPicture, std::abs(s[ch] - expected));
                }
            }
        EXPECT_LE(worstBorder, 1);
        EXPECT_LE(worstPicture, 3);
    }
}

TEST_F(PdfTest, JpegFilesAreEmbeddedAsTheyAre) {
    const int w = 32, h = 24;
    const std::vector<uint8_t> p = SamplePicture(w, h, 3, 0);
    const std::string jpeg = dir / "photo.jpg";
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), w, h, jpeg.c_str(), ".jpg", 96), 1);
    // The JPEG's bytes are read before it is added, since the document deletes it.
    const std::string original = FileText(jpeg);
    ASSERT_EQ(CVX_I2PDF_AddImage(jpeg.c_str()), 1);
    const std::string pdf = dir / "photo.pdf";
    ASSERT_EQ(CVX_I2PDF_MakePDF(pdf.c_str()), 1) << CVX_GetLastError();
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 1);
    // -j writes embedded JPEG streams out unchanged, so a byte comparison proves no re-encoding.
    ASSERT_TRUE(RunCommand("pdfimages -j " + Quoted(pdf) + " " + Quoted(dir / "out")).ok);
    EXPECT_TRUE(FileText(dir / "out-000.jpg") == original);
}

TEST_F(PdfTest, ASlideShowOpensFullScreenWithTimedTransitions) {
    const std::vector<uint8_t> p = SamplePicture(16, 16, 3, 0);
    for (const bool slideShow : {false, true}) {
        SCOPED_TRACE(slideShow ? "slide show" : "document");
        for (const char* name : {"one.png", "two.png"}) {
            // Rewritten on each pass, because the previous document deleted them.
            ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 16, 16, (dir / name).c_str(), ".png", 96), 1);
            ASSERT_EQ(CVX_I2PDF_AddImage((dir / name).c_str()), 1);
        }
        const std::string pdf = dir / (slideShow ? "show.pdf" : "plain.pdf");
        ASSERT_EQ(slideShow ? CVX_I2PDF_MakePDFSlideshow(pdf.c_str()) : CVX_I2PDF_MakePDF(pdf.c_str()), 1);
        EXPECT_EQ(ReadPdfInfo(pdf).pages, 2);
        // The catalogue's page mode and each page's transition are plain dictionaries.
        const std::string text = FileText(pdf);
        EXPECT_EQ(text.find("/PageMode /FullScreen") != std::string::npos, slideShow);
        size_t transitions = 0;
        // Counts every /Trans dictionary, one per page in a slide show.
        for (size_t at = text.find("/Trans <<"); at != std::string::npos; at = text.find("/Trans <<", at + 1))
            ++transitions;
        EXPECT_EQ(transitions, slideShow ? 2u : 0u);
        EXPECT_EQ(text.find("/Dur 4") != std::string::npos, slideShow);
        EXPECT_EQ(text.find("/S /Box") != std::string::npos, slideShow);
    }
}

TEST_F(PdfTest, AFailedDocumentLeavesNoFileAndDeletesNoPicture) {
    const std::vector<uint8_t> p = SamplePicture(16, 16, 3, 0);
    const std::string kept = dir / "kept.png", lost = dir / "lost.png";
    // A folder used as the destination must make the document fail.
    fs::create_directory(dir / "folder");
    struct Case {
        const char* what;
        std::string destination;
        bool addPicture, addLost;
    } cases[] = {
        {"no pictures", dir / "empty.pdf", false, false},
        {"a missing folder", dir / "no/such/out.pdf", true, false},
        {"a folder", dir / "folder", true, false},
        {"a picture gone before the document", dir / "gone.pdf", true, true},
        {"no destination", "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both pictures are rewritten each case, so every case starts from the same files.
        ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 16, 16, kept.c_str(), ".png", 96), 1);
        ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 16, 16, lost.c_str(), ".png", 96), 1);
        if (c.addPicture) {
            ASSERT_EQ(CVX_I2PDF_AddImage(kept.c_str()), 1);
        }
        if (c.addLost) {
            ASSERT_EQ(CVX_I2PDF_AddImage(lost.c_str()), 1);
            // Removed after being listed, so the document meets a picture that is gone.
            fs::remove(lost);
        }
        const std::vector<std::string> before = FolderFiles(dir.path());
        // Cleared, so the non-empty check shows that this failure set the message.
        CVX_SetLastError("");
        EXPECT_EQ(CVX_I2PDF_MakePDF(c.destination.c_str()), 0);
        EXPECT_STRNE(CVX_GetLastError(), "");
        EXPECT_EQ(FolderFiles(dir.path()), before);  // nothing deleted, nothing half-written
        EXPECT_TRUE(fs::is_directory(dir / "folder"));
        // The list is forgotten all the same.
        EXPECT_EQ(CVX_I2PDF_MakePDF((dir / "after.pdf").c_str()), 0);
        EXPECT_FALSE(fs::exists(dir / "after.pdf"));
    }

    fs::remove(dir / "folder");
    fs::create_directory(dir / "folder");
    std::FILE* text = std::fopen((dir / "notes.txt").c_str(), "w");
    std::fputs("not a picture\n", text);
    std::fclose(text);
    // A text file, a missing file, a folder and an empty path are all refused at the time they are
    // added.
    for (const std::string& path : {dir / "notes.txt", dir / "missing.png", dir / "folder", std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CVX_I2PDF_AddImage(path.c_str()), 0);
    }
    EXPECT_EQ(CVX_I2PDF_AddImage(nullptr), 0);
    EXPECT_EQ(CVX_I2PDF_MakePDF(nullptr), 0);
}

TEST_F(PdfTest, ADocumentWrittenOverItsOwnPictureIsKept) {
    const std::vector<uint8_t> p = SamplePicture(16, 16, 3, 0);
    const std::string path = dir / "page.png";
    ASSERT_EQ(CVX_WriteToFileRGB24(p.data(), 16, 16, path.c_str(), ".png", 96), 1);
    ASSERT_EQ(CVX_I2PDF_AddImage(path.c_str()), 1);
    // The destination is the picture's own path; the document must survive the deletion of its
    // sources and keep its one page.
    ASSERT_EQ(CVX_I2PDF_MakePDF(path.c_str()), 1);
    EXPECT_EQ(ReadPdfInfo(path).pages, 1);
}

}  // namespace
}  // namespace calv::test
