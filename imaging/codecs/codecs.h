// The codecs behind image_file.h, one set of functions per format. Decoders read from
// memory and check every size and offset against the data; writers own their FILE.
#pragma once
#include <cstdio>

#include "core/picture_view.h"

#include "imaging/image_file.h"

namespace calv::codec {

using Bytes = const uint8_t*;

bool DecodePng(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeJpeg(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeTiff(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeGif(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeBmp(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeTga(Bytes data, std::size_t size, DecodedImage& out);
bool DecodePcx(Bytes data, std::size_t size, DecodedImage& out);
bool DecodePsd(Bytes data, std::size_t size, DecodedImage& out);
bool DecodeMetafile(Bytes data, std::size_t size, DecodedImage& out, const MetafileTarget& target);
// A device-independent bitmap: its info header (`infoSize` bytes with the palette) and bits.
bool DecodeDib(Bytes info, std::size_t infoSize, Bytes bits, std::size_t bitsSize, DecodedImage& out);
// Dots per inch as the dots per metre BMP and PNG headers store, truncated as they always
// were; a resolution past what the 32-bit field holds is stored as its largest value.
inline uint32_t DotsPerMetre(int32_t dpi) {
    const double perMetre = dpi * 39.3700787;
    return perMetre <= 0 ? 0 : perMetre >= 4294967295.0 ? 4294967295u : uint32_t(perMetre);
}
// One row of a 24-bit DIB: w pixels of `channels` bytes (R, G, B first) as B, G, R.
void ToDibRow(const uint8_t* row, int32_t w, int32_t channels, uint8_t* out);

FileResolution ResolutionPng(Bytes data, std::size_t size);
FileResolution ResolutionJpeg(Bytes data, std::size_t size);
FileResolution ResolutionTiff(Bytes data, std::size_t size);
FileResolution ResolutionBmp(Bytes data, std::size_t size);
FileResolution ResolutionPsd(Bytes data, std::size_t size);

// Whole-picture writers of pictures of 3 (R, G, B) or 4 (R, G, B, A) channels.
bool WriteGif(std::FILE* f, ConstBytePicture pixels);
bool WritePcx(std::FILE* f, ConstBytePicture pixels);
bool WritePsd(std::FILE* f, ConstBytePicture pixels);
bool WriteMetafile(std::FILE* f, ConstBytePicture pixels);

// Row writers (the whole-picture BMP, PNG, JPEG, TGA and TIFF writers are these fed row by row).
std::unique_ptr<LineWriter> LinesBmp(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi);
std::unique_ptr<LineWriter> LinesPng(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi);
std::unique_ptr<LineWriter> LinesJpeg(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi,
                                      int32_t quality);
std::unique_ptr<LineWriter> LinesTga(std::FILE* f, int32_t w, int32_t h, int32_t channels);
std::unique_ptr<LineWriter> LinesTiff(const char* path, int32_t w, int32_t h, int32_t channels, int32_t dpi);

// A row writer into a plain file (BMP, TGA): the writer turns each row into the file's
// byte order in `line`, and the base writes it and closes the file.
class FileRowWriter : public LineWriter {
public:
    ~FileRowWriter() override {
        if (file_) std::fclose(file_);
    }
    bool finish() override {
        const bool ok = !failed_ && rows_ == height_ && std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

protected:
    FileRowWriter(std::FILE* f, int32_t height, std::size_t lineBytes) : line(lineBytes, 0), file_(f), height_(height) {}
    bool writeBytes(const std::vector<uint8_t>& bytes) {
        failed_ = failed_ || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
        return !failed_;
    }
    bool writeLine() {
        ++rows_;
        return writeBytes(line);
    }
    std::vector<uint8_t> line;
    bool failed_ = false;

private:
    std::FILE* file_;
    int32_t height_, rows_ = 0;
};

// Little- and big-endian reads that the caller has bounds-checked.
inline uint32_t Le16(Bytes p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t Le32(Bytes p) { return Le16(p) | Le16(p + 2) << 16; }
inline uint32_t Be16(Bytes p) { return uint32_t(p[0]) << 8 | p[1]; }
inline uint32_t Be32(Bytes p) { return Be16(p) << 16 | Be16(p + 2); }

// Appends little- and big-endian values to a byte vector.
void PutLE16(std::vector<uint8_t>& v, uint32_t x);
void PutLE32(std::vector<uint8_t>& v, uint32_t x);
void PutBE16(std::vector<uint8_t>& v, uint32_t x);
void PutBE32(std::vector<uint8_t>& v, uint32_t x);

// Makes `out` a width x height picture, refusing sizes over the limits.
bool StartImage(DecodedImage& out, int64_t width, int64_t height);

}  // namespace calv::codec
