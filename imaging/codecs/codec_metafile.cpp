// Metafiles that hold bitmaps: an enhanced metafile (EMF) is written with the picture as one
// StretchDIBits record; EMF StretchDIBits and WMF StretchDIB records are read back and
// rendered over a background.
#include <algorithm>
#include <cstring>

#include "core/picture_view.h"
#include "imaging/codecs/codecs.h"
#include "imaging/resample.h"

namespace calv::codec {
namespace {

// EMF record type numbers used below: header, StretchDIBits and end of file.
constexpr uint32_t kEmrHeader = 1, kEmrStretchDIBits = 81, kEmrEof = 14;
// WMF function number of the StretchDIB record.
constexpr uint32_t kWmfStretchDIB = 0x0F43;

// A packed DIB (info header, palette, bits) as a WMF record holds it.
bool DecodePackedDib(Bytes dib, std::size_t size, DecodedImage& out) {
    // A 40-byte BITMAPINFOHEADER is the smallest header accepted.
    if (size < 40) return false;
    const uint32_t headerSize = Le32(dib), bpp = Le16(dib + 14), compression = Le32(dib + 16);
    uint32_t colours = Le32(dib + 32);
    // With no colour count given, a paletted DIB has 2^bpp entries. For example, bpp 4 gives 16
    // entries of 4 bytes, so 64 palette bytes.
    if (bpp <= 8 && colours == 0) colours = 1u << std::min<uint32_t>(bpp, 8);
    // Bitfields compression (3) with a 40-byte header carries three 4-byte masks after the header,
    // so 12 more bytes belong to the info.
    const std::size_t infoSize = std::size_t(headerSize) + (bpp <= 8 ? colours * 4u : 0u) +
                                 (compression == 3 && headerSize == 40 ? 12u : 0u);
    if (headerSize < 40 || infoSize > size) return false;
    // The pixel bits start right after the header, palette and masks.
    return DecodeDib(dib, infoSize, dib + infoSize, size - infoSize, out);
}

// The bitmap scaled over the whole target, on the background.
bool Render(const DecodedImage& bitmap, const MetafileTarget& target, DecodedImage& out) {
    // The target size applies only when both dimensions are positive; otherwise the bitmap keeps
    // its own size.
    const int32_t w = target.width > 0 && target.height > 0 ? target.width : bitmap.width;
    const int32_t h = target.width > 0 && target.height > 0 ? target.height : bitmap.height;
    if (!StartImage(out, w, h)) return false;
    if (w == bitmap.width && h == bitmap.height) {
        out.rgba = bitmap.rgba;
    } else if (!ResamplePicture(ConstBytePicture::packed(bitmap.rgba.data(), bitmap.width, bitmap.height, 4),
                                       BytePicture::packed(out.rgba.data(), w, h, 4))) {
        return false;
    }
    // Composite over the background; the result is opaque.
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        // Each colour is blended as (colour * a + background * (255 - a)) / 255. For example,
        // colour 200 with alpha 128 over background 255 gives 57985 / 255 = 227.
        const uint32_t a = out.rgba[i + 3];
        for (int c = 0; c < 3; ++c)
            out.rgba[i + std::size_t(c)] = uint8_t((out.rgba[i + std::size_t(c)] * a + target.background[c] * (255 - a)) / 255);
        out.rgba[i + 3] = 255;
    }
    return true;
}

bool DecodeEmf(Bytes data, std::size_t size, DecodedImage& out, const MetafileTarget& target) {
    std::size_t at = 0;
    // Each record starts with an 8-byte type and length, so fewer than 8 remaining bytes ends the
    // walk.
    while (size - at >= 8) {
        const uint32_t type = Le32(data + at), length = Le32(data + at + 4);
        // A length under 8, not a multiple of 4, or running past the data rejects the whole file
        // instead of skipping the record.
        if (length < 8 || length % 4 != 0 || length > size - at) return false;
        if (type == kEmrStretchDIBits && length >= 80) {
            Bytes r = data + at;
            // These are the offsets and sizes of the DIB header and bits, relative to the record
            // start, as WriteMetafile lays them out.
            const uint32_t offInfo = Le32(r + 48), infoSize = Le32(r + 52), offBits = Le32(r + 56), bitsSize = Le32(r + 60);
            // Each range is checked by subtracting from length, so offset plus size cannot
            // overflow.
            if (offInfo > length || infoSize > length - offInfo || offBits > length || bitsSize > length - offBits)
                return false;
            DecodedImage bitmap;
            // The first StretchDIBits record decides the result, even if its bitmap fails to
            // decode.
            return DecodeDib(r + offInfo, infoSize, r + offBits, bitsSize, bitmap) && Render(bitmap, target, out);
        }
        if (type == kEmrEof) break;
        at += length;
    }
    return false;
}

bool DecodeWmf(Bytes data, std::size_t size, DecodedImage& out, const MetafileTarget& target) {
    // A placeable header, recognised by its key, adds 22 bytes before the 18-byte standard header.
    std::size_t at = Le32(data) == 0x9AC6CDD7u ? 22 : 0;  // the placeable header
    if (size - at < 18) return false;
    at += 18;
    while (size - at >= 6) {
        // WMF record sizes are counted in 16-bit words, so they are doubled to get bytes.
        const std::size_t length = std::size_t(Le32(data + at)) * 2;
        const uint32_t function = Le16(data + at + 4);
        // Function 0 ends the record list, so reaching it without a bitmap fails.
        if (length < 6 || length > size - at || function == 0) return false;
        // The packed DIB starts 28 bytes into a StretchDIB record, after its header and
        // parameters.
        if (function == kWmfStretchDIB && length > 28) {
            DecodedImage bitmap;
            return DecodePackedDib(data + at + 28, length - 28, bitmap) && Render(bitmap, target, out);
        }
        at += length;
    }
    return false;
}

}  // namespace

bool DecodeMetafile(Bytes data, std::size_t size, DecodedImage& out, const MetafileTarget& target) {
    // An EMF starts with a header record of type 1 and carries the " EMF" signature at offset 40.
    // Anything else is tried as WMF.
    if (size >= 44 && Le32(data) == kEmrHeader && std::memcmp(data + 40, " EMF", 4) == 0)
        return DecodeEmf(data, size, out, target);
    return size >= 22 && DecodeWmf(data, size, out, target);
}

bool WriteMetafile(std::FILE* f, ConstBytePicture pixels) {
    const int32_t w = pixels.width, h = pixels.height, channels = pixels.channels;
    // DIB rows are padded to 4 bytes. For example, w = 5 needs 15 bytes, so (120 + 31) / 32 * 4 =
    // 16.
    const std::size_t rowBytes = ((std::size_t(w) * 24 + 31) / 32) * 4, bitsBytes = rowBytes * std::size_t(h);
    // The StretchDIBits record is 80 fixed bytes plus a 40-byte info header plus the bits.
    const uint32_t headerSize = 88, stretchSize = uint32_t(80 + 40 + bitsBytes), eofSize = 20;
    std::vector<uint8_t> out;
    out.reserve(headerSize + stretchSize + eofSize);
    auto rect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        PutLE32(out, uint32_t(l)), PutLE32(out, uint32_t(t)), PutLE32(out, uint32_t(r)), PutLE32(out, uint32_t(b));
    };
    // Header: bounds in pixels, frame in 0.01 mm at 96 pixels an inch.
    PutLE32(out, kEmrHeader), PutLE32(out, headerSize);
    rect(0, 0, w - 1, h - 1);
    // The frame is in 0.01 mm at 96 pixels per inch. For example, w = 96 gives 2540.
    rect(0, 0, int32_t(w * 2540.0 / 96), int32_t(h * 2540.0 / 96));
    PutLE32(out, 0x464D4520), PutLE32(out, 0x10000);
    // Total file size and record count (header, picture, end of file).
    PutLE32(out, headerSize + stretchSize + eofSize), PutLE32(out, 3);
    PutLE16(out, 1), PutLE16(out, 0), PutLE32(out, 0), PutLE32(out, 0), PutLE32(out, 0);
    PutLE32(out, uint32_t(w)), PutLE32(out, uint32_t(h));
    // Device size in millimetres at 96 dpi, truncated. For example, 96 pixels gives 25.
    PutLE32(out, uint32_t(w * 25.4 / 96)), PutLE32(out, uint32_t(h * 25.4 / 96));
    // The picture: a 24-bit DIB stretched over the bounds, copied as it is.
    PutLE32(out, kEmrStretchDIBits), PutLE32(out, stretchSize);
    rect(0, 0, w - 1, h - 1);
    PutLE32(out, 0), PutLE32(out, 0), PutLE32(out, 0), PutLE32(out, 0), PutLE32(out, uint32_t(w)), PutLE32(out, uint32_t(h));
    // The info header sits at offset 80 of the record and the bits at 120. DecodeEmf reads these
    // same fields at offsets 48 to 60.
    PutLE32(out, 80), PutLE32(out, 40), PutLE32(out, 120), PutLE32(out, uint32_t(bitsBytes));
    PutLE32(out, 0), PutLE32(out, 0x00CC0020), PutLE32(out, uint32_t(w)), PutLE32(out, uint32_t(h));
    // The positive height marks the DIB as bottom-up, which is why rows are emitted from the last
    // picture row upward.
    PutLE32(out, 40), PutLE32(out, uint32_t(w)), PutLE32(out, uint32_t(h)), PutLE16(out, 1), PutLE16(out, 24);
    // 3780 pixels per metre is roughly 96 dpi.
    PutLE32(out, 0), PutLE32(out, uint32_t(bitsBytes)), PutLE32(out, 3780), PutLE32(out, 3780), PutLE32(out, 0), PutLE32(out, 0);
    for (int32_t y = h - 1; y >= 0; --y) {
        const std::size_t at = out.size();
        // The row is zero-filled first so its padding bytes are zero.
        out.resize(at + rowBytes, 0);
        ToDibRow(pixels.row(y), w, channels, out.data() + at);
    }
    PutLE32(out, kEmrEof), PutLE32(out, eofSize), PutLE32(out, 0), PutLE32(out, 16), PutLE32(out, eofSize);
    // The buffer is written only for a non-empty picture. The stream is closed in every case.
    const bool ok = w > 0 && h > 0 && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace calv::codec
