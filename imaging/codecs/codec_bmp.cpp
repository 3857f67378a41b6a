// BMP: 1-, 4- and 8-bit paletted (raw or run-length), 16-bit (5-5-5 or bit fields), 24-bit
// and 32-bit pictures, bottom-up or top-down, with Windows or OS/2 headers, read; 24-bit
// written bottom row first.
#include <algorithm>
#include <bit>
#include <cstring>

#include "imaging/codecs/codecs.h"

namespace calv::codec {
namespace {

constexpr std::size_t kFileHeader = 14;

// One channel of a bit-field pixel: the masked bits scaled to 0..255 (x 255 / max, truncated).
struct BitField {
    uint32_t mask = 0, shift = 0, max = 0;
    explicit BitField(uint32_t m) : mask(m), shift(m ? uint32_t(std::countr_zero(m)) : 0), max(m ? m >> shift : 0) {}
    uint8_t operator()(uint32_t v) const { return max ? uint8_t(((v & mask) >> shift) * 255u / max) : 0; }
};

// Run-length 8- or 4-bit pixels into an index plane (rows top first): runs of one index
// (RLE4: two alternating), literal runs padded to 16 bits, end of row, end of picture and
// a jump right and up. Pixels no code reaches keep index 0.
bool ExpandRle(Bytes p, std::size_t size, int32_t width, int32_t height, bool four, std::vector<uint8_t>& indices) {
    indices.assign(std::size_t(width) * std::size_t(height), 0);
    std::size_t at = 0, x = 0, row = 0;  // row counts from the bottom
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    auto put = [&](uint32_t index) {
        if (x < w && row < h) indices[(h - 1 - row) * w + x] = uint8_t(index);
        ++x;
    };
    while (row < h) {
        if (size - at < 2) break;  // a missing end code ends the picture
        const uint32_t count = p[at], value = p[at + 1];
        at += 2;
        if (count > 0) {
            for (uint32_t k = 0; k < count; ++k) put(four ? (k % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (size - at < 2) return false;
            x += p[at], row += p[at + 1];
            at += 2;
        } else {
            const std::size_t bytes = four ? (value + 1) / 2 : value, padded = bytes + (bytes & 1);
            if (size - at < bytes) return false;
            for (uint32_t k = 0; k < value; ++k)
                put(four ? (k % 2 ? p[at + k / 2] & 15 : p[at + k / 2] >> 4) : p[at + k]);
            at += std::min(padded, size - at);
        }
    }
    return true;
}

}  // namespace

bool DecodeDib(Bytes info, std::size_t size, Bytes bits, std::size_t bitsSize, DecodedImage& out) {
    if (size < 12) return false;
    const uint32_t headerSize = Le32(info);
    const bool os2 = headerSize == 12;  // OS/2 1.x: 16-bit sizes, 3-byte palette entries
    if ((!os2 && headerSize < 40) || headerSize > size) return false;
    const int32_t width = os2 ? int32_t(Le16(info + 4)) : int32_t(Le32(info + 4));
    const int32_t rawHeight = os2 ? int32_t(Le16(info + 6)) : int32_t(Le32(info + 8));
    const uint32_t bpp = Le16(info + (os2 ? 10 : 14)), compression = os2 ? 0 : Le32(info + 16);
    if (rawHeight == INT32_MIN) return false;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    const bool rle = compression == 1 || compression == 2;
    if (!(compression == 0 || (compression == 1 && bpp == 8) || (compression == 2 && bpp == 4) ||
          (compression == 3 && (bpp == 16 || bpp == 32))) ||
        (rle && topDown))
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (!AcceptableSize(width, height)) return false;
    const std::size_t entryBytes = os2 ? 3 : 4;
    uint32_t colours = os2 ? 0 : Le32(info + 32);
    if (bpp <= 8 && colours == 0) colours = 1u << bpp;
    if (bpp <= 8 && (colours > 256 || std::size_t(headerSize) + colours * entryBytes > size)) return false;
    Bytes palette = info + headerSize;
    // Bit fields: in the header from 52 bytes on (alpha from 56), else the three words after it.
    BitField red(0x7C00), green(0x3E0), blue(0x1F), alpha(0);
    if (bpp == 32) red = BitField(0xFF0000), green = BitField(0xFF00), blue = BitField(0xFF);
    if (compression == 3) {
        Bytes masks = headerSize >= 52 ? info + 40 : info + headerSize;
        if (headerSize < 52 && headerSize + 12 > size) return false;
        red = BitField(Le32(masks)), green = BitField(Le32(masks + 4)), blue = BitField(Le32(masks + 8));
        if (headerSize >= 56) alpha = BitField(Le32(masks + 12));
    }
    const std::size_t rowBytes = ((std::size_t(width) * bpp + 31) / 32) * 4;
    std::vector<uint8_t> indices;
    if (rle ? !ExpandRle(bits, bitsSize, width, height, bpp == 4, indices) : rowBytes * std::size_t(height) > bitsSize)
        return false;
    if (!StartImage(out, width, height)) return false;
    bool anyAlpha = false;
    for (int32_t y = 0; y < height; ++y) {
        Bytes row = bits + rowBytes * std::size_t(topDown ? y : height - 1 - y);
        uint8_t* o = &out.rgba[std::size_t(y) * std::size_t(width) * 4];
        for (int32_t x = 0; x < width; ++x, o += 4) {
            if (bpp == 24 || (bpp == 32 && compression == 0)) {
                Bytes p = row + std::size_t(x) * (bpp / 8);
                o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = bpp == 32 ? p[3] : 255;
                anyAlpha = anyAlpha || (bpp == 32 && p[3] != 0);
            } else if (bpp >= 16) {
                const uint32_t v = bpp == 16 ? Le16(row + std::size_t(x) * 2) : Le32(row + std::size_t(x) * 4);
                o[0] = red(v), o[1] = green(v), o[2] = blue(v), o[3] = alpha.mask ? alpha(v) : 255;
            } else {
                uint32_t index = 0;
                if (rle) {
                    index = indices[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                } else {
                    const std::size_t bit = std::size_t(x) * bpp;
                    index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                }
                // Indices past the palette read as black.
                Bytes c = palette + index * entryBytes;
                const bool known = index < colours;
                o[0] = known ? c[2] : 0, o[1] = known ? c[1] : 0, o[2] = known ? c[0] : 0, o[3] = 255;
            }
        }
    }
    // 32-bit files without bit fields that leave the fourth byte zero everywhere mean an
    // opaque picture; any other fourth byte is taken as alpha.
    if (bpp == 32 && compression == 0 && !anyAlpha)
        for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return true;
}

void ToDibRow(const uint8_t* row, int32_t w, int32_t channels, uint8_t* out) {
    for (int32_t x = 0; x < w; ++x, row += channels, out += 3) out[0] = row[2], out[1] = row[1], out[2] = row[0];
}

bool DecodeBmp(Bytes data, std::size_t size, DecodedImage& out) {
    if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return false;
    const uint32_t bitsAt = Le32(data + 10);
    if (bitsAt >= size || bitsAt < kFileHeader + 12) return false;
    return DecodeDib(data + kFileHeader, bitsAt - kFileHeader, data + bitsAt, size - bitsAt, out);
}

FileResolution ResolutionBmp(Bytes data, std::size_t size) {
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M' || Le32(data + kFileHeader) < 40) return {};
    return {double(int32_t(Le32(data + kFileHeader + 24))), 2};  // pixels per metre
}

namespace {

class BMPLines final : public FileRowWriter {
public:
    BMPLines(std::FILE* f, int32_t w, int32_t h, int32_t dpi)
        : FileRowWriter(f, h, ((std::size_t(w) * 24 + 31) / 32) * 4), width_(w) {
        std::vector<uint8_t> header;
        const uint32_t bitsBytes = uint32_t(line.size() * std::size_t(h));
        header.push_back('B'), header.push_back('M');
        PutLE32(header, 54 + bitsBytes), PutLE32(header, 0), PutLE32(header, 54);
        PutLE32(header, 40), PutLE32(header, uint32_t(w)), PutLE32(header, uint32_t(h));
        PutLE16(header, 1), PutLE16(header, 24), PutLE32(header, 0), PutLE32(header, bitsBytes);
        const uint32_t perMetre = DotsPerMetre(dpi);
        PutLE32(header, perMetre), PutLE32(header, perMetre), PutLE32(header, 0), PutLE32(header, 0);
        writeBytes(header);
    }
    bool bottomUp() const override { return true; }
    bool writeRow(const uint8_t* row) override {
        ToDibRow(row, width_, 3, line.data());  // the padding stays zero
        return writeLine();
    }

private:
    int32_t width_;
};

}  // namespace

std::unique_ptr<LineWriter> LinesBmp(std::FILE* f, int32_t w, int32_t h, int32_t channels, int32_t dpi) {
    if (channels != 3) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<BMPLines>(f, w, h, dpi);
}

}  // namespace calv::codec
