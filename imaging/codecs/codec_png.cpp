// PNG through libpng: read from memory and written row by row.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "imaging/codecs/codecs.h"

namespace calv::codec {

namespace {

struct MemoryReader {
    Bytes data;
    std::size_t size, at = 0;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* m = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (n > m->size - m->at) png_error(png, "truncated");
    std::memcpy(out, m->data + m->at, n);
    m->at += n;
}

void QuietWarning(png_structp, png_const_charp) {}
void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Reads into `out` with libpng's transforms: palettes, low bit depths and tRNS colour keys
// expand to 8-bit samples with alpha (a key is compared at the file's own depth), 16-bit
// samples keep their high byte (the engine's 16-to-8 rule), grey widens to RGB, and pictures
// without alpha get an opaque one. The file's gamma is not applied: samples stay as stored.
bool ReadPng(png_structp png, png_infop info, DecodedImage& out, std::vector<png_bytep>& rows) {
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, nullptr, nullptr, nullptr);
    if (!StartImage(out, width, height)) return false;
    png_set_expand(png);  // palette to RGB, grey to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) return false;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rgba.data() + std::size_t(y) * width * 4;
    png_read_image(png, rows.data());
    return true;
}

}  // namespace

bool DecodePng(Bytes data, std::size_t size, DecodedImage& out) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, QuietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader m{data, size};
    png_set_read_fn(png, &m, ReadMemory);
    std::vector<png_bytep> rows;  // outside the jump: destroyed normally
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) ok = ReadPng(png, info, out, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

FileResolution ResolutionPng(Bytes data, std::size_t size) {
    // Walk the chunks for pHYs: 4 bytes per unit x, 4 y, 1 unit (1: metre).
    FileResolution r;
    std::size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = Be32(data + at);
        if (length > size - at - 12) break;
        if (std::memcmp(data + at + 4, "pHYs", 4) == 0 && length >= 9) {
            r.value = Be32(data + at + 8);
            r.unit = data[at + 16];
            return r;
        }
        if (std::memcmp(data + at + 4, "IDAT", 4) == 0) break;
        at += 12 + std::size_t(length);
    }
    return r;
}

namespace {

class PNGLines final : public LineWriter {
public:
    PNGLines(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi) : file_(f), height_(h) {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
        if (!info_ || setjmp(png_jmpbuf(png_))) {
            failed_ = true;
            return;
        }
        png_init_io(png_, file_);
        png_set_IHDR(png_, info_, png_uint_32(w), png_uint_32(h), 8,
                     channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (dpi > 0) {
            const png_uint_32 perMetre = DotsPerMetre(dpi);
            png_set_pHYs(png_, info_, perMetre, perMetre, PNG_RESOLUTION_METER);
        }
        png_write_info(png_, info_);
    }
    ~PNGLines() override {
        if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
        if (file_) std::fclose(file_);
    }
    bool writeRow(const uint8_t* row) override {
        if (failed_ || setjmp(png_jmpbuf(png_))) return !(failed_ = true);
        png_write_row(png_, row);
        ++rows_;
        return true;
    }
    bool finish() override {
        if (failed_ || rows_ != height_ || setjmp(png_jmpbuf(png_))) return false;
        png_write_end(png_, info_);
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }

private:
    std::FILE* file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int32_t height_, rows_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<LineWriter> LinesPng(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi) {
    return std::make_unique<PNGLines>(f, w, h, channels, dpi);
}

}  // namespace calv::codec
