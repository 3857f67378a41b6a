// Scanning through SANE's test backend, configured per test in a folder of the test's own
// (SANE_CONFIG_DIR). What the engine scans is compared with what scanimage, SANE's own
// command-line front end, scans from the same device with the same settings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/transfer_image.h"
#include "support/engine_fixture.h"

// gcc says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define CALV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CALV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef CALV_ADDRESS_SANITIZER
#define CALV_ADDRESS_SANITIZER 0
#endif

namespace calv::test {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// A PNM picture (P4 line art, P5 grey, P6 colour; 8 or 16 bits, 16-bit samples big-endian)
// as 8-bit RGBA: 16-bit samples keep their high byte, a set line-art bit is black.
Picture ReadPnm(const std::vector<uint8_t>& d) {
    std::size_t at = 0;
    auto token = [&]() {
        std::string t;
        while (at < d.size()) {
            if (d[at] == '#') {
                while (at < d.size() && d[at] != '\n') ++at;
            } else if (std::isspace(d[at])) {
                if (!t.empty()) break;
                ++at;
            } else {
                t += char(d[at++]);
            }
        }
        return t;
    };
    Picture p;
    const std::string magic = token();
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    const int maxval = magic == "P4" ? 1 : std::stoi(token());
    ++at;  // the one white-space byte before the samples
    const int bytes = maxval > 255 ? 2 : 1;
    const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
    p.rgba.assign(n * 4, 255);
    const std::size_t lineBytes = std::size_t(p.width + 7) / 8;
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t* q = &p.rgba[i * 4];
        if (magic == "P4") {
            const std::size_t y = i / std::size_t(p.width), x = i % std::size_t(p.width);
            const bool black = (d.at(at + y * lineBytes + x / 8) >> (7 - x % 8)) & 1;
            q[0] = q[1] = q[2] = black ? 0 : 255;
        } else if (magic == "P5") {
            q[0] = q[1] = q[2] = d.at(at + i * std::size_t(bytes));
        } else {
            for (std::size_t c = 0; c < 3; ++c) q[c] = d.at(at + (i * 3 + c) * std::size_t(bytes));
        }
    }
    return p;
}

class ScannerTest : public EngineTest {
protected:
    // SANE takes its configuration folder from the environment once a process, at its first
    // start: the tests of one process share one folder (named for the process: tests run
    // side by side in separate processes), and each writes its own settings into it.
    void SetUp() override {
        EngineTest::SetUp();
#if CALV_ADDRESS_SANITIZER
        // SANE's test backend loses the 64 KiB buffer of its reader thread on some scans (a
        // race of its own when a scan ends), and unloads before the leak checker can name it.
        GTEST_SKIP() << "SANE's test backend leaks under the leak checker";
#endif
        folder_ = fs::path(::testing::TempDir()) / ("calv_scanner." + std::to_string(getpid()));
        fs::create_directories(folder_);
        // Without a ':' at its end the folder is the only place SANE looks.
        setenv("SANE_CONFIG_DIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (!folder_.empty()) fs::remove_all(folder_);
        EngineTest::TearDown();
    }
    // The backends SANE loads (dll.conf) and the test backend's settings (test.conf).
    void configure(const std::string& backends, const std::string& testSettings) {
        std::ofstream(folder_ / "dll.conf") << backends;
        std::ofstream(folder_ / "test.conf") << testSettings;
    }
    static Picture scanimage(const std::string& device) {
        const std::string command = "scanimage --format=pnm -d " + device + " 2>/dev/null";
        std::vector<uint8_t> bytes;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            uint8_t chunk[65536];
            for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
                bytes.insert(bytes.end(), chunk, chunk + n);
            pclose(pipe);
        }
        return bytes.empty() ? Picture{} : ReadPnm(bytes);
    }
    static Picture transferImage() {
        Picture p{CVX_GetNewRGBAWidth(), CVX_GetNewRGBAHeight(), {}};
        if (engine().transfer.image.empty()) return p;
        p.rgba.resize(std::size_t(p.width) * std::size_t(p.height) * 4);
        CVX_GetNewRGBA32(p.rgba.data());
        return p;
    }
    // A small transfer image of known pixels, to see that a failed scan leaves it alone.
    static Picture knownTransferImage() {
        RGBA32* px = CreateNewRGBA(engine().transfer, 3, 2);
        for (int i = 0; i < 6; ++i) px[i] = {uint8_t(i * 40), 7, 9, uint8_t(100 + i)};
        return transferImage();
    }

private:
    fs::path folder_;
};

// The settings of one small page: 25.4 dots per inch (one pixel a millimetre) over 40 x 30 mm.
const std::string kSmallPage = "number_of_devices 1\nresolution 25.4\nbr_x 40.0\nbr_y 30.0\n";

TEST_F(ScannerTest, PagesMatchWhatScanimageScansInEveryMode) {
    struct Case {
        const char* what;
        const char* settings;
    };
    const Case cases[] = {
        {"colour, 8 bits", "mode Color\ndepth 8\ntest-picture \"Color pattern\"\n"},
        {"colour, 16 bits", "mode Color\ndepth 16\ntest-picture \"Color pattern\"\n"},
        {"grey, 8 bits", "mode Gray\ndepth 8\ntest-picture \"Color pattern\"\n"},
        {"grey, 16 bits", "mode Gray\ndepth 16\ntest-picture \"Color pattern\"\n"},
        {"line art", "mode Gray\ndepth 1\ntest-picture \"Color pattern\"\n"},
        {"grid, line art", "mode Gray\ndepth 1\ntest-picture \"Grid\"\n"},
        {"colour in three passes, blue first", "mode Color\ndepth 8\nthree-pass true\nthree-pass-order BGR\n"
                                               "test-picture \"Color pattern\"\n"},
        {"hand scanner: height unknown ahead", "mode Color\ndepth 8\nhand-scanner true\n"
                                               "test-picture \"Color pattern\"\n"},
        {"a few bytes a read", "mode Color\ndepth 16\nread-limit true\nread-limit-size 7\n"
                               "test-picture \"Color pattern\"\n"},
    };
    // The backend's own non-blocking mode is left out: under load its reads report a length of
    // -1 and lose count of the page, and cancelling its reader then can hang in the backend.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure("test\n", kSmallPage + c.settings);
        const Picture expected = scanimage("test:0");
        ASSERT_GT(expected.width, 0) << "scanimage scanned nothing";
        ASSERT_EQ(CVX_TwainAcquire(), 1);
        const Picture got = transferImage();
        EXPECT_EQ(got.width, expected.width);
        EXPECT_EQ(got.height, expected.height);
        EXPECT_TRUE(got.rgba == expected.rgba);
        EXPECT_EQ(CVX_IsNewRGBA32Transparent(), 0);
        CVX_DeleteNewRGBA();
    }
}

TEST_F(ScannerTest, ColourPatternPageHasItsSizeAndBands) {
    configure("test\n", kSmallPage + "mode Color\ndepth 8\ntest-picture \"Color pattern\"\n");
    ASSERT_EQ(CVX_IsTwain(), 1);
    ASSERT_EQ(CVX_TwainSelectSource(), 1);
    ASSERT_EQ(CVX_TwainAcquire(), 1);
    const Picture got = transferImage();
    ASSERT_EQ(got.width, 39);
    ASSERT_EQ(got.height, 29);
    auto at = [&](int x, int y) {
        const uint8_t* p = &got.rgba[std::size_t(y * got.width + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // A grey frame round bands of red, green and blue that fade from full to dark.
    EXPECT_EQ(at(0, 0), (std::vector<int>{0x55, 0x55, 0x55, 255}));
    EXPECT_EQ(at(2, 6), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(at(2, 16), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(at(2, 26), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(6, 6), (std::vector<int>{254, 0, 0, 255}));
}

// Lines may carry bytes after their pixels (scanimage writes them out as pixels): the
// page keeps the pixels alone.
TEST_F(ScannerTest, PaddingAfterTheLinesIsDropped) {
    const std::string settings = kSmallPage + "mode Color\ndepth 8\ntest-picture \"Color pattern\"\n";
    configure("test\n", settings);
    ASSERT_EQ(CVX_TwainAcquire(), 1);
    const Picture whole = transferImage();
    configure("test\n", settings + "ppl-loss 5\n");
    ASSERT_EQ(CVX_TwainAcquire(), 1);
    const Picture padded = transferImage();
    ASSERT_EQ(padded.width, whole.width - 5);
    ASSERT_EQ(padded.height, whole.height);
    for (int32_t y = 0; y < padded.height; ++y) {
        const auto row = [](const Picture& p, int32_t r) { return p.rgba.begin() + std::ptrdiff_t(r) * p.width * 4; };
        EXPECT_TRUE(std::equal(row(padded, y), row(padded, y) + padded.width * 4, row(whole, y))) << "row " << y;
    }
}

TEST_F(ScannerTest, WithoutScannerOrPageNothingChanges) {
    struct Case {
        const char* what;
        const char* backends;
        const char* settings;
    };
    const Case cases[] = {
        {"no backend", "", ""},
        {"a backend that is not installed", "nosuchbackend\n", ""},
    };
    // Scans the backend fails on purpose are left out: the test backend then cancels its
    // reader thread asynchronously, which can deadlock inside the C library's allocator
    // and hang the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        configure(c.backends, c.settings);
        const Picture before = knownTransferImage();
        const bool devices = std::string(c.settings).find("read-status-code") != std::string::npos;
        EXPECT_EQ(CVX_IsTwain(), devices ? 1 : 0);
        EXPECT_EQ(CVX_TwainSelectSource(), devices ? 1 : 0);
        EXPECT_EQ(CVX_TwainAcquire(), 0);
        const Picture after = transferImage();
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_TRUE(after.rgba == before.rgba);
        engine().transfer.scannerDevice.clear();
    }
}

TEST_F(ScannerTest, SourceIsTheNamedDeviceOrTheFirst) {
    configure("test\n", kSmallPage + "number_of_devices 2\nmode Gray\n");
    struct Case {
        const char* name;  // given to CVX_SetScannerDevice
        int32_t named, selected;
        const char* chosen;  // the device kept after the selection
        int32_t acquired;
    };
    const std::string tooLong(1024, 'x');
    const Case cases[] = {
        {nullptr, 1, 1, "test:0", 1},
        {"", 1, 1, "test:0", 1},
        {"test:1", 1, 1, "test:1", 1},
        {"test:7", 0, 0, "test:7", 0},
        {tooLong.c_str(), 0, 1, "test:0", 1},  // refused: the first device is chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? std::string(c.name).substr(0, 10) : "null");
        engine().transfer.scannerDevice.clear();
        EXPECT_EQ(CVX_SetScannerDevice(c.name), c.named);
        EXPECT_EQ(CVX_TwainSelectSource(), c.selected);
        EXPECT_EQ(engine().transfer.scannerDevice, c.chosen);
        EXPECT_EQ(CVX_TwainAcquire(), c.acquired);
        if (c.acquired) {
            EXPECT_EQ(CVX_GetNewRGBAWidth(), 39);
        }
    }
}

}  // namespace
}  // namespace calv::test
