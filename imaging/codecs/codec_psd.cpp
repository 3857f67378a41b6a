// PSD: the merged picture of 8- and 16-bit RGB, grey and indexed documents, raw or PackBits,
// read (16-bit samples by their high byte); RGB(A) written raw. CMYK, Lab, multichannel,
// duotone and bitmap documents are refused.
#include <algorithm>
#include <cstring>

#include "imaging/codecs/codecs.h"

namespace calv::codec {
namespace {

// Where the header fields and the colour-data, resources and image-data sections lie in the file.
struct PSDLayout {
    uint32_t channels = 0, height = 0, width = 0, depth = 0, mode = 0;
    std::size_t colourAt = 0, colourSize = 0;
    std::size_t resourcesAt = 0, resourcesSize = 0, imageAt = 0;
};

bool Parse(Bytes data, std::size_t size, PSDLayout& l) {
    // The 26-byte header must carry the "8BPS" signature and version 1.
    if (size < 26 || std::memcmp(data, "8BPS", 4) != 0 || Be16(data + 4) != 1) return false;
    l.channels = Be16(data + 12), l.height = Be32(data + 14), l.width = Be32(data + 18), l.mode = Be16(data + 24);
    l.depth = Be16(data + 22);
    // Only 8- or 16-bit depths and 1 to 56 channels are accepted.
    if ((l.depth != 8 && l.depth != 16) || l.channels < 1 || l.channels > 56) return false;
    std::size_t at = 26;
    // Each section is a 4-byte big-endian length followed by that many bytes. A length past the
    // end of the data fails.
    auto section = [&](std::size_t& start, std::size_t& length) {
        if (size - at < 4) return false;
        length = Be32(data + at);
        start = at + 4;
        if (length > size - start) return false;
        at = start + length;
        return true;
    };
    std::size_t ignored = 0, ignoredLength = 0;
    // The sections come in order: colour mode data, image resources, then layer and mask
    // information (skipped). The merged image data follows them.
    if (!section(l.colourAt, l.colourSize) || !section(l.resourcesAt, l.resourcesSize) ||
        !section(ignored, ignoredLength))
        return false;
    l.imageAt = at;
    return true;
}

}  // namespace

bool DecodePsd(Bytes data, std::size_t size, DecodedImage& out) {
    enum { Grey = 1, Indexed = 2, RGB = 3 };
    PSDLayout l;
    if (!Parse(data, size, l) || (l.mode != Grey && l.mode != Indexed && l.mode != RGB)) return false;
    // Indexed documents need a 768-byte colour table.
    if ((l.mode == RGB && l.channels < 3) || (l.mode == Indexed && (l.depth != 8 || l.colourSize != 768))) return false;
    if (size - l.imageAt < 2 || !StartImage(out, l.width, l.height)) return false;
    // Alpha: the fourth channel of an RGB document with exactly four, the second of a grey
    // one with exactly two; further channels are saved selections.
    const uint32_t colours = l.mode == RGB ? 3 : 1;
    // Indexed documents are given no alpha channel.
    const bool hasAlpha = l.channels == colours + 1 && l.mode != Indexed;
    const uint32_t used = colours + (hasAlpha ? 1 : 0), sampleBytes = l.depth / 8;
    const uint32_t compression = Be16(data + l.imageAt);
    const std::size_t rowBytes = std::size_t(l.width) * sampleBytes, planeBytes = rowBytes * l.height;
    // Filled with 255 so any bytes a short PackBits row leaves unwritten stay at 255.
    std::vector<uint8_t> planes(planeBytes * used, 255);
    std::size_t at = l.imageAt + 2;
    if (compression == 0) {
        // Channels are stored as whole planes one after another. Only the first used planes are
        // copied.
        if (planeBytes * used > size - at) return false;
        std::memcpy(planes.data(), data + at, planeBytes * used);
    } else if (compression == 1) {
        // A table of compressed row lengths for every row of every channel, then the rows.
        const std::size_t rows = std::size_t(l.height) * l.channels;
        if (rows * 2 > size - at) return false;
        std::size_t next = at + rows * 2;
        // The rows of the used channels come first, in channel order, so only those rows are
        // decoded.
        for (std::size_t r = 0; r < std::size_t(l.height) * used; ++r) {
            const std::size_t length = Be16(data + at + r * 2);
            if (length > size - next) return false;
            Bytes p = data + next, end = p + length;
            uint8_t* o = &planes[r * rowBytes];
            std::size_t filled = 0;
            // PackBits: n from 0 to 127 copies n + 1 literal bytes, n from -127 to -1 repeats the
            // next byte 1 - n times, and -128 is skipped. For example, FE 07 gives 07 07 07.
            while (p < end && filled < rowBytes) {
                const int8_t n = int8_t(*p++);
                if (n >= 0) {
                    const std::size_t count = std::min<std::size_t>(std::size_t(n) + 1, rowBytes - filled);
                    if (count > std::size_t(end - p)) return false;
                    std::memcpy(o + filled, p, count);
                    p += count, filled += count;
                } else if (n != -128) {
                    if (p >= end) return false;
                    const std::size_t count = std::min<std::size_t>(std::size_t(1 - n), rowBytes - filled);
                    std::memset(o + filled, *p++, count);
                    filled += count;
                }
            }
            // The next row starts where the table says, however many bytes were actually consumed.
            next += length;
        }
    } else {
        return false;
    }
    const std::size_t pixels = std::size_t(l.width) * l.height;
    // The high byte of a 16-bit sample comes first.
    auto sample = [&](uint32_t channel, std::size_t i) { return planes[channel * planeBytes + i * sampleBytes]; };
    Bytes palette = data + l.colourAt;  // 256 reds, 256 greens, 256 blues
    for (std::size_t i = 0; i < pixels; ++i) {
        uint8_t* o = &out.rgba[i * 4];
        if (l.mode == RGB) {
            o[0] = sample(0, i), o[1] = sample(1, i), o[2] = sample(2, i);
        } else if (l.mode == Indexed) {
            const uint8_t index = sample(0, i);
            // The colour table is planar: all reds, then all greens, then all blues.
            o[0] = palette[index], o[1] = palette[256 + index], o[2] = palette[512 + index];
        } else {
            o[0] = o[1] = o[2] = sample(0, i);
        }
        o[3] = hasAlpha ? sample(colours, i) : 255;
    }
    return true;
}

FileResolution ResolutionPsd(Bytes data, std::size_t size) {
    PSDLayout l;
    if (!Parse(data, size, l)) return {};
    std::size_t at = l.resourcesAt;
    const std::size_t end = l.resourcesAt + l.resourcesSize;
    // Each resource block is "8BIM", a 2-byte id, a Pascal name padded to an even length, a 4-byte
    // length, and data padded to an even length.
    while (end - at >= 12 && std::memcmp(data + at, "8BIM", 4) == 0) {
        const uint32_t id = Be16(data + at + 4);
        // The name's length byte plus its text, made even. For example, an empty name takes 2
        // bytes.
        std::size_t nameLength = data[at + 6] + 1u;
        nameLength += nameLength & 1;
        if (end - at < 6 + nameLength + 4) break;
        const std::size_t lengthAt = at + 6 + nameLength, length = Be32(data + lengthAt);
        if (length > end - lengthAt - 4) break;
        if (id == 0x03ED && length >= 8)  // resolution info: fixed 16.16 per unit, unit 1 inch, 2 cm
            return {Be32(data + lengthAt + 4) / 65536.0, Be16(data + lengthAt + 8) == 2 ? 3 : 2};
        at = lengthAt + 4 + length + (length & 1);
    }
    return {};
}

bool WritePsd(std::FILE* f, ConstBytePicture pixels) {
    const int32_t w = pixels.width, h = pixels.height, channels = pixels.channels;
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S'};
    PutBE16(out, 1);
    // Six reserved zero bytes.
    out.insert(out.end(), 6, 0);
    // The channel count is the picture's own, so 4 channels give an RGB document with an alpha
    // channel.
    PutBE16(out, uint32_t(channels)), PutBE32(out, uint32_t(h)), PutBE32(out, uint32_t(w));
    PutBE16(out, 8), PutBE16(out, 3);  // 8 bits, RGB
    PutBE32(out, 0), PutBE32(out, 0), PutBE32(out, 0);  // no colour data, resources or layers
    PutBE16(out, 0);  // raw
    const std::size_t count = std::size_t(w) * std::size_t(h);
    // The header is written only for a non-empty picture. A failed write stops the plane loop.
    bool ok = w > 0 && h > 0 && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    std::vector<uint8_t> plane(count);
    // Raw PSD data is planar, so each channel is gathered from the interleaved rows into a full
    // plane before it is written.
    for (int32_t c = 0; ok && c < channels; ++c) {
        uint8_t* to = plane.data();
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* p = pixels.row(y) + c;
            for (int32_t x = 0; x < w; ++x, p += channels) *to++ = *p;
        }
        ok = std::fwrite(plane.data(), 1, count, f) == count;
    }
    return std::fclose(f) == 0 && ok;
}

}  // namespace calv::codec
