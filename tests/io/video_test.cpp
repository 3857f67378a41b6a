// Videos are checked by FFmpeg's own programs: ffprobe reads the streams, the codec, the
// frame rate and counts the frames; ffmpeg decodes them back to R, G, B.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "support/engine_fixture.h"

namespace calv::test {
namespace {

namespace fs = std::filesystem;

// The hex codes are cast through int32_t, so they compare equal to the negative values the API
// returns.
constexpr int32_t kBadParameter = int32_t(0x8004406Au);
constexpr int32_t kBadHandle = int32_t(0x8004406Cu);
constexpr int32_t kGeneralError = int32_t(0x800440C7u);

// Frame `n` of a w x h recording: gradients that move from frame to frame, a hard-edged
// block and a checkered corner, so that rows, columns, channels and frames all differ.
std::vector<uint8_t> TestFrame(int w, int h, int n) {
    // The frame is packed R, G, B, three bytes per pixel and w * 3 bytes per row, the same layout
    // ffmpeg's rgb24 output uses.
    std::vector<uint8_t> p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * w + x) * 3];
            // Red wraps through uint8_t. For example, with x = 63, w = 64 and n = 2, 63 * 255 / 64
            // = 251, plus 80 is 331, which wraps to 75.
            q[0] = uint8_t(x * 255 / w + n * 40);
            q[1] = uint8_t(y * 255 / h);
            // Blue adds 200 inside the top-left block (x < w/3, y < h/2) and 20 outside it, plus
            // 60 per frame. In frame 1 the block's blue is 260, which wraps to 4.
            q[2] = uint8_t(n * 60 + (x < w / 3 && y < h / 2 ? 200 : 20));
            // In the top-right 8 x 8 corner, pixels where x + y is odd are white. For w = 33 the
            // corner starts at x = 25.
            if (x >= w - 8 && y < 8 && (x + y) % 2) q[0] = q[1] = q[2] = 255;
        }
    return p;
}

struct Probe {
    std::map<std::string, std::string> values;
    // A missing key gives "" rather than throwing, so an absent field fails its comparison with a
    // readable message.
    std::string operator[](const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
};

// The video stream's codec, size, rates and decoded frame count, and the file's stream count.
Probe ProbeVideo(const std::string& path) {
    // -count_frames makes ffprobe decode every frame to fill nb_read_frames. noprint_wrappers
    // leaves bare key=value lines. With more than one stream, later streams' lines would overwrite
    // earlier keys, which is why nb_streams is checked.
    const CommandOutput r = RunCommand(
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,width,height,r_frame_rate,avg_frame_rate,nb_read_frames:format=nb_streams "
        "-of default=noprint_wrappers=1 " +
        Quoted(path));
    Probe p;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (auto eq = line.find('='); eq != std::string::npos) p.values[line.substr(0, eq)] = line.substr(eq + 1);
    return p;
}

// Every frame decoded to packed R, G, B, one after another.
std::vector<uint8_t> DecodeFrames(const std::string& path) {
    // The output is all frames back to back, w * h * 3 bytes each, so it compares byte for byte
    // with the frames as written.
    const CommandOutput r = RunCommand("ffmpeg -v error -i " + Quoted(path) + " -f rawvideo -pix_fmt rgb24 -");
    return {r.out.begin(), r.out.end()};
}

class VideoTest : public EngineTest {
protected:
    void TearDown() override {
        // Closing any open video and resetting the codec to the default means the next test starts
        // with no video and no codec choice left from this one.
        CVX_CloseAVI();
        CVX_SetVideoCodec(nullptr);
        EngineTest::TearDown();
    }
    TempFolder dir;
};

TEST_F(VideoTest, EveryCodecRecordsItsFramesAtTheFramePeriodsRate) {
    struct Case {
        const char* codec;
        int w, h, period;
        // The rate is 1000 divided by the period in milliseconds, reduced: 40 gives 25/1, 33 gives
        // 1000/33, and 200 gives 5/1.
        const char* rate;
        double meanTolerance;  // mean difference per sample; 0: every byte back exactly
    } cases[] = {
        {"", 64, 48, 40, "25/1", 0},  // the default codec is lossless
        {"ffv1", 33, 17, 100, "10/1", 0},
        {"ffv1", 64, 48, 33, "1000/33", 0},
        {"rawvideo", 64, 48, 40, "25/1", 0},
        {"rawvideo", 33, 17, 1000, "1/1", 0},
        {"mjpeg", 64, 48, 40, "25/1", 6},
        {"mjpeg", 33, 17, 40, "25/1", 6},  // odd sides: full chroma
        {"h264", 64, 48, 40, "25/1", 6},
        {"h264", 33, 17, 200, "5/1", 6},
    };
    const int frames = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codec) + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
        // A codec the engine lacks is refused with 0. Only h264 is let off, and its case is
        // skipped.
        if (!CVX_SetVideoCodec(c.codec)) {
            ASSERT_STREQ(c.codec, "h264") << CVX_GetLastError();  // the one encoder a system may lack
            continue;
        }
        // The codec, width and period name the file, so no case overwrites another. The default
        // codec gives "64_40.avi".
        const std::string path = dir / (std::string(c.codec) + std::to_string(c.w) + "_" + std::to_string(c.period) + ".avi");
        ASSERT_NE(CVX_CreateAVI(path.c_str(), c.period), nullptr);
        std::vector<uint8_t> written;
        for (int n = 0; n < frames; ++n) {
            const std::vector<uint8_t> f = TestFrame(c.w, c.h, n);
            ASSERT_EQ(CVX_WriteAVI_RGB24(f.data(), c.w, c.h), 0);
            written.insert(written.end(), f.begin(), f.end());
        }
        EXPECT_EQ(CVX_CloseAVI(), 0);

        const Probe p = ProbeVideo(path);
        EXPECT_EQ(p["nb_streams"], "1");
        EXPECT_EQ(p["codec_type"], "video");
        // An empty codec name means the default, which ffprobe must report as ffv1.
        EXPECT_EQ(p["codec_name"], *c.codec ? c.codec : "ffv1");
        EXPECT_EQ(p["width"], std::to_string(c.w));
        EXPECT_EQ(p["height"], std::to_string(c.h));
        EXPECT_EQ(p["r_frame_rate"], c.rate);
        EXPECT_EQ(p["avg_frame_rate"], c.rate);
        EXPECT_EQ(p["nb_read_frames"], std::to_string(frames));

        const std::vector<uint8_t> decoded = DecodeFrames(path);
        ASSERT_EQ(decoded.size(), written.size());
        if (c.meanTolerance == 0) {
            EXPECT_TRUE(decoded == written);
        } else {
            // For lossy codecs, the mean absolute difference over every byte of every frame must
            // stay within the tolerance, for example 6 out of 255.
            double sum = 0;
            for (size_t i = 0; i < decoded.size(); ++i) sum += std::abs(int(decoded[i]) - int(written[i]));
            EXPECT_LE(sum / double(decoded.size()), c.meanTolerance);
        }
    }
}

TEST_F(VideoTest, BmpFilesAreFramesThroughOurReader) {
    const int w = 40, h = 30;
    const std::string bmp1 = dir / "one.bmp", bmp2 = dir / "two.bmp", png = dir / "three.png";
    const std::vector<uint8_t> f1 = TestFrame(w, h, 1), f2 = TestFrame(w, h, 2);
    ASSERT_EQ(CVX_WriteToFileRGB24(f1.data(), w, h, bmp1.c_str(), ".bmp", 96), 1);
    ASSERT_EQ(CVX_WriteToFileRGB24(f2.data(), w, h, bmp2.c_str(), ".bmp", 96), 1);
    ASSERT_EQ(CVX_WriteToFileRGB24(f2.data(), w, h, png.c_str(), ".png", 96), 1);

    const std::string path = dir / "bitmaps.avi";
    ASSERT_NE(CVX_CreateAVI(path.c_str(), 40), nullptr);
    // Only BMP files are taken. The PNG, a missing file and a null path each return kBadParameter
    // and add no frame, as the count of 2 below shows.
    EXPECT_EQ(CVX_WriteAVI(bmp1.c_str()), 0);
    EXPECT_EQ(CVX_WriteAVI(png.c_str()), kBadParameter);  // a picture, but not a BMP
    EXPECT_EQ(CVX_WriteAVI((dir / "missing.bmp").c_str()), kBadParameter);
    EXPECT_EQ(CVX_WriteAVI(nullptr), kBadParameter);
    EXPECT_EQ(CVX_WriteAVI(bmp2.c_str()), 0);
    CVX_CloseAVI();

    std::vector<uint8_t> expected = f1;
    expected.insert(expected.end(), f2.begin(), f2.end());
    EXPECT_EQ(ProbeVideo(path)["nb_read_frames"], "2");
    // The two BMP frames come back exactly, in order, through the default lossless codec.
    EXPECT_TRUE(DecodeFrames(path) == expected);
}

TEST_F(VideoTest, RefusedFramesLeaveTheVideoAsWritten) {
    const int w = 32, h = 24;
    const std::vector<uint8_t> f = TestFrame(w, h, 0), big = TestFrame(w + 2, h, 0);
    const std::string early = dir / "early.avi";

    // Nothing happens before a video is created, nor after it is closed.
    EXPECT_EQ(CVX_WriteAVI_RGB24(f.data(), w, h), kBadHandle);
    EXPECT_EQ(CVX_WriteAVI(early.c_str()), kBadHandle);
    EXPECT_FALSE(fs::exists(early));
    EXPECT_EQ(CVX_CloseAVI(), 0);

    const std::string path = dir / "refusals.avi";
    ASSERT_NE(CVX_CreateAVI(path.c_str(), 40), nullptr);
    // The first frame fixes the video's size at 32 x 24. Every later frame must match it.
    ASSERT_EQ(CVX_WriteAVI_RGB24(f.data(), w, h), 0);
    struct Refused {
        const uint8_t* pixels;
        int32_t w, h;
    } refused[] = {
        {nullptr, w, h}, {f.data(), 0, h}, {f.data(), w, -1}, {f.data(), -w, h}, {f.data(), 100000, 1},
        {big.data(), w + 2, h},  // another size than the first frame's
        {f.data(), w, h - 1},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(std::to_string(r.w) + " x " + std::to_string(r.h));
        EXPECT_EQ(CVX_WriteAVI_RGB24(r.pixels, r.w, r.h), kBadParameter);
    }
    // A frame accepted after the refusals shows that the refusals left the video writable.
    ASSERT_EQ(CVX_WriteAVI_RGB24(f.data(), w, h), 0);  // a refusal does not fail the video
    EXPECT_EQ(CVX_CloseAVI(), 0);
    // Once closed, the video takes no more frames.
    EXPECT_EQ(CVX_WriteAVI_RGB24(f.data(), w, h), kBadHandle);

    std::vector<uint8_t> expected = f;
    expected.insert(expected.end(), f.begin(), f.end());
    EXPECT_EQ(ProbeVideo(path)["nb_read_frames"], "2");
    EXPECT_TRUE(DecodeFrames(path) == expected);
}

TEST_F(VideoTest, AFailedVideoRefusesEveryLaterFrame) {
    // Every write to /dev/full fails for want of space.
    const int w = 640, h = 480;
    const std::vector<uint8_t> f = TestFrame(w, h, 0);
    ASSERT_TRUE(fs::exists("/dev/full"));
    CVX_SetVideoCodec("rawvideo");
    ASSERT_NE(CVX_CreateAVI("/dev/full", 40), nullptr);
    int32_t first = 0;
    // Up to four frames are written, since writes may still return 0 before the full device's
    // failure is reported. The first non-zero result must be the general error.
    for (int n = 0; n < 4 && first == 0; ++n) first = CVX_WriteAVI_RGB24(f.data(), w, h);
    EXPECT_EQ(first, kGeneralError);
    // Once failed, the video refuses every later frame with the same code, while closing still
    // returns 0.
    EXPECT_EQ(CVX_WriteAVI_RGB24(f.data(), w, h), kGeneralError);
    EXPECT_EQ(CVX_CloseAVI(), 0);
}

TEST_F(VideoTest, CreateRefusesFilesItCannotMakeAndCodecsItDoesNotHave) {
    fs::create_directory(dir / "folder");
    // A path in a missing folder, a path that is an existing folder, and an empty path all fail to
    // create a video.
    const std::string cannot[] = {dir / "no/such/folder/v.avi", dir / "folder", ""};
    for (const std::string& path : cannot) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CVX_CreateAVI(path.c_str(), 40), nullptr);
    }
    EXPECT_EQ(CVX_CreateAVI(nullptr, 40), nullptr);
    // A frame period of zero or below is refused.
    EXPECT_EQ(CVX_CreateAVI((dir / "period.avi").c_str(), 0), nullptr);
    EXPECT_EQ(CVX_CreateAVI((dir / "period.avi").c_str(), -40), nullptr);

    // An unknown codec returns 0, and the last error names it.
    EXPECT_EQ(CVX_SetVideoCodec("cinepak-deluxe"), 0);
    EXPECT_NE(std::string(CVX_GetLastError()).find("cinepak-deluxe"), std::string::npos);
    // The refused name leaves the choice as it was.
    const std::string path = dir / "kept.avi";
    ASSERT_NE(CVX_CreateAVI(path.c_str(), 40), nullptr);
    const std::vector<uint8_t> f = TestFrame(16, 16, 0);
    ASSERT_EQ(CVX_WriteAVI_RGB24(f.data(), 16, 16), 0);
    CVX_CloseAVI();
    // The video made after the refusal still uses the default ffv1.
    EXPECT_EQ(ProbeVideo(path)["codec_name"], "ffv1");
}

TEST_F(VideoTest, CreatingASecondVideoCompletesTheFirst) {
    const int w = 24, h = 16;
    const std::string first = dir / "first.avi", second = dir / "second.avi";
    const std::vector<uint8_t> a = TestFrame(w, h, 0), b = TestFrame(w * 2, h, 1);
    ASSERT_NE(CVX_CreateAVI(first.c_str(), 40), nullptr);
    ASSERT_EQ(CVX_WriteAVI_RGB24(a.data(), w, h), 0);
    ASSERT_EQ(CVX_WriteAVI_RGB24(a.data(), w, h), 0);
    // Creating the second video closes the first with its two frames, as the probe of the first
    // file shows.
    ASSERT_NE(CVX_CreateAVI(second.c_str(), 100), nullptr);
    // The new video takes its size from its own first frame, 48 x 16, and its period of 100 gives
    // 10/1.
    ASSERT_EQ(CVX_WriteAVI_RGB24(b.data(), w * 2, h), 0);  // its own size, not the first video's
    CVX_CloseAVI();

    EXPECT_EQ(ProbeVideo(first)["nb_read_frames"], "2");
    EXPECT_EQ(DecodeFrames(first).size(), a.size() * 2);
    const Probe p = ProbeVideo(second);
    EXPECT_EQ(p["nb_read_frames"], "1");
    EXPECT_EQ(p["r_frame_rate"], "10/1");
    EXPECT_TRUE(DecodeFrames(second) == b);
}

}  // namespace
}  // namespace calv::test
