/*
 * Picks a codec from a file's leading bytes and routes decoding, resolution reading and writing to
 * the functions in the codec namespace. It also supplies byte-order and image-allocation helpers
 * that those codecs use. GuessImageFormat is the one dispatcher, called by both DecodeImage and
 * DecodeResolution, so data it does not recognise is never decoded. Writing takes one of two
 * paths: GIF, PCX, PSD and metafiles are written whole to an opened stream, while BMP, PNG, JPEG,
 * TGA and TIFF go through a LineWriter that is fed rows and then finished.
 */
#include "imaging/image_file.h"

#include <cstdio>
#include <cstring>

#include "imaging/codecs/codecs.h"

namespace calv {
namespace codec {

// Low byte first, and only the low 16 bits of x are kept: 0x12345 appends 0x45 then 0x23.
void PutLE16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x)), v.push_back(uint8_t(x >> 8)); }
// Low half then high half, so 0x11223344 is appended as 44 33 22 11.
void PutLE32(std::vector<uint8_t>& v, uint32_t x) { PutLE16(v, x), PutLE16(v, x >> 16); }
// High byte first: 0x1234 appends 12 then 34.
void PutBE16(std::vector<uint8_t>& v, uint32_t x) { v.push_back(uint8_t(x >> 8)), v.push_back(uint8_t(x)); }
// High half first, so 0x11223344 is appended as 11 22 33 44.
void PutBE32(std::vector<uint8_t>& v, uint32_t x) { PutBE16(v, x >> 16), PutBE16(v, x); }

// AcceptableSize refuses zero, negative and over-large sizes before anything else happens, which
// keeps the int32 casts and the byte count in range. On refusal, out is left as it was. For
// example, 100 x 50 gives 20000 zeroed RGBA bytes.
bool StartImage(DecodedImage& out, int64_t width, int64_t height) {
    if (!AcceptableSize(width, height)) return false;
    out.width = int32_t(width), out.height = int32_t(height);
    out.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    return true;
}

}  // namespace codec

namespace {

// The explicit length n lets patterns with embedded zero bytes, such as the TIFF ones, be compared
// in full, and a buffer shorter than n never matches.
bool Starts(const uint8_t* data, std::size_t size, const char* magic, std::size_t n) {
    return size >= n && std::memcmp(data, magic, n) == 0;
}

}  // namespace

// The tests run in a fixed order and the first match wins. Null data gives Unknown, and each test
// checks the size before it reads.
ImageFormat GuessImageFormat(const uint8_t* data, std::size_t size) {
    if (!data) return ImageFormat::Unknown;
    if (Starts(data, size, "\x89PNG", 4)) return ImageFormat::PNG;
    if (Starts(data, size, "\xFF\xD8\xFF", 3)) return ImageFormat::JPEG;
    if (Starts(data, size, "GIF8", 4)) return ImageFormat::GIF;
    if (Starts(data, size, "BM", 2)) return ImageFormat::BMP;
    if (Starts(data, size, "II*\0", 4) || Starts(data, size, "MM\0*", 4)) return ImageFormat::TIFF;
    if (Starts(data, size, "8BPS", 4)) return ImageFormat::PSD;
    // A value of 1 read by Le32 at offset 0, plus " EMF" at bytes 40..43. The 44-byte minimum
    // covers both reads.
    if (size >= 44 && codec::Le32(data) == 1 && std::memcmp(data + 40, " EMF", 4) == 0) return ImageFormat::Metafile;
    if (Starts(data, size, "\xD7\xCD\xC6\x9A", 4) || Starts(data, size, "\x01\x00\x09\x00", 4) ||
        Starts(data, size, "\x02\x00\x09\x00", 4))
        return ImageFormat::Metafile;
    // PCX is accepted when byte 0 is 10, byte 1 is at most 5 and byte 2 is 1, in at least 128
    // bytes.
    if (size >= 128 && data[0] == 10 && data[1] <= 5 && data[2] == 1) return ImageFormat::PCX;
    // TGA has no signature: a plausible header is the test.
    if (size >= 18 && data[1] <= 1 && (data[2] & 7) >= 1 && (data[2] & 7) <= 3 && (data[2] & ~11) == 0 &&
        (data[16] == 8 || data[16] == 15 || data[16] == 16 || data[16] == 24 || data[16] == 32))
        return ImageFormat::TGA;
    return ImageFormat::Unknown;
}

// The target only affects metafiles. Unknown data, null included, returns false and leaves out
// untouched.
bool DecodeImage(const uint8_t* data, std::size_t size, DecodedImage& out, const MetafileTarget& target) {
    switch (GuessImageFormat(data, size)) {
    case ImageFormat::PNG: return codec::DecodePng(data, size, out);
    case ImageFormat::JPEG: return codec::DecodeJpeg(data, size, out);
    case ImageFormat::GIF: return codec::DecodeGif(data, size, out);
    case ImageFormat::BMP: return codec::DecodeBmp(data, size, out);
    case ImageFormat::TIFF: return codec::DecodeTiff(data, size, out);
    case ImageFormat::PSD: return codec::DecodePsd(data, size, out);
    case ImageFormat::PCX: return codec::DecodePcx(data, size, out);
    case ImageFormat::TGA: return codec::DecodeTga(data, size, out);
    case ImageFormat::Metafile: return codec::DecodeMetafile(data, size, out, target);
    case ImageFormat::Unknown: break;
    }
    return false;
}

// Only these five formats report a resolution. Anything else gives a FileResolution with value 0
// and unit 0.
FileResolution DecodeResolution(const uint8_t* data, std::size_t size) {
    switch (GuessImageFormat(data, size)) {
    case ImageFormat::BMP: return codec::ResolutionBmp(data, size);
    case ImageFormat::JPEG: return codec::ResolutionJpeg(data, size);
    case ImageFormat::PNG: return codec::ResolutionPng(data, size);
    case ImageFormat::TIFF: return codec::ResolutionTiff(data, size);
    case ImageFormat::PSD: return codec::ResolutionPsd(data, size);
    default: return {};
    }
}

bool ReadFileBytes(const char* path, std::vector<uint8_t>& out) {
    if (!path) return false;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // The size comes from seeking to the end. A failed seek, an ftell error of -1, or a length
    // over 1 << 30 bytes stops before any allocation, and the rewind must succeed before reading.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(f) : -1;
    ok = ok && length >= 0 && length <= (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(std::size_t(length));
        // A short read returns false, with out already resized to the file's length.
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    // The file is closed on every path once it has opened.
    std::fclose(f);
    return ok;
}

std::unique_ptr<LineWriter> OpenLineWriter(const char* path, ImageFormat format, int32_t width, int32_t height,
                                           int32_t channels, int32_t dpi, int32_t quality) {
    // Bad arguments are refused before any file is created.
    if (!path || width <= 0 || height <= 0 || (channels != 3 && channels != 4)) return nullptr;
    // TIFF is given the path rather than a stream, so it opens its own file.
    if (format == ImageFormat::TIFF) return codec::LinesTiff(path, width, height, channels, dpi);
    // Any format other than the four stream writers returns null here, before fopen, so no empty
    // file is left behind.
    if (format != ImageFormat::BMP && format != ImageFormat::PNG && format != ImageFormat::JPEG &&
        format != ImageFormat::TGA)
        return nullptr;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return nullptr;
    switch (format) {
    case ImageFormat::BMP: return codec::LinesBmp(f, width, height, channels, dpi);
    case ImageFormat::PNG: return codec::LinesPng(f, width, height, channels, dpi);
    case ImageFormat::JPEG: return codec::LinesJpeg(f, width, height, channels, dpi, quality);
    // Only TGA reaches this branch, because the check above admits just BMP, PNG, JPEG and TGA.
    // TGA takes no dpi, and quality goes to JPEG alone.
    default: return codec::LinesTga(f, width, height, channels);
    }
}

bool WriteImage(const char* path, ImageFormat format, ConstBytePicture pixels, int32_t dpi, int32_t quality) {
    const int32_t width = pixels.width, height = pixels.height, channels = pixels.channels;
    if (!path || pixels.empty() || (channels != 3 && channels != 4)) return false;
    // These four are written whole from the picture to an opened stream; every other format goes
    // row by row.
    if (format == ImageFormat::GIF || format == ImageFormat::PCX || format == ImageFormat::PSD ||
        format == ImageFormat::Metafile) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f) return false;
        switch (format) {
        case ImageFormat::GIF: return codec::WriteGif(f, pixels);
        case ImageFormat::PCX: return codec::WritePcx(f, pixels);
        case ImageFormat::PSD: return codec::WritePsd(f, pixels);
        default: return codec::WriteMetafile(f, pixels);
        }
    }
    // A format or channel count that no line writer takes comes back null, and so false.
    std::unique_ptr<LineWriter> lines = OpenLineWriter(path, format, width, height, channels, dpi, quality);
    if (!lines) return false;
    for (int32_t k = 0; k < height; ++k) {
        // Rows are fed in the writer's order: for a bottom-up writer with height 3, k = 0, 1, 2
        // sends rows 2, 1, 0.
        const int32_t y = lines->bottomUp() ? height - 1 - k : k;
        // A failed row returns false at once, and finish is never called.
        if (!lines->writeRow(pixels.row(y))) return false;
    }
    return lines->finish();
}

}  // namespace calv
