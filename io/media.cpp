/*
 * Keeps at most one open video writer in MediaState. Creating a video closes the current one
 * first. Frames come from a BMP file or from a packed RGB view. Closing always drops the writer,
 * and the chosen codec applies only to videos created afterwards.
 */
#include "io/media.h"

#include <vector>

#include "imaging/image_file.h"

namespace calv {

VideoWriter* CreateVideo(MediaState& media, const char* path, int32_t periodMs, std::string& why) {
    // One video at a time: the one still open is completed, never left half-written.
    std::string closing;
    // The previous video's close reason is discarded, and creation goes ahead even if that close
    // failed.
    CloseVideo(media, closing);
    media.video = VideoWriter::create(path, periodMs, media.videoCodec, why);
    return media.video.get();
}

int32_t WriteVideoBitmap(MediaState& media, const char* bmpPath) {
    if (!media.video) return kVideoBadHandle;
    std::vector<uint8_t> bytes;
    // Only BMP files are accepted, judged by their contents rather than their extension.
    if (!bmpPath || !ReadFileBytes(bmpPath, bytes) || GuessImageFormat(bytes.data(), bytes.size()) != ImageFormat::BMP)
        return kVideoBadParameter;
    DecodedImage picture;
    if (!DecodeImage(bytes.data(), bytes.size(), picture)) return kVideoBadParameter;
    // The decoded BMP is passed on as a 4-channel RGBA view.
    return media.video->writeFrame(ConstBytePicture::packed(picture.rgba.data(), picture.width, picture.height, 4));
}

int32_t WriteVideoRGB24(MediaState& media, ConstBytePicture pixels) {
    if (!media.video) return kVideoBadHandle;
    if (pixels.channels != 3) return kVideoBadParameter;
    return media.video->writeFrame(pixels);
}

bool CloseVideo(MediaState& media, std::string& why) {
    if (!media.video) return true;
    const bool ok = media.video->close();
    if (!ok) why = media.video->error();
    // The writer is dropped even when close fails, so a later call sees no open video.
    media.video.reset();
    return ok;
}

bool SetVideoCodec(MediaState& media, const char* name, std::string& why) {
    // A null or empty name selects DefaultVideoCodec. An unavailable codec leaves the current
    // choice unchanged.
    const std::string chosen = name && *name ? name : DefaultVideoCodec();
    if (!VideoCodecAvailable(chosen, why)) return false;
    media.videoCodec = chosen;
    return true;
}

}  // namespace calv
