/*
 * Keeps the image brush's picture and its derived copies in the brush state, and moves pixels
 * between them and the blend buffer. Loads, fills, colouring and CopyToImageBrush install a new
 * 16-bit picture through TakePicture, which marks the sized copy stale. SizeImageBrush scales the
 * picture into `sized` once per picture and size. RotateImageBrush narrows `sized` into turnSource
 * and turns a fresh copy of it into `turned`. The two CopyFrom functions blend `sized` or `turned`
 * into the top-left brush-size square of the blend buffer, so sizing must come before a turn, and
 * a turn before CopyFromImageBrushRotate.
 */
#include "brush/image_brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "brush/brush_state.h"
#include "imaging/image_file.h"
#include "imaging/resample.h"

namespace calv {
namespace {

// For example, 128 x 257 = 32896.
constexpr uint32_t kWide8 = 257;  // 8-bit colour to the full 16-bit range: 255 -> 65535

// The brush side a picture is made or sized at, 0 when the brush has none.
int32_t BrushSide(const BrushState& brush) {
    const int32_t size = brush.settings.size;
    // Sizes outside 1..kMaxTipSide give 0, and every caller then returns without changing
    // anything.
    return size > 0 && size <= kMaxTipSide ? size : 0;
}

// The brush-size square of the blend buffer, 0 when the buffer cannot hold it.
int32_t BlendSide(const BrushState& brush) {
    const int32_t size = BrushSide(brush);
    // With a brush of 80 and a 64 x 64 buffer this returns 0. A BrushSide of 0 also passes through
    // as 0.
    return !brush.blendBuffer.empty() && size <= brush.blendBuffer.width() && size <= brush.blendBuffer.height() ? size
                                                                                                                 : 0;
}

// A new picture; the derived ones follow it at their next use.
void TakePicture(BrushState& brush, Plane<RGBA64>&& picture) {
    ImageBrushState& ib = brush.imageBrush;
    // The frameShown value of -1 makes CopyFromImageBrushArray copy a frame on its next call even
    // if it is the frame last shown. The sizedFresh value of false makes SizeImageBrush resample.
    ib.picture = std::move(picture);
    ib.sizedFresh = false;
    ib.frameShown = -1;
}

// An RGBA32 picture (a view of four channels) as 16-bit channels.
Plane<RGBA64> Widened(ConstBytePicture rgba) {
    Plane<RGBA64> p;
    p.allocate(rgba.width, rgba.height);
    for (int32_t y = 0; y < rgba.height; ++y) {
        const RGBA32* src = reinterpret_cast<const RGBA32*>(rgba.row(y));
        RGBA64* dst = p.row(y);
        for (int32_t x = 0; x < rgba.width; ++x) dst[x] = Widen(src[x]);
    }
    return p;
}

// A decoded picture's top `height` rows as a view.
ConstBytePicture RowsOf(const DecodedImage& image, int32_t height) {
    // Asking for fewer rows than the image has gives only its top strip. LoadImageBrushArray uses
    // this with height = image height.
    return ConstBytePicture::packed(image.rgba.data(), image.width, height, 4);
}

bool ReadPicture(const char* path, DecodedImage& image) {
    std::vector<uint8_t> bytes;
    // A null path, an unreadable file or a failed decode all give false, and the callers then keep
    // the old picture.
    return path && ReadFileBytes(path, bytes) && DecodeImage(bytes.data(), bytes.size(), image);
}

// Lays `side` x `side` source pixels into the blend buffer: d = 0 copies them, otherwise the
// buffer keeps d / 256 of itself: v = (v x d + s x (255 - d)) >> 8. `source(t, c)` gives the
// pixel of row t, column c in 16-bit channels.
template <class Source>
void LayIntoBlendBuffer(BrushState& brush, int32_t side, int32_t percent, Source&& source) {
    // The percent is clamped first. 100 gives d = 255 (255.9 truncated), 50 gives 127, and 0 gives
    // 0.
    const uint32_t d = uint32_t(std::clamp(percent, 0, 100) * 2.559);
    for (int32_t t = 0; t < side; ++t) {
        RGBA64* row = brush.blendBuffer.row(t);
        for (int32_t c = 0; c < side; ++c) {
            const RGBA64 s = source(t, c);
            // Copying outright matters here: the formula with d = 0 would give s x 255 >> 8, so
            // 65535 would become 65279.
            if (d == 0) {
                row[c] = s;
                continue;
            }
            RGBA64& v = row[c];
            // For example, d = 127 with v = 0 and s = 65535 gives 65535 x 128 >> 8 = 32767, while
            // d = 255 keeps v entirely.
            auto mix = [d](uint32_t bv, uint32_t sv) { return uint16_t((bv * d + sv * (255 - d)) >> 8); };
            v = {mix(v.r, s.r), mix(v.g, s.g), mix(v.b, s.b), mix(v.a, s.a)};
        }
    }
}

}  // namespace

bool LoadImageBrush(BrushState& brush, int32_t maxSide, const char* path) {
    DecodedImage image;
    // A picture over maxSide in either direction is refused, and the old picture stays.
    if (!ReadPicture(path, image) || image.width > maxSide || image.height > maxSide) return false;
    TakePicture(brush, Widened(RowsOf(image, image.height)));
    return true;
}

void LoadImageBrushFromRGBA32(BrushState& brush, int32_t maxSide, ConstBytePicture pixels) {
    // A view without exactly four channels, or an empty one, is dropped silently.
    if (pixels.empty() || pixels.channels != 4 || pixels.width > maxSide || pixels.height > maxSide) return;
    TakePicture(brush, Widened(pixels));
}

void FillImageBrush(BrushState& brush, int32_t r, int32_t g, int32_t b) {
    const int32_t side = BrushSide(brush);
    if (side == 0) return;
    Plane<RGBA64> p;
    p.allocate(side, side);
    // Each channel is cut to a byte before widening: r = 300 becomes 44, which gives 44 x 257 =
    // 11308.
    p.fill({uint16_t(uint8_t(r) * kWide8), uint16_t(uint8_t(g) * kWide8), uint16_t(uint8_t(b) * kWide8), kFullAlpha16});
    TakePicture(brush, std::move(p));
}

void ColourImageBrush(BrushState& brush, int32_t r, int32_t g, int32_t b) {
    Plane<RGBA64>& picture = brush.imageBrush.picture;
    // With no picture, an opaque white brush-size square is made first. With no brush side,
    // nothing happens at all.
    if (picture.empty()) {
        const int32_t side = BrushSide(brush);
        if (side == 0) return;
        Plane<RGBA64> p;
        p.allocate(side, side);
        p.fill({65535, 65535, 65535, 65535});
        TakePicture(brush, std::move(p));
    }
    const uint16_t R = uint16_t(uint8_t(r) * kWide8), G = uint16_t(uint8_t(g) * kWide8), B = uint16_t(uint8_t(b) * kWide8);
    // `picture` still names brush.imageBrush.picture, so after TakePicture it reaches the new
    // square.
    RGBA64* px = picture.data();
    // Only r, g and b are written; alpha stays per pixel.
    for (std::size_t i = 0, n = picture.pixelCount(); i < n; ++i) px[i].r = R, px[i].g = G, px[i].b = B;
    // The picture keeps its identity, so only the derived state is marked stale here.
    brush.imageBrush.sizedFresh = false;
    brush.imageBrush.frameShown = -1;
}

void CopyToImageBrush(BrushState& brush) {
    const int32_t side = BlendSide(brush);
    if (side == 0) return;
    Plane<RGBA64> p;
    p.allocate(side, side);
    // Copies the blend buffer's top-left side x side square row by row.
    for (int32_t t = 0; t < side; ++t) std::copy_n(brush.blendBuffer.row(t), side, p.row(t));
    TakePicture(brush, std::move(p));
}

bool LoadImageBrushArray(BrushState& brush, int32_t maxSide, const char* path) {
    DecodedImage image;
    // The width is not held to maxSide. A 320 x 64 strip gives 5 frames; so does 330 x 64, leaving
    // its last 10 columns unused.
    if (!ReadPicture(path, image) || image.height > maxSide || image.width < image.height) return false;
    const int32_t side = image.height;
    Plane<RGBA64> strip = Widened(RowsOf(image, side));
    Plane<RGBA64> frame;
    frame.allocate(side, side);
    for (int32_t t = 0; t < side; ++t) std::copy_n(strip.row(t), side, frame.row(t));
    ImageBrushState& ib = brush.imageBrush;
    ib.strip = std::move(strip);
    ib.frameCount = image.width / side;
    TakePicture(brush, std::move(frame));
    // Set after TakePicture, which resets it to -1, because the picture now holds frame 0.
    ib.frameShown = 0;
    return true;
}

void CopyFromImageBrushArray(BrushState& brush, float position) {
    ImageBrushState& ib = brush.imageBrush;
    if (ib.picture.empty() || ib.strip.empty() || ib.frameCount < 1) return;
    // With 5 frames, position 0.5 gives 2.5 and so frame 2. Position 1 gives 5, which is clamped
    // to frame 4.
    const double at = double(ib.frameCount) * double(position);
    // NaN and positions before the strip take the first frame, those past it the last.
    const int32_t k = at >= 0 ? int32_t(std::min(at, double(ib.frameCount - 1))) : 0;
    if (k == ib.frameShown) return;  // the picture holds that frame already
    const int32_t side = ib.strip.height();
    // The picture is reallocated when it was left at another size, for example by a fill.
    if (ib.picture.width() != side || ib.picture.height() != side) {
        Plane<RGBA64> p;
        p.allocate(side, side);
        ib.picture = std::move(p);
    }
    // Frame k begins at column k x side of every strip row.
    for (int32_t t = 0; t < side; ++t) std::copy_n(ib.strip.row(t) + std::size_t(k) * side, side, ib.picture.row(t));
    ib.sizedFresh = false;
    ib.frameShown = k;
}

bool SaveImageBrush(const BrushState& brush, const char* path) {
    const Plane<RGBA64>& picture = brush.imageBrush.picture;
    if (picture.empty() || !path) return false;
    std::vector<RGBA32> rgba(picture.pixelCount());
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = NarrowPixel(picture.data()[i]);
    return WriteImage(path, ImageFormat::PNG,
                      ConstBytePicture::packed(reinterpret_cast<const uint8_t*>(rgba.data()), picture.width(),
                                               picture.height(), 4),
                      72, 0);
}

void SizeImageBrush(BrushState& brush) {
    ImageBrushState& ib = brush.imageBrush;
    const int32_t side = BrushSide(brush);
    if (ib.picture.empty() || side == 0) return;
    // Only the width is compared because `sized` is always allocated square.
    if (ib.sized.width() != side) {
        Plane<RGBA64> p;
        p.allocate(side, side);
        ib.sized = std::move(p);
        ib.sizedFresh = false;
    }
    // Cleared on every call, so the next RotateImageBrush narrows `sized` again before turning.
    ib.turnReady = false;
    if (ib.sizedFresh) return;
    const Plane<RGBA64>& pic = ib.picture;
    if (pic.width() == side && pic.height() == side) {
        std::copy_n(pic.data(), pic.pixelCount(), ib.sized.data());
        ib.sizedFresh = true;
    } else {
        // A failed resample leaves sizedFresh false, so CopyFromImageBrush lays nothing.
        ib.sizedFresh = ResamplePicture(ChannelsOf(pic), ChannelsOf(ib.sized));
    }
}

void CopyFromImageBrush(BrushState& brush, int32_t percent) {
    SizeImageBrush(brush);
    const ImageBrushState& ib = brush.imageBrush;
    const int32_t side = BlendSide(brush);
    // Laying happens only when sizing succeeded and the buffer holds the whole brush square.
    if (!ib.sizedFresh || side == 0 || ib.sized.width() != side) return;
    LayIntoBlendBuffer(brush, side, percent, [&](int32_t t, int32_t c) { return ib.sized.row(t)[c]; });
}

void RotateImageBrush(BrushState& brush, int32_t degrees) {
    ImageBrushState& ib = brush.imageBrush;
    if (ib.sized.empty() || !ib.sizedFresh) return;
    const int32_t w = ib.sized.width(), h = ib.sized.height();
    // turnSource is rebuilt when it is stale or when either buffer no longer matches the sized
    // width.
    if (!ib.turnReady || ib.turnSource.width() != w || ib.turned.width() != w) {
        ib.turnReady = false;
        if (ib.turnSource.width() != w) ib.turnSource.allocate(w, h);
        if (ib.turned.width() != w) ib.turned.allocate(w, h);
        const RGBA64* src = ib.sized.data();
        RGBA32* dst = ib.turnSource.data();
        for (std::size_t i = 0, n = ib.sized.pixelCount(); i < n; ++i) dst[i] = NarrowPixel(src[i]);
        ib.turnReady = true;
    }
    // Every turn starts from a fresh copy of turnSource. Degrees are taken mod 360: 450 turns 90,
    // 360 leaves the plain copy, and -90 stays -90.
    std::copy_n(ib.turnSource.data(), ib.turnSource.pixelCount(), ib.turned.data());
    // Alpha turns with the colour: each channel is resampled on its own, so the turn of the
    // alpha channel is the same as turning it as a separate picture.
    if (degrees % 360 != 0)
        RotatePicture(ChannelsOf(ib.turned), double(degrees % 360));
}

void CopyFromImageBrushRotate(BrushState& brush, int32_t percent) {
    const ImageBrushState& ib = brush.imageBrush;
    const int32_t side = BlendSide(brush);
    // Because SizeImageBrush clears turnReady, this lays nothing after a sizing until
    // RotateImageBrush runs again.
    if (!ib.turnReady || ib.turned.empty() || side == 0 || ib.turned.width() != side) return;
    LayIntoBlendBuffer(brush, side, percent, [&](int32_t t, int32_t c) { return Widen(ib.turned.row(t)[c]); });
}

}  // namespace calv
