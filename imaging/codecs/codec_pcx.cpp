// PCX: 8-bit paletted and 24-bit (three planes) run-length pictures read; 24-bit written.
#include <algorithm>

#include "imaging/codecs/codecs.h"

namespace calv::codec {

bool DecodePcx(Bytes data, std::size_t size, DecodedImage& out) {
    // The 128-byte header must have manufacturer 10, encoding 1 (run-length) and 8 bits per plane.
    if (size < 128 || data[0] != 10 || data[2] != 1 || data[3] != 8) return false;
    // Size comes from the inclusive window. For example, Xmin 0 and Xmax 639 give a width of 640.
    const int32_t width = int32_t(Le16(data + 8)) - int32_t(Le16(data + 4)) + 1;
    const int32_t height = int32_t(Le16(data + 10)) - int32_t(Le16(data + 6)) + 1;
    const uint32_t planes = data[65], lineBytes = Le16(data + 66);
    // Each plane's line must hold at least width bytes. A single plane means paletted; 4 planes
    // adds alpha.
    if ((planes != 1 && planes != 3 && planes != 4) || lineBytes < uint32_t(std::max(width, 0))) return false;
    Bytes palette = nullptr;
    if (planes == 1) {
        // A paletted file ends with a marker byte 12 followed by 768 bytes of RGB palette. The
        // pixel data stops before the marker.
        if (size < 128 + 769 || data[size - 769] != 12) return false;
        palette = data + size - 768;
    }
    if (!StartImage(out, width, height)) return false;
    std::vector<uint8_t> scan(std::size_t(lineBytes) * planes);
    std::size_t at = 128;
    const std::size_t end = palette ? size - 769 : size;
    for (int32_t y = 0; y < height; ++y) {
        // Runs may cross plane boundaries within a scanline.
        for (std::size_t filled = 0; filled < scan.size();) {
            if (at >= end) return false;
            uint8_t v = data[at++];
            std::size_t run = 1;
            // A byte with both top bits set holds a count in its low six bits, and the next byte
            // is repeated. For example, C5 20 yields five 0x20 bytes; C0 yields none.
            if ((v & 0xC0) == 0xC0) {
                run = v & 0x3F;
                if (at >= end) return false;
                v = data[at++];
            }
            // A run reaching past the end of the scanline is cut there; the remainder is not
            // carried into the next line.
            run = std::min(run, scan.size() - filled);
            std::fill_n(scan.begin() + std::ptrdiff_t(filled), run, v);
            filled += run;
        }
        uint8_t* o = &out.rgba[std::size_t(y) * std::size_t(width) * 4];
        for (int32_t x = 0; x < width; ++x, o += 4) {
            if (palette) {
                Bytes c = palette + std::size_t(scan[std::size_t(x)]) * 3;
                o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = 255;
            } else {
                // The planes of a line are stored one after another (red, green, blue), each
                // lineBytes long.
                for (uint32_t c = 0; c < 3; ++c) o[c] = scan[c * lineBytes + std::size_t(x)];
                o[3] = planes == 4 ? scan[3 * lineBytes + std::size_t(x)] : 255;
            }
        }
    }
    return true;
}

bool WritePcx(std::FILE* f, ConstBytePicture pixels) {
    const int32_t w = pixels.width, h = pixels.height, channels = pixels.channels;
    std::vector<uint8_t> out(128, 0);
    // Plane lines are rounded up to an even length. For example, w = 5 gives 6, and the pad byte
    // is 0.
    const uint32_t lineBytes = uint32_t(w + (w & 1));
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
    auto set16 = [&](std::size_t at, uint32_t v) { out[at] = uint8_t(v), out[at + 1] = uint8_t(v >> 8); };
    // The window runs from 0 to size minus 1, with 72 dpi.
    set16(8, uint32_t(w - 1)), set16(10, uint32_t(h - 1)), set16(12, 72), set16(14, 72);
    out[65] = 3;
    set16(66, lineBytes), set16(68, 1);
    bool ok = w > 0 && h > 0 && w <= 65535 && h <= 65535;
    for (int32_t y = 0; ok && y < h; ++y)
        for (int c = 0; c < 3; ++c) {
            const uint8_t* row = pixels.row(y);
            for (uint32_t x = 0; x < lineBytes;) {
                auto value = [&](uint32_t i) { return i < uint32_t(w) ? row[std::size_t(i) * std::size_t(channels) + std::size_t(c)] : uint8_t(0); };
                const uint8_t v = value(x);
                uint32_t run = 1;
                while (run < 63 && x + run < lineBytes && value(x + run) == v) ++run;
                // A lone value with both top bits set would read as a count, so it is written as a
                // run of one. For example, C8 becomes C1 C8.
                if (run > 1 || (v & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
                out.push_back(v);
                x += run;
            }
        }
    ok = ok && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace calv::codec
