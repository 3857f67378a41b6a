// Video recording: an AVI file with one video stream, one picture a frame, encoded by
// FFmpeg. The stream is made at the first frame, whose size every later frame must have.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/picture_view.h"

namespace calv {

// The recorder's result codes, the values hosts of AVI recorders already test for.
constexpr int32_t kVideoOk = 0;
constexpr int32_t kVideoBadParameter = int32_t(0x8004406Au);
constexpr int32_t kVideoBadHandle = int32_t(0x8004406Cu);
constexpr int32_t kVideoCompressorError = int32_t(0x80044070u);
constexpr int32_t kVideoGeneralError = int32_t(0x800440C7u);

// The encoders a video can be made with: "ffv1" (lossless, the default), "rawvideo"
// (uncompressed 24-bit frames), "mjpeg" and "h264". False, with the reason in `why`, for
// another name or one this system's FFmpeg has no encoder for.
bool VideoCodecAvailable(const std::string& name, std::string& why);
inline const char* DefaultVideoCodec() { return "ffv1"; }
// The widest and tallest frame a video takes.
constexpr int32_t kMaxVideoSide = 16384;

class VideoWriter {
public:
    // Creates the file at `path` for frames `periodMs` milliseconds apart (1000 / periodMs
    // frames a second) encoded by `codec`. Null, with the reason in `why`, when the file
    // cannot be created or the period is not positive.
    static std::unique_ptr<VideoWriter> create(const char* path, int32_t periodMs, const std::string& codec,
                                               std::string& why);
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Appends a picture of 3 channels (R, G, B) or 4 (R, G, B and an alpha that is
    // ignored), top row first. kVideoBadParameter for an empty view. The first
    // frame makes the stream. kVideoBadParameter for a size other than the first frame's
    // (nothing written, the video goes on); kVideoGeneralError once the video has failed;
    // kVideoCompressorError when the encoder cannot be opened for the first frame. Any
    // failure of the encoder or the file marks the video failed.
    int32_t writeFrame(ConstBytePicture frame);
    // Flushes the encoder and completes the file; false when that failed. The writer does
    // nothing more afterwards.
    bool close();

    bool failed() const;
    int32_t frameCount() const;
    // The reason of the last failure.
    const std::string& error() const;

private:
    struct Impl;
    explicit VideoWriter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace calv
