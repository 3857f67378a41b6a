// TIFF through libtiff: decoding from memory by client callbacks, writing by scanlines.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/codecs/codecs.h"

namespace calv::codec {
namespace {

// The client handle libtiff passes back to every callback below. It must outlive the TIFF opened
// on it, which is why each caller closes the TIFF before m goes out of scope.
struct MemoryFile {
    Bytes data;
    std::size_t size;
    toff_t at = 0;
};

// Copies at most the bytes left after the position. A read at or past the end, or of zero bytes,
// returns 0.
tsize_t ReadMemory(thandle_t h, tdata_t buffer, tsize_t n) {
    auto* m = static_cast<MemoryFile*>(h);
    if (n <= 0 || m->at >= m->size) return 0;
    const std::size_t count = std::min<std::size_t>(std::size_t(n), m->size - m->at);
    std::memcpy(buffer, m->data + m->at, count);
    m->at += count;
    return tsize_t(count);
}
tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) { return 0; }
// Sets the position from the start, the current position or the end. The position is not bounded,
// but ReadMemory returns 0 for any position at or past size.
toff_t SeekMemory(thandle_t h, toff_t offset, int whence) {
    auto* m = static_cast<MemoryFile*>(h);
    const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->size : 0;
    m->at = base + offset;
    return m->at;
}
int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int MapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapNothing(thandle_t, tdata_t, toff_t) {}

// libtiff reports through global handlers; the engine keeps quiet.
void Silence() {
    // The static initialiser runs once per process, and C++ makes it thread-safe. Null handlers
    // drop libtiff's messages, and failures show only through return values.
    static const bool once = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)once;
}

TIFF* OpenMemory(MemoryFile& m) {
    Silence();
    // The mode "rm" opens for reading only and stops libtiff from trying to memory-map the handle.
    return TIFFClientOpen("memory", "rm", &m, ReadMemory, WriteNothing, SeekMemory, CloseNothing, SizeOfMemory,
                          MapNothing, UnmapNothing);
}

}  // namespace

namespace {

// 8- and 16-bit RGB and grey, with or without alpha, in strips or tiles, interleaved or in
// planes: read as stored, 16-bit samples by their high byte. (The RGBA interface would
// premultiply unassociated alpha and round 16-bit samples.) `samples` 8-bit values a pixel.
bool ReadSamples(TIFF* tif, uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, bool planar,
                 std::vector<uint8_t>& pixels) {
    // Zero-filled, and holding samples bytes per pixel in interleaved order whatever the file's
    // planar layout.
    pixels.assign(std::size_t(w) * h * samples, 0);
    // Interleaved data holds every sample in one chunk. Planar data holds one sample per plane,
    // read plane by plane. For planar RGBA, planes = 4 and perChunk = 1.
    const uint16_t planes = planar ? samples : 1, perChunk = planar ? 1 : samples;
    // Copies `count` pixels of one chunk row into the picture at (x, y), plane `plane`.
    auto copy = [&](const uint8_t* from, uint32_t x, uint32_t y, uint32_t count, uint16_t plane) {
        uint8_t* to = &pixels[(std::size_t(y) * w + x) * samples + plane];
        for (std::size_t i = 0; i < std::size_t(count) * perChunk; ++i) {
            // Maps chunk sample i to its interleaved slot. When interleaved, perChunk equals
            // samples, so at = i. When planar, at = i x samples: with 3 samples, i = 2 goes to
            // slot 6 past this plane's first value.
            const std::size_t at = i / perChunk * samples + i % perChunk;
            // libtiff hands samples over in host byte order, so shifting the 16-bit value right by
            // 8 keeps its high byte.
            to[at] = bits == 16 ? uint8_t(reinterpret_cast<const uint16_t*>(from)[i] >> 8) : from[i];
        }
    };
    const std::size_t sampleBytes = bits / 8;
    if (TIFFIsTiled(tif)) {
        uint32_t tw = 0, th = 0;
        if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &th) || tw == 0 ||
            th == 0)
            return false;
        std::vector<uint8_t> tile(std::size_t(TIFFTileSize(tif)));
        const std::size_t tileRow = std::size_t(tw) * perChunk * sampleBytes;
        // The buffer must hold th full tile rows, because copy indexes rows by tileRow.
        if (tile.size() < tileRow * th) return false;
        for (uint16_t plane = 0; plane < planes; ++plane)
            for (uint32_t ty = 0; ty < h; ty += th)
                for (uint32_t tx = 0; tx < w; tx += tw) {
                    if (TIFFReadTile(tif, tile.data(), tx, ty, 0, plane) < 0) return false;
                    // Tiles on the bottom and right edges reach past the picture, so rows stop at
                    // h and the pixel count at w - tx.
                    for (uint32_t y = ty; y < std::min(h, ty + th); ++y)
                        copy(&tile[(y - ty) * tileRow], tx, y, std::min(tw, w - tx), plane);
                }
        return true;
    }
    std::vector<uint8_t> row(std::size_t(TIFFScanlineSize(tif)));
    // The scanline buffer must hold w pixels of one chunk.
    if (row.size() < std::size_t(w) * perChunk * sampleBytes) return false;
    for (uint16_t plane = 0; plane < planes; ++plane)
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, plane) < 0) return false;
            copy(row.data(), 0, y, w, plane);
        }
    return true;
}

// Everything else through libtiff's RGBA interface: ABGR words, R in the low byte.
bool ReadThroughRgba(TIFF* tif, uint32_t w, uint32_t h, DecodedImage& out) {
    // Writes w x h 32-bit words straight into out.rgba, which StartImage has sized to 4 bytes per
    // pixel, with the top row first.
    if (!TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(out.rgba.data()), ORIENTATION_TOPLEFT, 0))
        return false;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        // Rebuilds each word from its four bytes, low byte first. The TIFFGet macros then split
        // it, and the channels are stored back as R, G, B, A bytes.
        const uint32_t v = uint32_t(out.rgba[i]) | uint32_t(out.rgba[i + 1]) << 8 | uint32_t(out.rgba[i + 2]) << 16 |
                           uint32_t(out.rgba[i + 3]) << 24;
        out.rgba[i] = uint8_t(TIFFGetR(v)), out.rgba[i + 1] = uint8_t(TIFFGetG(v));
        out.rgba[i + 2] = uint8_t(TIFFGetB(v)), out.rgba[i + 3] = uint8_t(TIFFGetA(v));
    }
    return true;
}

}  // namespace

bool DecodeTiff(Bytes data, std::size_t size, DecodedImage& out) {
    MemoryFile m{data, size};
    TIFF* tif = OpenMemory(m);
    if (!tif) return false;
    uint32_t w = 0, h = 0;
    // Defaults used if a tag is absent. The TIFFGetFieldDefaulted calls below overwrite them with
    // libtiff's own defaults where libtiff has them.
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    uint16_t orientation = ORIENTATION_TOPLEFT, extraCount = 0;
    uint16_t* extra = nullptr;
    // StartImage runs before any pixel is read, so out.rgba is sized for both reading paths.
    bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
              StartImage(out, w, h);
    if (ok) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
        TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
        // Photometric is left at 0 when the tag is missing. 0 is neither RGB nor MinIsBlack, so
        // such a file takes the RGBA path.
        TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
        // RGB and grey (zero is black) of 8 or 16 bits read as stored; the first extra sample
        // is alpha unless marked unspecified or premultiplied (those go the RGBA way).
        const uint16_t colours = photometric == PHOTOMETRIC_RGB ? 3 : 1;
        // With no extra-sample list, an extra sample is treated as unassociated alpha.
        const uint16_t firstExtra = extraCount > 0 && extra ? extra[0] : uint16_t(EXTRASAMPLE_UNASSALPHA);
        // Only 8- or 16-bit unsigned RGB or grey, stored top-left, with enough samples and an
        // extra sample that is not associated alpha, is read directly. Everything else goes
        // through libtiff's RGBA path.
        const bool asStored = (bits == 8 || bits == 16) && format == SAMPLEFORMAT_UINT &&
                              orientation == ORIENTATION_TOPLEFT &&
                              (photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_MINISBLACK) &&
                              samples >= colours && (samples == colours || firstExtra != EXTRASAMPLE_ASSOCALPHA);
        if (asStored) {
            std::vector<uint8_t> pixels;
            ok = ReadSamples(tif, w, h, bits, samples, planar == PLANARCONFIG_SEPARATE, pixels);
            // An extra sample counts as alpha only when it is unassociated alpha. Other extra
            // samples leave the picture opaque.
            const bool alpha = samples > colours && firstExtra == EXTRASAMPLE_UNASSALPHA;
            for (std::size_t i = 0; ok && i < std::size_t(w) * h; ++i) {
                const uint8_t* p = &pixels[i * samples];
                uint8_t* o = &out.rgba[i * 4];
                // Grey copies its single sample into all three colours. With grey plus alpha (2
                // samples), the pixel becomes p0, p0, p0, p1.
                o[0] = p[0], o[1] = p[colours == 3 ? 1 : 0], o[2] = p[colours == 3 ? 2 : 0];
                o[3] = alpha ? p[colours] : 255;
            }
        } else {
            ok = ReadThroughRgba(tif, w, h, out);
        }
    }
    // Closed on every path once opened, while m is still alive.
    TIFFClose(tif);
    return ok;
}

FileResolution ResolutionTiff(Bytes data, std::size_t size) {
    MemoryFile m{data, size};
    TIFF* tif = OpenMemory(m);
    FileResolution r;
    // With no readable file, or no X resolution tag, the default FileResolution is returned.
    if (!tif) return r;
    float x = 0;
    uint16_t unit = RESUNIT_INCH;
    // Only the X resolution is read. The unit falls back to libtiff's default when the tag is
    // absent.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x)) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        r.value = x, r.unit = unit;
    }
    TIFFClose(tif);
    return r;
}

namespace {

// Writes 8-bit interleaved RGB or RGBA rows, top row first and LZW-compressed, as one TIFF
// directory. The tags are set in the constructor before any scanline is written. Rows must arrive
// in order, and exactly height_ of them before finish.
class TIFFLines final : public LineWriter {
public:
    TIFFLines(TIFF* tif, int32_t w, int32_t h, int32_t channels, int32_t dpi) : tif_(tif), height_(h) {
        TIFFSetField(tif_, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(tif_, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(tif_, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif_, TIFFTAG_SAMPLESPERPIXEL, channels);
        TIFFSetField(tif_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif_, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(tif_, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Passing 0 lets libtiff pick the number of rows per strip.
        TIFFSetField(tif_, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif_, 0));
        if (channels == 4) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif_, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (dpi > 0) {
            TIFFSetField(tif_, TIFFTAG_XRESOLUTION, float(dpi));
            TIFFSetField(tif_, TIFFTAG_YRESOLUTION, float(dpi));
            TIFFSetField(tif_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
    }
    // Closes the file when finish was never called or did not reach its own close.
    ~TIFFLines() override {
        if (tif_) TIFFClose(tif_);
    }
    bool writeRow(const uint8_t* row) override {
        // Any failure is sticky: failed_ is set, false is returned, and later rows are refused
        // without calling libtiff.
        if (failed_ || TIFFWriteScanline(tif_, const_cast<uint8_t*>(row), uint32_t(rows_), 0) < 0) return !(failed_ = true);
        ++rows_;
        return true;
    }
    bool finish() override {
        // A writer with missing rows or an earlier failure returns false without writing the
        // directory. The destructor still closes the file.
        if (failed_ || rows_ != height_) return false;
        const bool ok = TIFFWriteDirectory(tif_) != 0;
        TIFFClose(tif_);
        // Cleared so the destructor does not close the file a second time.
        tif_ = nullptr;
        return ok;
    }

private:
    TIFF* tif_;
    int32_t height_, rows_ = 0;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<LineWriter> LinesTiff(const char* path, int32_t w, int32_t h, int32_t channels, int32_t dpi) {
    Silence();
    // libtiff opens the path itself, and the writer then owns the handle.
    TIFF* tif = TIFFOpen(path, "w");
    if (!tif) return nullptr;
    return std::make_unique<TIFFLines>(tif, w, h, channels, dpi);
}

}  // namespace calv::codec
