/*
 * Moves RGBA32 pictures between the canvas, the clipboard and the screen, and pastes the transfer
 * image into a layer. Outgoing pictures are copied out of the layer or the host's buffer, have
 * their alpha weighted by the mask while it gates writes, and are encoded in memory twice, as PNG
 * with alpha and as 24-bit BMP, before Offer hands both to the platform. Incoming pictures are
 * decoded or captured straight into the transfer image, with alpha forced to 255. PasteTransfer
 * lays the transfer image as it is and deletes it afterwards. The scaled pastes first copy it into
 * a Picture of their own and delete it, then scale and turn that copy, clip it to canvas and layer
 * with VisiblePart, weigh it by mask and texture, and blend it under the Normal mode.
 */
#include "io/clipboard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/alloc.h"
#include "core/picture_view.h"
#include "core/pixel.h"
#include "imaging/codecs/codecs.h"
#include "imaging/image_file.h"
#include "imaging/named_resize.h"
#include "imaging/resample.h"
#include "io/transfer_image.h"
#include "layers/blend_modes.h"
#include "layers/canvas_io.h"
#include "layers/compositor.h"
#include "layers/masked_load.h"
#include "layers/merge.h"
#include "mask/adjust.h"
#include "mask/range_masks.h"
#include "platform/x11_clipboard.h"
#include "platform/x11_screen.h"

namespace calv {
namespace {

// Maps the platform's read outcome one to one onto DeviceRead; the return after the switch runs
// only for a value outside the three enumerators, and reports nothing read.
DeviceRead FromPlatform(platform::ClipboardRead r) {
    switch (r) {
        case platform::ClipboardRead::noDisplay: return DeviceRead::noDisplay;
        case platform::ClipboardRead::nothing: return DeviceRead::nothing;
        case platform::ClipboardRead::read: return DeviceRead::read;
    }
    return DeviceRead::nothing;
}

// A picture file written into memory by one of our row writers (rows of `channels`
// bytes taken from RGBA32 pixels); empty when writing failed.
template <class Open>
std::vector<uint8_t> Encode(Open open, const uint8_t* rgba, int32_t w, int32_t h, int32_t channels) {
    char* buffer = nullptr;
    std::size_t size = 0;
    // open_memstream updates buffer and size only on flush or close, so they are read after the
    // writer, which closes f, has been destroyed at the end of the inner block.
    std::FILE* f = open_memstream(&buffer, &size);
    // Without a memory stream there is nowhere to encode into, and this is treated as running out
    // of memory.
    if (!f) throw std::bad_alloc();
    std::vector<uint8_t> out;
    bool ok = false;
    {
        std::unique_ptr<LineWriter> writer = open(f);  // the writer owns and closes f
        if (writer) {
            // One output row: for 3 channels the first three bytes of each 4-byte pixel are kept
            // and alpha is dropped, so a 2-pixel row is 6 bytes.
            std::vector<uint8_t> row(std::size_t(w) * std::size_t(channels));
            ok = true;
            for (int32_t k = 0; k < h && ok; ++k) {
                // Writers that store rows bottom up, such as a BMP writer, are given the last
                // picture row first.
                const int32_t y = writer->bottomUp() ? h - 1 - k : k;
                const uint8_t* s = rgba + std::size_t(y) * std::size_t(w) * 4;
                for (int32_t x = 0; x < w; ++x)
                    std::memcpy(&row[std::size_t(x) * std::size_t(channels)], s + std::size_t(x) * 4,
                                std::size_t(channels));
                // A failed row ends the loop, but finish below still runs.
                ok = writer->writeRow(row.data());
            }
            // finish is evaluated before ok, so the file is completed even after a failed row, yet
            // a failed row still makes the result empty.
            ok = writer->finish() && ok;
        }
    }
    // By here the writer is gone and f is closed, so buffer and size describe the whole file.
    if (ok && buffer) out.assign(buffer, buffer + size);
    // The buffer comes from open_memstream's own allocation, hence free, and it is freed on
    // failure as well.
    std::free(buffer);
    return out;
}

// Offers an RGBA32 picture (rows packed) as PNG with its alpha and as a 24-bit BMP.
bool Offer(const uint8_t* rgba, int32_t w, int32_t h) {
    // An empty picture is refused before any encoding.
    if (w <= 0 || h <= 0) return false;
    std::vector<platform::ClipboardOffer> offers;
    // The PNG gets all 4 channels and keeps alpha; the BMP gets 3, so alpha is lost there.
    offers.push_back({"image/png", Encode([&](std::FILE* f) { return codec::LinesPng(f, w, h, 4, 0); }, rgba, w, h, 4)});
    offers.push_back({"image/bmp", Encode([&](std::FILE* f) { return codec::LinesBmp(f, w, h, 3, 0); }, rgba, w, h, 3)});
    // Both encodings must succeed: a clipboard holding only one of the two formats is never
    // offered.
    if (offers[0].data.empty() || offers[1].data.empty()) return false;
    return platform::OfferClipboard(std::move(offers));
}

// A packed RGBA32 picture of the paste's own; its pixels are unset until written.
struct Picture {
    // Filled by Unset through AllocateBlock; ownership moves with the Picture, which lets Scale
    // and Rotate replace a picture by assignment.
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0, height = 0;
    uint8_t* data() { return pixels.get(); }
    // Rows are packed: row y starts y * width * 4 bytes in, computed in size_t so that large
    // pictures do not overflow int32.
    uint8_t* row(int32_t y) { return pixels.get() + std::size_t(y) * std::size_t(width) * 4; }
    BytePicture view() { return BytePicture::packed(pixels.get(), width, height, 4); }
};

Picture Unset(int32_t w, int32_t h) {
    Picture p;
    p.width = w, p.height = h;
    // The product is taken in size_t; the bytes are left unset, so callers must write every byte
    // they later read.
    p.pixels = AllocateBlock<uint8_t>(std::size_t(w) * std::size_t(h) * 4);
    return p;
}

Picture TakeTransfer(TransferState& transfer) {
    const Plane<RGBA32>& img = transfer.image;
    Picture p = Unset(img.width(), img.height());
    // The whole transfer image is copied and then deleted, so from here on the paste works on its
    // own copy and the transfer image is gone whether or not the paste succeeds.
    std::memcpy(p.data(), img.data(), img.bytes());
    DeleteNewRGBA(transfer);
    return p;
}

// A picture scaled past the largest canvas side is refused rather than made: no canvas
// could show more of it than fits there, and its making alone would take seconds.
bool ScaledSize(double f, int32_t w, int32_t h, int32_t& nw, int32_t& nh) {
    // Truncated, not rounded: a factor of 0.5 on 3 x 1 gives 1 x 0, which the max below lifts to 1
    // x 1.
    const double fw = std::trunc(f * w), fh = std::trunc(f * h);
    // Written as !(size <= limit) so that a NaN size, whose comparison is false, is refused as
    // well.
    if (!(fw <= kMaxCanvasSide) || !(fh <= kMaxCanvasSide)) return false;
    nw = std::max(1, int32_t(fw)), nh = std::max(1, int32_t(fh));
    return true;
}

// Bicubic when smooth, nearest pixel otherwise; with the premultiply filters around a
// smooth scaling when `filtered`.
bool Scale(Picture& p, int32_t nw, int32_t nh, bool smooth, bool filtered) {
    Picture out = Unset(nw, nh);
    // Premultiplying before resampling stops the colours of transparent pixels from bleeding into
    // visible ones at the edges; p is changed in place and is replaced on success.
    if (smooth && filtered) PremultiplyRGBA32(p.view());
    if (!ResizeByName(p.view(), out.view(), smooth ? "Bicubic" : "Nearest Neighbor"))
        return false;
    // Only the output is turned back to straight alpha, because it is the one that is kept.
    if (smooth && filtered) UnpremultiplyRGBA32(out.view());
    p = std::move(out);
    return true;
}

// The angle in radians is held as a 32-bit float; the turn takes it back in degrees.
double TurnDegrees(int32_t angle) { return double(float(angle * 0.0174532925)) / 0.0174532925; }

// Whether a w x h picture turned by `angle` fits the sizes our pictures may have.
bool TurnFits(int32_t angle, int32_t w, int32_t h) {
    // Lets the scaled pastes refuse a turn whose result would be too large before they spend time
    // scaling.
    int32_t rw = 0, rh = 0;
    RotatedSize(TurnDegrees(angle), w, h, rw, rh);
    return rw > 0 && rh > 0 && AcceptableSize(rw, rh);
}

bool Rotate(Picture& p, int32_t angle, bool smooth, bool filtered) {
    const double degrees = TurnDegrees(angle);
    int32_t rw = 0, rh = 0;
    RotatedSize(degrees, p.width, p.height, rw, rh);
    // A turn whose bounding size is empty or not acceptable is refused before anything is
    // allocated.
    if (rw <= 0 || rh <= 0 || !AcceptableSize(rw, rh)) return false;
    Picture out = Unset(rw, rh);
    if (smooth && filtered) PremultiplyRGBA32(p.view());
    // smooth selects the interpolation, with the same premultiply pair around it as in Scale.
    if (!RotatePictureInto(p.view(), out.view(), degrees, smooth)) return false;
    if (smooth && filtered) UnpremultiplyRGBA32(out.view());
    p = std::move(out);
    return true;
}

// The region of the layer a picture at (x, y) covers: the canvas, and the layer within it.
struct Visible {
    // x and y give the part's top-left corner on the canvas, cutLeft and cutTop give where it
    // starts inside the picture, and width and height give its size.
    int32_t x = 0, y = 0, cutLeft = 0, cutTop = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};
Visible VisiblePart(const CanvasState& canvas, const Layer& layer, int32_t x, int32_t y, int32_t w, int32_t h) {
    Visible v;
    // The right edge is the nearest of picture, canvas and layer, taken in 64 bits so that x + w
    // cannot overflow. Example: x = -3, w = 10, canvas 5 wide and layer 8 wide give right 5, left
    // 0, cutLeft 3 and width 5.
    const int64_t right = std::min<int64_t>({int64_t(x) + w, canvas.width, layer.width()});
    const int64_t bottom = std::min<int64_t>({int64_t(y) + h, canvas.height, layer.height()});
    const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    // With no overlap every field stays 0, so empty() is true.
    if (right <= left || bottom <= top) return v;
    v.x = int32_t(left), v.y = int32_t(top);
    v.cutLeft = int32_t(left - x), v.cutTop = int32_t(top - y);
    v.width = int32_t(right - left), v.height = int32_t(bottom - top);
    return v;
}

void CentrePosition(int32_t& x, int32_t& y, int32_t w, int32_t h) {
    // Integer halving: a width of 5 moves x left by 2.
    x = int32_t(int64_t(x) - w / 2);
    y = int32_t(int64_t(y) - h / 2);
}

}  // namespace

bool ToClipboard(const CanvasState& canvas, MaskState& mask, const Layer* layer) {
    if (!layer || canvas.width <= 0 || canvas.height <= 0) return false;
    std::vector<uint8_t> picture(std::size_t(canvas.width) * std::size_t(canvas.height) * 4);
    // The layer is read as a packed canvas-sized picture, with rows of canvas.width * 4 bytes.
    if (!GetRGBA32(canvas, *layer, picture.data(), canvas.width * 4)) return false;
    // The mask rectangle's corners are inclusive, hence width - 1 and height - 1.
    if (mask.gating()) ApplyMaskToAlphaRect(mask, picture.data(), canvas.width * 4, 0, 0, canvas.width - 1, canvas.height - 1);
    return Offer(picture.data(), canvas.width, canvas.height);
}

bool ToClipboardRect(const CanvasState& canvas, MaskState& mask, const Layer* layer, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2) {
    if (!layer || canvas.width <= 0 || canvas.height <= 0) return false;
    // Width |x1 - x2| and height |y1 - y2| from the upper-left corner, kept on the canvas.
    const int64_t left = std::max<int64_t>(std::min(x1, x2), 0), top = std::max<int64_t>(std::min(y1, y2), 0);
    const int64_t right = std::min<int64_t>(std::max<int64_t>(x1, x2), canvas.width);
    const int64_t bottom = std::min<int64_t>(std::max<int64_t>(y1, y2), canvas.height);
    if (right <= left || bottom <= top) return false;
    const int32_t w = int32_t(right - left), h = int32_t(bottom - top);
    // The whole layer is read first, and the rectangle is then cut from it row by row.
    std::vector<uint8_t> whole(std::size_t(canvas.width) * std::size_t(canvas.height) * 4);
    if (!GetRGBA32(canvas, *layer, whole.data(), canvas.width * 4)) return false;
    std::vector<uint8_t> cut(std::size_t(w) * std::size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&cut[std::size_t(y) * std::size_t(w) * 4],
                    &whole[(std::size_t(top + y) * std::size_t(canvas.width) + std::size_t(left)) * 4],
                    std::size_t(w) * 4);
    if (mask.gating())
        ApplyMaskToAlphaRect(mask, cut.data(), w * 4, int32_t(left), int32_t(top), int32_t(right - 1),
                             int32_t(bottom - 1));
    return Offer(cut.data(), w, h);
}

bool RGBA32ToClipboardRect(MaskState& mask, ConstBytePicture pixels, int32_t x, int32_t y) {
    if (pixels.empty() || pixels.channels != 4) return false;
    const int32_t width = pixels.width, height = pixels.height;
    // The host's pixels are weighted in a copy of our own: the host lent them to be read.
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<uint8_t> copy(rowBytes * std::size_t(height));
    // Copied row by row through pixels.row, so a host view with padded rows comes out packed.
    for (int32_t r = 0; r < height; ++r) std::memcpy(copy.data() + rowBytes * std::size_t(r), pixels.row(r), rowBytes);
    if (mask.gating())
        ApplyMaskToAlphaRect(mask, copy.data(), width * 4, x, y, int32_t(int64_t(x) + width - 1),
                             int32_t(int64_t(y) + height - 1));
    return Offer(copy.data(), width, height);
}

DeviceRead FromClipboard(TransferState& transfer) {
    DecodedImage decoded;
    // The callback decodes each data block it is given into `decoded` and returns whether that
    // worked to ReadClipboardPicture.
    const auto read = platform::ReadClipboardPicture([&](const std::string&, const std::vector<uint8_t>& data) {
        return DecodeImage(data.data(), data.size(), decoded);
    });
    // noDisplay and nothing pass through unchanged, and the transfer image is not touched on those
    // paths.
    if (read != platform::ClipboardRead::read) return FromPlatform(read);
    // Every pixel that comes in from outside is opaque.
    RGBA32* p = CreateNewRGBA(transfer, decoded.width, decoded.height);
    // The decoded bytes are copied as they are, and the loop below then overwrites every alpha
    // with 255.
    std::memcpy(p, decoded.rgba.data(), decoded.rgba.size());
    for (std::size_t i = 0, n = transfer.image.pixelCount(); i < n; ++i) p[i].a = 255;
    return DeviceRead::read;
}

DeviceRead ScreenCapture(TransferState& transfer) {
    bool roomFailed = false;
    // The platform calls back with the screen size and fills the buffer returned, which is the
    // newly created transfer image.
    const bool ok = platform::CaptureScreen([&](int32_t w, int32_t h) -> uint8_t* {
        // bad_alloc is caught inside the callback so that it does not pass through the platform
        // call; a null buffer is returned instead, and the failure is thrown again once the call
        // has come back.
        try {
            return reinterpret_cast<uint8_t*>(CreateNewRGBA(transfer, w, h));
        } catch (const std::bad_alloc&) {
            roomFailed = true;
            return nullptr;
        }
    });
    if (roomFailed) throw std::bad_alloc();
    if (ok) return DeviceRead::read;
    // No display, or a screen that could not be read: either way nothing came in.
    return DeviceRead::noDisplay;
}

bool PasteTransfer(TransferState& transfer, const MaskState& mask, Layer* layer, int32_t x, int32_t y, bool centred) {
    const Plane<RGBA32>& img = transfer.image;
    // Nothing is laid without a layer that holds pixels or with an empty transfer image, but the
    // transfer image is deleted in every case.
    const bool laid = layer && layer->hasPixels() && !img.empty();
    if (laid) {
        if (centred) CentrePosition(x, y, img.width(), img.height());
        LoadRGBA32Layer(mask, reinterpret_cast<const uint8_t*>(img.data()), img.width() * 4, *layer, x, y, img.width(),
                        img.height(), true);
    }
    DeleteNewRGBA(transfer);
    return laid;
}

bool PasteTransformed(TransferState& transfer, const PasteTarget& t, int32_t x, int32_t y, float scaleFactor,
                      int32_t angle, bool centred, bool smooth) {
    // An empty transfer image returns here and stays as it is; past this point it is taken and
    // deleted, even if the layer check below fails.
    if (transfer.image.empty()) return false;
    Picture p = TakeTransfer(transfer);
    Layer* layer = t.layer;
    const CanvasState& canvas = t.canvas;
    if (!layer || !layer->hasPixels() || canvas.width <= 0 || canvas.height <= 0) return false;
    // The comparison is exact: only a factor of exactly 1 skips scaling.
    if (scaleFactor != 1.0f) {
        int32_t nw = 0, nh = 0;
        // The scaled size is checked against the turn before scaling, so a paste that would be
        // refused after turning costs no scaling; filtered is false here, so there is no
        // premultiply pair.
        if (!ScaledSize(double(scaleFactor), p.width, p.height, nw, nh) || (angle != 0 && !TurnFits(angle, nw, nh)) ||
            !Scale(p, nw, nh, smooth, false))
            return false;
    }
    if (angle != 0 && !Rotate(p, angle, smooth, false)) return false;
    if (centred) CentrePosition(x, y, p.width, p.height);
    // Drawn on a transparent canvas-sized picture, then weighed and laid as a whole.
    std::vector<uint8_t> sheet(std::size_t(canvas.width) * std::size_t(canvas.height) * 4, 0);
    const Visible v = VisiblePart(canvas, *layer, x, y, p.width, p.height);
    for (int32_t row = 0; row < v.height; ++row)
        std::memcpy(&sheet[(std::size_t(v.y + row) * std::size_t(canvas.width) + std::size_t(v.x)) * 4],
                    p.row(v.cutTop + row) + std::size_t(v.cutLeft) * 4, std::size_t(v.width) * 4);
    // Mask and texture weigh the whole canvas-sized sheet, so they line up with canvas
    // coordinates.
    AdjustRGBA32ByMaskAndTexture(canvas, t.mask, BytePicture::packed(sheet.data(), canvas.width, canvas.height, 4));
    BlendImageIntoLayer(canvas, t.layers, sheet.data(), *layer, kBlendNormal, 0, 255, layer->keepAlpha);
    // True only when part of the picture fell on the canvas and the layer; the blend above runs
    // either way.
    return !v.empty();
}

bool PasteSized(TransferState& transfer, const PasteTarget& t, int32_t x, int32_t y, int32_t size, int32_t angle,
                bool centred, bool smooth) {
    if (transfer.image.empty()) return false;
    Picture p = TakeTransfer(transfer);
    Layer* layer = t.layer;
    if (!layer || !layer->hasPixels()) return false;
    // The factor makes the longer side equal to size: a 400 x 200 picture with size 100 gives f
    // 0.25 and 100 x 50.
    const double f = double(size) / double(p.height < p.width ? p.width : p.height);
    if (f != 1.0) {
        int32_t nw = 0, nh = 0;
        // 360 degrees counts as no turn, as it does at the Rotate call below.
        const bool turns = angle != 0 && angle != 360;
        if (!ScaledSize(f, p.width, p.height, nw, nh) || (turns && !TurnFits(angle, nw, nh)) ||
            !Scale(p, nw, nh, smooth, true))
            return false;
    }
    if (angle != 0 && angle != 360 && !Rotate(p, angle, smooth, true)) return false;
    if (centred) CentrePosition(x, y, p.width, p.height);
    const Visible v = VisiblePart(t.canvas, *layer, x, y, p.width, p.height);
    // Unlike PasteTransformed, a picture lying wholly off the canvas returns false before anything
    // is weighted or blended.
    if (v.empty()) return false;
    // The visible part, widened to 16 bits after the mask and texture weighed its alpha.
    Picture part = Unset(v.width, v.height);
    for (int32_t row = 0; row < v.height; ++row)
        std::memcpy(part.row(row), p.row(v.cutTop + row) + std::size_t(v.cutLeft) * 4, std::size_t(v.width) * 4);
    // Only the visible rectangle is weighted, and it is given its canvas position v.x, v.y so that
    // mask and texture line up.
    AdjustRGBA32RectByMaskAndTexture(t.canvas, t.mask, part.view(), v.x, v.y);
    std::vector<RGBA64> wide(std::size_t(v.width) * std::size_t(v.height));
    const RGBA32* s = reinterpret_cast<const RGBA32*>(part.data());
    // The weighted 8-bit pixels are widened one by one into the 64-bit source the blend takes.
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = Widen(s[i]);
    BlendRequest q{};
    q.source = wide.data();
    q.width = v.width;
    q.height = v.height;
    q.sourceStride = v.width * 4;
    // The destination is the layer's writable region at the visible rectangle, addressed with the
    // layer's own stride.
    q.destination = layer->writable(v.x, v.y, v.width, v.height).data();
    q.destX = v.x;
    q.destY = v.y;
    q.destStride = layer->stride();
    q.mode = kBlendNormal;
    q.opacity = 255;
    q.keepAlpha = layer->keepAlpha;
    // The layer state's alpha-layer opacity is passed along with the layer's keepAlpha.
    q.alphaLayerOpacity = t.layers.alphaLayerOpacity;
    BlendLayerPixels(q);
    return true;
}

}  // namespace calv
