// TGA: colour-mapped, true-colour (15/16, 24, 32 bits) and grey (8 bits, or 16 with alpha)
// pictures, raw or run-length, in any corner order, read; 32-bit raw written top row first.
#include <algorithm>
#include <cstring>

#include "imaging/codecs/codecs.h"

namespace calv::codec {
namespace {

// 5-bit channels of 15- and 16-bit pixels widened as x 255 / 31 (truncated); the top bit
// (an attribute, rarely a real alpha) is ignored.
void Put555(uint32_t v, uint8_t* o) {
    // Each 5-bit channel is scaled in integers as c x 255 / 31. So 31 gives 255 and 16 gives 131.
    // Bits 10 to 14 become red, bits 5 to 9 green and bits 0 to 4 blue.
    o[0] = uint8_t(((v >> 10) & 31) * 255 / 31), o[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
    o[2] = uint8_t((v & 31) * 255 / 31), o[3] = 255;
}

}  // namespace

bool DecodeTga(Bytes data, std::size_t size, DecodedImage& out) {
    if (size < 18) return false;
    const uint32_t idLength = data[0], mapType = data[1], type = data[2];
    const uint32_t mapFirst = Le16(data + 3), mapLength = Le16(data + 5), mapBits = data[7];
    const int32_t width = int32_t(Le16(data + 12)), height = int32_t(Le16(data + 14));
    const uint32_t bpp = data[16], descriptor = data[17];
    const uint32_t kind = type & 7;  // 1 colour-mapped, 2 true colour, 3 grey; +8 run-length
    const bool rle = (type & 8) != 0, mapped = kind == 1;
    // Only types 1, 2 and 3 and their run-length forms 9, 10 and 11 pass. A map type above 1 is
    // refused.
    if (!(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11) || mapType > 1) return false;
    if (mapped      ? (mapType != 1 || (bpp != 8 && bpp != 16) ||
                  (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32))
        : kind == 2 ? (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
                    : (bpp != 8 && bpp != 16))
        return false;
    const std::size_t mapEntry = (mapBits + 7) / 8, mapAt = 18 + std::size_t(idLength);
    // Pixel data starts after the 18-byte header, the image ID and, when a map is present,
    // mapLength entries of mapEntry bytes each (15 bits round up to 2). The check on at below
    // therefore also proves that the whole map lies inside the data, which the map lookups in put
    // rely on.
    std::size_t at = mapAt + (mapType ? std::size_t(mapLength) * mapEntry : 0);
    if (at > size || !StartImage(out, width, height)) return false;
    const std::size_t bytes = (bpp + 7) / 8, count = std::size_t(width) * std::size_t(height);
    const bool topFirst = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
    // Stores the pixel with file-order index i. Its x and y count in file order and are then
    // flipped by the descriptor bits. Example: in a 4 x 3 picture stored bottom row first, i = 1
    // gives x = 1, y = 0, which lands in row 2.
    auto put = [&](std::size_t i, Bytes p) {
        std::size_t x = i % std::size_t(width), y = i / std::size_t(width);
        if (rightToLeft) x = std::size_t(width) - 1 - x;
        if (!topFirst) y = std::size_t(height) - 1 - y;
        uint8_t* o = &out.rgba[(y * std::size_t(width) + x) * 4];
        if (mapped) {
            // Entries outside the map read as black.
            const uint32_t index = bytes == 2 ? Le16(p) : p[0];
            o[0] = o[1] = o[2] = 0, o[3] = 255;
            // Testing index < mapFirst first keeps the unsigned subtraction from wrapping.
            if (index < mapFirst || index - mapFirst >= mapLength) return;
            Bytes c = data + mapAt + std::size_t(index - mapFirst) * mapEntry;
            if (mapEntry == 2)
                Put555(Le16(c), o);
            else
                o[0] = c[2], o[1] = c[1], o[2] = c[0], o[3] = mapEntry == 4 ? c[3] : 255;
        } else if (kind == 3) {
            o[0] = o[1] = o[2] = p[0], o[3] = bytes == 2 ? p[1] : 255;
        } else if (bytes == 2) {
            Put555(Le16(p), o);
        } else {
            o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = bytes == 4 ? p[3] : 255;
        }
    };
    // Each pass handles one packet, or one pixel when the data is raw. The packet's header byte
    // has a top bit meaning "one value repeated" and low 7 bits giving a run of 1 to 128 pixels.
    for (std::size_t i = 0; i < count;) {
        std::size_t run = 1;
        bool repeat = false;
        if (rle) {
            if (at >= size) return false;
            repeat = (data[at] & 0x80) != 0;
            run = (data[at] & 0x7F) + 1u;
            ++at;
        }
        // A run that reaches past the last pixel is cut short, so put never writes beyond count.
        run = std::min(run, count - i);
        const std::size_t need = repeat ? bytes : run * bytes;
        // at never exceeds size at this point, so size - at cannot wrap.
        if (need > size - at) return false;
        for (std::size_t k = 0; k < run; ++k) put(i + k, data + at + (repeat ? 0 : k * bytes));
        at += need;
        i += run;
    }
    return true;
}

namespace {

class TGALines final : public FileRowWriter {
public:
    TGALines(std::FILE* f, int32_t w, int32_t h) : FileRowWriter(f, h, std::size_t(w) * 4), width_(w) {
        std::vector<uint8_t> header(18, 0);
        header[2] = 2;  // uncompressed true colour
        header[12] = uint8_t(w), header[13] = uint8_t(w >> 8), header[14] = uint8_t(h), header[15] = uint8_t(h >> 8);
        header[16] = 32;
        header[17] = 0x28;  // 8 alpha bits, top row first
        // Sizes over 16 bits mark the writer failed before the header goes out. writeBytes then
        // writes nothing, and every row and finish report false.
        failed_ = w > 65535 || h > 65535;
        writeBytes(header);
    }
    bool writeRow(const uint8_t* row) override {
        // Reorders each RGBA pixel into the file's B, G, R, A byte order.
        for (int32_t x = 0; x < width_ * 4; x += 4) {
            line[std::size_t(x)] = row[x + 2], line[std::size_t(x) + 1] = row[x + 1];
            line[std::size_t(x) + 2] = row[x], line[std::size_t(x) + 3] = row[x + 3];
        }
        return writeLine();
    }

private:
    int32_t width_;
};

}  // namespace

std::unique_ptr<LineWriter> LinesTga(std::FILE* f, int32_t w, int32_t h, int32_t channels) {
    // The writer owns f, so f is closed here when no writer takes it.
    if (channels != 4) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<TGALines>(f, w, h);
}

}  // namespace calv::codec
