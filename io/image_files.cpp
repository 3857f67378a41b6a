/*
 * Reads picture files into the transfer image or into a caller's 3- or 4-channel view, reads a
 * file's resolution, and writes pictures and the flattened page. Writing picks a format from a
 * table keyed by both extension and channel count. Thumbnails and web pictures drop the alpha
 * channel and then resample. Every read goes through ReadPicture. Metafiles are rendered at the
 * canvas size over the paint colour, except for thumbnails and web pictures, which render them at
 * their own size.
 */
#include "io/image_files.h"

#include <cstring>
#include <strings.h>

#include "core/convert.h"
#include "core/picture_view.h"
#include "imaging/image_file.h"
#include "imaging/resample.h"
#include "io/transfer_image.h"
#include "layers/merge.h"

namespace calv {
namespace {

// The writers by extension (compared without regard to case) and pixel size.
struct Writer {
    // Compared with strcasecmp and includes the leading dot, so ".JPG" matches but "jpg" does not.
    const char* extension;
    // Must equal the picture's channel count, so a format is only offered for the pixel sizes
    // listed.
    int32_t channels;
    ImageFormat format;
    // Passed to the writer as is; only JPEG gets a nonzero value here (97).
    int32_t quality;
};
// FindWriter takes the first entry matching both extension and channels, which is why ".png"
// appears once for 3 and once for 4 channels. A 4-channel ".jpg" or a 3-channel ".tga" finds
// nothing, and the write fails without touching the file.
constexpr Writer kWriters[] = {
    {".bmp", 3, ImageFormat::BMP, 0},  {".png", 3, ImageFormat::PNG, 0},      {".emf", 3, ImageFormat::Metafile, 0},
    {".wmf", 3, ImageFormat::Metafile, 0}, {".gif", 3, ImageFormat::GIF, 0}, {".jpg", 3, ImageFormat::JPEG, 97},
    {".pcx", 3, ImageFormat::PCX, 0},  {".psd", 3, ImageFormat::PSD, 0},      {".png", 4, ImageFormat::PNG, 0},
    {".tga", 4, ImageFormat::TGA, 0},  {".tif", 4, ImageFormat::TIFF, 0},
};
// The page is written by the row writers only.
constexpr Writer kPageWriters[] = {
    {".bmp", 3, ImageFormat::BMP, 0}, {".png", 3, ImageFormat::PNG, 0}, {".jpg", 3, ImageFormat::JPEG, 97},
    {".png", 4, ImageFormat::PNG, 0}, {".tga", 4, ImageFormat::TGA, 0}, {".tif", 4, ImageFormat::TIFF, 0},
};

template <std::size_t N>
const Writer* FindWriter(const Writer (&table)[N], const char* extension, int32_t channels) {
    // A null extension finds no writer; an extension not in the table falls through to null as
    // well.
    if (!extension) return nullptr;
    for (const Writer& w : table)
        if (w.channels == channels && strcasecmp(w.extension, extension) == 0) return &w;
    return nullptr;
}

// Metafiles are drawn at the canvas size over the paint colour.
MetafileTarget CanvasTarget(const CanvasState& canvas, RGBA64 paint) {
    // Only red, green and blue reach the background; the paint's alpha is not used.
    MetafileTarget target;
    target.width = canvas.width, target.height = canvas.height;
    target.background[0] = Narrow16(paint.r), target.background[1] = Narrow16(paint.g), target.background[2] = Narrow16(paint.b);
    return target;
}

// The default target is what thumbnails and web pictures use. A read failure short-circuits, so
// decoding never sees an empty buffer.
bool ReadPicture(const char* path, DecodedImage& image, const MetafileTarget& target = {}) {
    std::vector<uint8_t> bytes;
    return ReadFileBytes(path, bytes) && DecodeImage(bytes.data(), bytes.size(), image, target);
}

// The picture without alpha, scaled to tw x th (area averaging when shrinking both ways).
bool ScaledRgb(const DecodedImage& image, int32_t tw, int32_t th, std::vector<uint8_t>& out) {
    // The sizes are multiplied as size_t so large pictures do not overflow int32.
    std::vector<uint8_t> rgb(std::size_t(image.width) * std::size_t(image.height) * 3);
    RGBA32ToRGB24(image.rgba.data(), rgb.data(), int64_t(image.width) * image.height);
    // The output is sized to tw x th x 3 before resampling, and ResamplePicture's result is
    // returned as is.
    out.resize(std::size_t(tw) * std::size_t(th) * 3);
    return ResamplePicture(ConstBytePicture::packed(rgb.data(), image.width, image.height, 3),
                           BytePicture::packed(out.data(), tw, th, 3));
}

// Accepts one dot per inch either side of a common value, for example 299 or 301 becomes 300.
// Anything else, such as 120 or 1200, becomes 72.
int32_t SnapDpi(int32_t dpi) {
    const int32_t common[] = {96, 150, 200, 300, 450, 600};
    for (int32_t c : common)
        if (dpi >= c - 1 && dpi <= c + 1) return c;
    return 72;
}

}  // namespace

bool ReadFromFile(TransferState& transfer, const CanvasState& canvas, RGBA64 paint, const char* path) {
    DecodedImage image;
    // The picture is decoded completely before any transfer image is created, so a failed read
    // leaves the transfer state as it was.
    if (!ReadPicture(path, image, CanvasTarget(canvas, paint))) return false;
    RGBA32* dst = CreateNewRGBA(transfer, image.width, image.height);
    // Copies image.rgba.size() bytes, relying on the decoder's buffer being exactly width x height
    // RGBA pixels, the size just created.
    std::memcpy(dst, image.rgba.data(), image.rgba.size());
    return true;
}

bool ReadFromFileInto(const CanvasState& canvas, RGBA64 paint, BytePicture dst, const char* path) {
    DecodedImage image;
    // The view is checked before the file is read, so a bad view costs no I/O.
    if (dst.empty() || (dst.channels != 3 && dst.channels != 4)) return false;
    if (!ReadPicture(path, image, CanvasTarget(canvas, paint))) return false;
    // No scaling is done: a picture of any other size fails, and dst is left untouched.
    if (image.width != dst.width || image.height != dst.height) return false;
    // Decoded rows are packed at 4 bytes per pixel, while the destination rows come from
    // dst.row(y), which may have its own stride.
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (int32_t y = 0; y < dst.height; ++y) {
        const uint8_t* from = image.rgba.data() + rowBytes * std::size_t(y);
        if (dst.channels == 4)
            std::memcpy(dst.row(y), from, rowBytes);
        else
            RGBA32ToRGB24(from, dst.row(y), dst.width);
    }
    return true;
}

int32_t GetDPIFromFile(const char* path) {
    std::vector<uint8_t> bytes;
    // An unreadable file counts as 72 dots per inch.
    if (!ReadFileBytes(path, bytes)) return 72;
    const FileResolution r = DecodeResolution(bytes.data(), bytes.size());
    // The constants convert to dots per inch: per-metre values are multiplied by 0.0254 and
    // per-centimetre values by 2.54. For example, 11811 per metre gives about 300.0.
    constexpr double kPerCm = 2.5400000025908, kPerMetre = 0.025400000025908;
    double dpi = 72;
    // The meaning of the unit code depends on the format. For BMP and PNG a per-metre unit is
    // converted, for JPEG unit 1 is taken as per inch and unit 2 as per cm, and for TIFF and PSD
    // unit 2 is taken as per inch and unit 3 as per cm. Any other unit gives 72.
    switch (GuessImageFormat(bytes.data(), bytes.size())) {
    case ImageFormat::BMP: dpi = r.unit == 2 ? r.value * kPerMetre : 72; break;
    case ImageFormat::JPEG: dpi = r.unit == 1 ? r.value : r.unit == 2 ? r.value * kPerCm : 72; break;
    case ImageFormat::PNG: dpi = r.unit == 1 ? r.value * kPerMetre : 72; break;
    case ImageFormat::TIFF:
    case ImageFormat::PSD: dpi = r.unit == 2 ? r.value : r.unit == 3 ? r.value * kPerCm : 72; break;
    default: break;
    }
    // Non-positive, huge or NaN values (NaN fails both comparisons) fall back to 72. The int32_t
    // cast truncates, so 299.97 becomes 299 and then snaps to 300.
    return SnapDpi(dpi > 0 && dpi < 1e6 ? int32_t(dpi) : 72);
}

bool WriteToFile(ConstBytePicture pixels, const char* path, const char* extension, int32_t dpi) {
    // With no matching writer the result is false and WriteImage is never called.
    const Writer* w = FindWriter(kWriters, extension, pixels.channels);
    return w && WriteImage(path, w->format, pixels, dpi, w->quality);
}

bool SavePageToFile(const CanvasState& canvas, const LayerState& layers, const char* path, const char* extension,
                    int32_t dpi, int32_t channels) {
    const Writer* w = FindWriter(kPageWriters, extension, channels);
    const int32_t width = canvas.width, height = canvas.height;
    // The writer and canvas size are checked before any memory is allocated or any file is opened.
    if (!w || width <= 0 || height <= 0) return false;
    // One canvas row of the page and one output line: the page is never held whole.
    std::unique_ptr<RGBA64[]> row = AllocateBlock<RGBA64>(std::size_t(width));
    std::vector<uint8_t> line(std::size_t(width) * std::size_t(channels));
    // Opened only after both buffers exist, so an allocation failure never leaves a file open.
    std::unique_ptr<LineWriter> lines = OpenLineWriter(path, w->format, width, height, channels, dpi, w->quality);
    if (!lines) return false;
    for (int32_t k = 0; k < height; ++k) {
        // k counts rows in file order; y is the canvas row. For a bottom-up writer with height 3,
        // the rows are merged in the order 2, 1, 0.
        const int32_t y = lines->bottomUp() ? height - 1 - k : k;
        // Flattens every layer into this single canvas row, so the memory used does not depend on
        // the page height.
        MergeRect(layers, row.get(), 0, y, width, 1);
        // Views the RGBA64 row as four 16-bit values per pixel for the narrowing conversions
        // below.
        const RGBA64Picture src = RGBA64Picture::packed(reinterpret_cast<const uint16_t*>(row.get()), width, 1, 4);
        if (channels == 4)
            RGBA64ToRGBA32(src, BytePicture::packed(line.data(), width, 1, 4));
        else
            RGBA64ToRGB24(src, BytePicture::packed(line.data(), width, 1, 3));
        // A failed row stops the loop at once; finish is then never called.
        if (!lines->writeRow(line.data())) return false;
    }
    return lines->finish();
}

bool MakeThumbnail(const char* source, const char* destination) {
    DecodedImage image;  // metafiles at their own size
    if (!ReadPicture(source, image)) return false;
    const int32_t w = image.width, h = image.height;
    // Fits the longer side to 100. For 400 x 300 that gives tw 100 and th 100 / 400 x 300 = 75,
    // and for 300 x 400 it gives 75 x 100. A square goes to the second branch and gives 100 x 100.
    // The max with 1 keeps a very thin picture, such as 1000 x 5, at least one pixel high.
    const int32_t tw = h < w ? 100 : std::max(int32_t(100.0 / h * w), 1);
    const int32_t th = h < w ? std::max(int32_t(100.0 / w * h), 1) : 100;
    std::vector<uint8_t> rgb;
    return ScaledRgb(image, tw, th, rgb) && WriteImage(destination, ImageFormat::BMP, ConstBytePicture::packed(rgb.data(), tw, th, 3), 0, 0);
}

bool MakeWebPic(const char* source, const char* destination, int32_t maxWidth, int32_t maxHeight) {
    DecodedImage image;
    // Non-positive limits are rejected before the file is read.
    if (maxWidth <= 0 || maxHeight <= 0 || !ReadPicture(source, image)) return false;
    const int32_t w = image.width, h = image.height;
    int32_t tw = w, th = h;
    // Compares aspect ratios to find the limiting side. With a box of 800 x 600 (1.33) and a 1000
    // x 1000 picture (1.0) the height limits, giving 600 x 600. A picture already inside the box
    // keeps its own size.
    if (double(maxWidth) / maxHeight > double(w) / h) {
        if (maxHeight < h) tw = std::max(int32_t(double(w) * maxHeight / h), 1), th = maxHeight;
    } else if (maxWidth < w) {
        tw = maxWidth, th = std::max(int32_t(double(maxWidth) / w * h), 1);
    }
    std::vector<uint8_t> rgb;
    // Always a JPEG at quality 75 with dpi 0, whatever the destination's extension.
    return ScaledRgb(image, tw, th, rgb) && WriteImage(destination, ImageFormat::JPEG, ConstBytePicture::packed(rgb.data(), tw, th, 3), 0, 75);
}

}  // namespace calv
