/*
 * Records pictures into an AVI file through FFmpeg. create opens the container and the file but
 * makes no stream. The first writeFrame fixes the size and opens the encoder and header through
 * Impl::openStream. Each frame is repacked by a cached swscale context and sent through
 * Impl::encode, which writes every ready packet. close drains the encoder and writes the trailer;
 * the destructor calls it if the host did not.
 */
#include "io/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace calv {
namespace {

struct CodecChoice {
    const char* name;
    AVCodecID id;
    // The encoder's picture format for pictures of even and of odd sides: 4:2:0 chroma
    // needs even sides.
    AVPixelFormat evenFormat, oddFormat;
};

// BGR0 is FFV1's 32-bit RGB layout; BGR24 is the byte order of an uncompressed AVI frame.
constexpr CodecChoice kCodecs[] = {
    {"ffv1", AV_CODEC_ID_FFV1, AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR0},
    {"rawvideo", AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_BGR24, AV_PIX_FMT_BGR24},
    {"mjpeg", AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUVJ444P},
    {"h264", AV_CODEC_ID_H264, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P},
};

// Exact, case-sensitive match against the table; null for any other name, including an empty one.
const CodecChoice* FindChoice(const std::string& name) {
    for (const CodecChoice& c : kCodecs)
        if (name == c.name) return &c;
    return nullptr;
}

// The zeroed buffer keeps the result a terminated string even if nothing is written into it.
std::string Averror(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

bool VideoCodecAvailable(const std::string& name, std::string& why) {
    const CodecChoice* choice = FindChoice(name);
    if (!choice) {
        why = "no video codec named \"" + name + "\" (ffv1, rawvideo, mjpeg, h264)";
        return false;
    }
    if (!avcodec_find_encoder(choice->id)) {
        why = "this system's FFmpeg has no " + name + " encoder";
        return false;
    }
    return true;
}

// Owns every FFmpeg object of one video. The stream stays null until the first frame opens it,
// which is how writeFrame tells the first frame from later ones.
struct VideoWriter::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    const CodecChoice* choice = nullptr;
    // frames counts encoded frames and is also the next frame's presentation time stamp.
    int32_t period = 0, width = 0, height = 0, frames = 0;
    // closed makes close act once and makes writeFrame refuse afterwards.
    bool failed = false, closed = false, headerWritten = false;
    std::string error;

    // Also runs when create gives up after making the format context, so a file opened there is
    // still closed. Each free call here accepts null.
    ~Impl() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Replaces any earlier error text and returns code, so a caller can fail and return in one
    // statement.
    int32_t fail(int32_t code, const std::string& why) {
        failed = true;
        error = why;
        return code;
    }

    // Makes the stream, opens the encoder and writes the file's header for w x h frames.
    int32_t openStream(int32_t w, int32_t h) {
        const AVCodec* encoder = avcodec_find_encoder(choice->id);
        if (!encoder) return fail(kVideoCompressorError, std::string("no ") + choice->name + " encoder");
        stream = avformat_new_stream(format, nullptr);
        codec = avcodec_alloc_context3(encoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!stream || !codec || !frame || !packet) return fail(kVideoGeneralError, "out of memory");
        codec->width = w;
        codec->height = h;
        // Example: a 641 x 480 frame takes the odd format, YUV444P for h264, since 4:2:0 needs
        // both sides even.
        codec->pix_fmt = (w % 2 == 0 && h % 2 == 0) ? choice->evenFormat : choice->oddFormat;
        // The time base is one period in seconds. A period of 40 ms gives 40/1000, that is 25
        // frames a second, and each frame's pts steps by one.
        codec->time_base = AVRational{period, 1000};
        codec->framerate = AVRational{1000, period};
        // The engine starts no threads of its own, nor through its encoders.
        codec->thread_count = 1;
        codec->max_b_frames = 0;  // AVI keeps frames in decoding order
        // The range coder: about 40 % smaller frames than the default Golomb-Rice coder for
        // about 20 % more encoding time.
        if (choice->id == AV_CODEC_ID_FFV1) av_opt_set(codec->priv_data, "coder", "range_def", 0);
        if (choice->id == AV_CODEC_ID_MJPEG) {
            codec->flags |= AV_CODEC_FLAG_QSCALE;
            codec->global_quality = FF_QP2LAMBDA * 2;
        }
        if (choice->id == AV_CODEC_ID_H264) {
            av_opt_set(codec->priv_data, "crf", "18", 0);
            av_opt_set(codec->priv_data, "preset", "fast", 0);
        }
        if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (int rc = avcodec_open2(codec, encoder, nullptr); rc < 0)
            return fail(kVideoCompressorError, std::string(choice->name) + ": " + Averror(rc));
        // Copied only after avcodec_open2, so the stream gets what opening filled in, such as
        // extradata.
        if (avcodec_parameters_from_context(stream->codecpar, codec) < 0)
            return fail(kVideoGeneralError, "stream parameters");
        stream->time_base = codec->time_base;
        stream->avg_frame_rate = codec->framerate;
        stream->r_frame_rate = codec->framerate;
        // The header comes before the frame buffer is allocated, so headerWritten can be true
        // while the video has failed. close then still writes a trailer.
        if (int rc = avformat_write_header(format, nullptr); rc < 0)
            return fail(kVideoGeneralError, "file header: " + Averror(rc));
        headerWritten = true;
        frame->format = codec->pix_fmt;
        frame->width = w;
        frame->height = h;
        if (av_frame_get_buffer(frame, 0) < 0) return fail(kVideoGeneralError, "out of memory");
        width = w;
        height = h;
        return kVideoOk;
    }

    // Sends a frame (null: the end) and writes every packet the encoder gives back.
    int32_t encode(AVFrame* f) {
        // A null frame starts draining; the loop then ends on AVERROR_EOF rather than EAGAIN.
        if (int rc = avcodec_send_frame(codec, f); rc < 0) return fail(kVideoGeneralError, "encoder: " + Averror(rc));
        for (;;) {
            int rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return kVideoOk;
            if (rc < 0) return fail(kVideoGeneralError, "encoder: " + Averror(rc));
            // Packets carry codec time-base stamps, but the muxer expects the stream's, which
            // writing the header may have changed.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The call takes over the packet's data and leaves the packet blank, so the same
            // packet can be reused on the next turn.
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0) return fail(kVideoGeneralError, "writing: " + Averror(rc));
        }
    }
};

VideoWriter::VideoWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Finishes the file for a host that drops the writer without calling close; the result is lost.
VideoWriter::~VideoWriter() {
    if (impl_ && !impl_->closed) close();
}

std::unique_ptr<VideoWriter> VideoWriter::create(const char* path, int32_t periodMs, const std::string& codec,
                                                 std::string& why) {
    if (!path || !*path || periodMs < 1) {
        why = "no file name or no frame period";
        return nullptr;
    }
    // FFmpeg's notes on its own work go to standard error at its default level; a library
    // keeps to errors, unless its host chose another level.
    if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);
    auto impl = std::make_unique<Impl>();
    impl->choice = FindChoice(codec);
    if (!impl->choice) {
        why = "no video codec named \"" + codec + "\"";
        return nullptr;
    }
    impl->period = periodMs;
    if (int rc = avformat_alloc_output_context2(&impl->format, nullptr, "avi", path); rc < 0) {
        why = "AVI writer: " + Averror(rc);
        return nullptr;
    }
    // On failure, impl is freed on return and its destructor frees the format context.
    if (int rc = avio_open(&impl->format->pb, path, AVIO_FLAG_WRITE); rc < 0) {
        why = std::string(path) + ": " + Averror(rc);
        return nullptr;
    }
    return std::unique_ptr<VideoWriter>(new VideoWriter(std::move(impl)));
}

int32_t VideoWriter::writeFrame(ConstBytePicture frame) {
    Impl& v = *impl_;
    if (v.closed) return kVideoBadHandle;
    const uint8_t* pixels = frame.data;
    const int32_t width = frame.width, height = frame.height, channels = frame.channels;
    const std::ptrdiff_t strideBytes = frame.strideBytes;
    // Example: a 100-pixel RGB row needs a stride of at least 300 bytes. The upper bound keeps the
    // int cast below exact.
    if (!pixels || width < 1 || height < 1 || width > kMaxVideoSide || height > kMaxVideoSide ||
        (channels != 3 && channels != 4) || strideBytes < std::ptrdiff_t(width) * channels || strideBytes > INT32_MAX)
        return kVideoBadParameter;
    // Parameter errors are reported before the failed state, so a bad call still gets
    // kVideoBadParameter.
    if (v.failed) return kVideoGeneralError;
    if (!v.stream) {
        if (int32_t rc = v.openStream(width, height); rc != kVideoOk) return rc;
    } else if (width != v.width || height != v.height) {
        v.error = "a frame of " + std::to_string(width) + " x " + std::to_string(height) + " in a video of " +
                  std::to_string(v.width) + " x " + std::to_string(v.height);
        return kVideoBadParameter;
    }
    // The encoder may still hold the last frame's buffers. Making the frame writable keeps the
    // next picture from changing an encoded one.
    if (av_frame_make_writable(v.frame) < 0) return v.fail(kVideoGeneralError, "out of memory");
    const AVPixelFormat source = channels == 3 ? AV_PIX_FMT_RGB24 : AV_PIX_FMT_RGBA;
    // Same sizes, so the scaler only repacks (and, for YUV, converts) the pixels.
    v.scaler = sws_getCachedContext(v.scaler, width, height, source, width, height, v.codec->pix_fmt,
                                    SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (!v.scaler) return v.fail(kVideoGeneralError, "no pixel conversion to the encoder's format");
    const uint8_t* planes[1] = {pixels};
    const int strides[1] = {int(strideBytes)};
    sws_scale(v.scaler, planes, strides, 0, height, v.frame->data, v.frame->linesize);
    v.frame->pts = v.frames;
    if (int32_t rc = v.encode(v.frame); rc != kVideoOk) return rc;
    ++v.frames;
    return kVideoOk;
}

bool VideoWriter::close() {
    Impl& v = *impl_;
    // A second close changes nothing and repeats the first result.
    if (v.closed) return !v.failed;
    v.closed = true;
    if (v.headerWritten) {
        // A failed video is not drained, but its trailer is still written to close off what got
        // out.
        if (!v.failed) v.encode(nullptr);
        if (int rc = av_write_trailer(v.format); rc < 0) v.fail(kVideoGeneralError, "file end: " + Averror(rc));
    }
    if (v.format && v.format->pb) {
        if (avio_closep(&v.format->pb) < 0) v.fail(kVideoGeneralError, "closing the file");
    }
    return !v.failed;
}

bool VideoWriter::failed() const { return impl_->failed; }
int32_t VideoWriter::frameCount() const { return impl_->frames; }
const std::string& VideoWriter::error() const { return impl_->error; }

}  // namespace calv
