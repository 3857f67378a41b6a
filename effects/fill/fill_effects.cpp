#include "effects/fill/fill_effects.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/picture_view.h"
#include "effects/fill/flood_fill.h"
#include "effects/frames.h"
#include "effects/work_images.h"
#include "layers/canvas_io.h"
#include "layers/masked_load.h"
#include "mask/alpha_ops.h"
#include "mask/mask_ops.h"
#include "mask/range_masks.h"

namespace calv {
namespace {

constexpr uint32_t Pack(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
constexpr uint8_t RedOf(uint32_t c) { return uint8_t(c); }
constexpr uint8_t GreenOf(uint32_t c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(uint32_t c) { return uint8_t(c >> 16); }

// The key is absent from the picture unless the search found every colour held (256).
FillColour KeyFill(uint32_t key) { return key == 256 ? FillColour::MayBeHeld : FillColour::Absent; }

bool OnCanvas(const CanvasState& canvas, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
}

// The source work image for one click: refilled from the current layer, freed when the
// click is done, also when a step fails or throws.
class ClickSource {
public:
    explicit ClickSource(const EffectTarget& t) : t_(t) {
        AllocSrcBuffer32(t.effects, t.canvas, t.layers.currentWithPixels());
    }
    ~ClickSource() { t_.effects.source32.release(); }
    ClickSource(const ClickSource&) = delete;
    ClickSource& operator=(const ClickSource&) = delete;

    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(t_.effects.source32.data()); }
    const RGBA32* pixels() const { return t_.effects.source32.data(); }
    std::size_t count() const { return t_.effects.source32.pixelCount(); }

private:
    const EffectTarget& t_;
};

// What a click reads of the current layer: its colour (packed red | green << 8 | blue << 16)
// and its 8-bit alpha at the seed.
uint32_t ClickedColour(const EffectTarget& t, int32_t x, int32_t y) {
    const uint32_t argb = PickColour(t.canvas, SurfacePlane(t.layers), x, y);
    return Pack((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}
int32_t ClickedAlpha(const EffectTarget& t, int32_t x, int32_t y) {
    return PickChannel(t.canvas, t.layers, x, y, 3) >> 8;
}

bool AboveBackground(const EffectTarget& t) { return t.layers.currentLayer > 1 && t.layers.currentWithPixels(); }

// The flood flags of the region of similar alpha around the seed, from the current layer's
// alpha as a grey picture.
Plane<uint8_t> AlphaRegion(const EffectTarget& t, int32_t x, int32_t y, int64_t distance) {
    const int32_t w = t.canvas.width, h = t.canvas.height;
    Plane<RGB24> grey;
    grey.allocate(w, h);
    grey.fill({0, 0, 0});
    GetRGB24FromAlpha(t.canvas, *t.layers.currentWithPixels(), reinterpret_cast<uint8_t*>(grey.data()), w * 3);
    Plane<uint8_t> flags;
    flags.allocate(w, h);
    flags.fill(0);
    std::vector<FillSpan> spans;
    FloodFlags(ConstBytePicture::packed(reinterpret_cast<const uint8_t*>(grey.data()), w, h, 3), x, y, distance,
               flags.data(), spans);
    return flags;
}

// The connected fill and the connected wand read the current layer in place when it covers
// the canvas: the flood marks a bit plane where the copy would take the key colour, so the
// 8-bit copy of the layer, the key search and the pass that finds the key again are spared,
// and only the region's bounding box is written. The key technique differs from a plain
// region only when no key is free (every colour held), and those layers go through the copy.
bool MayHoldEveryColour(const Plane<RGBA64>& layer) {
    const std::size_t count = layer.pixelCount();
    constexpr std::size_t kColours = std::size_t(1) << 24;
    if (count < kColours) return false;
    const RGBA64* p = layer.data();
    auto rgb = [](const RGBA64& v) {
        return uint32_t(Narrow16(v.r)) | uint32_t(Narrow16(v.g)) << 8 | uint32_t(Narrow16(v.b)) << 16;
    };
    if (count == kColours) {  // every colour only if no two pixels are alike: neighbours alike settle it
        for (std::size_t i = 1; i < count; ++i)
            if (rgb(p[i]) == rgb(p[i - 1])) return false;
        return true;
    }
    bool reds[256] = {};
    for (std::size_t i = 0; i < count; ++i)
        if (Narrow16(p[i].g) == 0 && Narrow16(p[i].b) == 0) reds[Narrow16(p[i].r)] = true;
    return std::all_of(std::begin(reds), std::end(reds), [](bool held) { return held; });
}

Layer* LayerInPlace(const EffectTarget& t) {
    Layer* layer = t.layers.currentWithPixels();
    if (!layer || layer->width() != t.canvas.width || layer->height() != t.canvas.height) return nullptr;
    return MayHoldEveryColour(layer->pixels()) ? nullptr : layer;
}

// The connected region around the seed in the layer, as bits (FloodBits64) and their box.
struct LayerRegion {
    Plane<uint64_t> bits;
    FillBox box;
};
LayerRegion FloodLayer(const Layer& layer, int32_t x, int32_t y, int64_t distance) {
    const int32_t w = layer.width(), h = layer.height();
    LayerRegion region;
    region.bits.allocate(FloodBitWords(w), h);
    region.bits.fill(0);
    std::vector<FillSpan> spans;
    FloodBits64(PixelView<const RGBA64>(layer.pixels().data(), w, h), x, y, distance, region.bits.data(), spans);
    region.box = MarkedBox(region.bits.data(), w, h);
    return region;
}

// The first x in [x, end) whose bit is `set`, or end.
int32_t NextBit(const uint64_t* marks, int32_t x, int32_t end, bool set) {
    while (x < end) {
        const uint64_t word = set ? marks[x >> 6] : ~marks[x >> 6];
        const uint64_t ahead = word >> (x & 63);
        if (ahead) return std::min(end, x + std::countr_zero(ahead));
        x = (x | 63) + 1;
    }
    return end;
}

// Paints the region in the layer through the mask: each run of the region's pixels is
// loaded, opaque in the colour, as a host load through the mask would. Pixels outside the
// region keep their 16-bit values.
void PaintRegion(const EffectTarget& t, Layer& layer, const LayerRegion& region, RGBA32 colour) {
    const FillBox& box = region.box;
    if (box.empty()) return;
    const std::vector<RGBA32> paint(static_cast<std::size_t>(box.right - box.left + 1), colour);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(paint.data());
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        const uint64_t* marks = region.bits.row(y);
        for (int32_t x = NextBit(marks, box.left, box.right + 1, true); x <= box.right;) {
            const int32_t end = NextBit(marks, x, box.right + 1, false);
            LoadRGBA32Layer(t.mask, bytes, (end - x) * 4, layer, x, y, end - x, 1, true);
            x = NextBit(marks, end, box.right + 1, true);
        }
    }
}

// Sets the mask to the level's value over the region.
void SelectRegion(MaskState& mask, const LayerRegion& region, int32_t level) {
    const uint16_t value = LevelMaskValue(level);
    const FillBox& box = region.box;
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        G16* m = mask.plane.row(y);
        const uint64_t* marks = region.bits.row(y);
        for (int32_t x = box.left; x <= box.right; ++x)
            if (FloodBit(marks, x)) m[x] = value;
    }
}

// The shape's grey: the level as a byte, held to 0..255.
void MaskShape(const CanvasState& canvas, MaskState& mask, int32_t level,
               void (*draw)(uint8_t*, int32_t, int32_t, const uint8_t*, const int64_t*), const int64_t* box) {
    const int32_t w = canvas.width, h = canvas.height;
    if (w <= 0 || h <= 0 || mask.plane.width() != w || mask.plane.height() != h) return;
    Plane<RGB24> image;
    image.allocate(w, h);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image.data());
    SaveMask(mask, bytes, w * 3);
    const uint8_t g = uint8_t(std::clamp(FillLevel(level), 0, 255));
    const uint8_t grey[3] = {g, g, g};
    draw(bytes, w, h, grey, box);
    LoadMask(mask, ConstBytePicture::packed(bytes, w, h, 3));
}

}  // namespace

int64_t FillDistance(int32_t tolerance) { return int64_t(tolerance * 0.00002 * 195075); }
int32_t FillLevel(int32_t level) { return Truncated(level * 2.559); }

void FloodFill(const EffectTarget& t, uint8_t red, uint8_t green, uint8_t blue, int32_t x, int32_t y, int32_t tolerance,
               const char* mode) {
    if (!OnCanvas(t.canvas, x, y)) return;
    if (mode && (std::strcmp(mode, "Paint Connected") == 0 ||
                 (std::strcmp(mode, "Erase Connected") == 0 && t.layers.currentLayer == 1))) {
        if (Layer* layer = LayerInPlace(t)) {
            t.effects.source32.release();
            PaintRegion(t, *layer, FloodLayer(*layer, x, y, FillDistance(tolerance)), RGBA32{red, green, blue, 255});
            return;
        }
    }
    ClickSource source(t);
    if (!mode) return;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    uint8_t* s = source.bytes();
    const int64_t distance = FillDistance(tolerance);
    const uint32_t clicked = ClickedColour(t, x, y), paint = Pack(red, green, blue);
    const bool onBackground = t.layers.currentLayer == 1;
    auto writeBack = [&] { MaskedWriteBack(t, source.pixels()); };
    auto keyColour = [&] { return FirstAbsentColour(s, source.count()); };
    auto floodWithKey = [&](uint32_t key) {
        return FloodFillRGBA32(BytePicture::packed(s, w, h, 4), x, y, key, distance, KeyFill(key));
    };
    auto paintNonConnected = [&] {
        if (ReplaceColourRGBA32(BytePicture::packed(s, w, h, 4), clicked, paint, distance, Replace::WithinTolerance))
            writeBack();
    };
    auto paintConnected = [&] {
        const uint32_t key = keyColour();
        floodWithKey(key);
        if (ReplaceColourRGBA32(BytePicture::packed(s, w, h, 4), key, paint | 0xFF000000u, 0, Replace::ExactWithAlpha))
            writeBack();
    };

    if (std::strcmp(mode, "Paint Non-connected") == 0) {
        paintNonConnected();
    } else if (std::strcmp(mode, "Erase Non-connected") == 0) {
        if (onBackground) return paintNonConnected();
        const uint32_t key = keyColour();
        if (!ReplaceColourRGBA32(BytePicture::packed(s, w, h, 4), clicked, key, distance, Replace::WithinTolerance))
            return;
        SetAlphaFromRGBAColour(t.canvas, s, RedOf(key), GreenOf(key), BlueOf(key));
        writeBack();
    } else if (std::strcmp(mode, "Paint Connected") == 0) {
        paintConnected();
    } else if (std::strcmp(mode, "Erase Connected") == 0) {
        if (onBackground) return paintConnected();
        const uint32_t key = keyColour();
        floodWithKey(key);
        SetAlphaFromRGBAColour(t.canvas, s, RedOf(key), GreenOf(key), BlueOf(key));
        writeBack();
    } else if (std::strcmp(mode, "Paint Alpha Connected") == 0) {
        if (!AboveBackground(t)) return;
        const Plane<uint8_t> flags = AlphaRegion(t, x, y, distance);
        ColourFlaggedRGBA32(s, flags.data(), source.count(), red, green, blue, 255);
        writeBack();
    } else if (std::strcmp(mode, "Paint Alpha Non-Connected") == 0) {
        ReplaceFromAlphaRange(t.canvas, s, ClickedAlpha(t, x, y), tolerance / 500, red, green, blue, 255);
        writeBack();
    }
}

void MaskWand(const EffectTarget& t, int32_t x, int32_t y, int32_t tolerance, int32_t level, const char* mode) {
    if (!OnCanvas(t.canvas, x, y)) return;
    if (mode && std::strcmp(mode, "Connected") == 0) {
        Layer* layer = LayerInPlace(t);
        if (layer && t.mask.plane.width() == t.canvas.width && t.mask.plane.height() == t.canvas.height) {
            t.effects.source32.release();
            SelectRegion(t.mask, FloodLayer(*layer, x, y, FillDistance(tolerance)), FillLevel(level));
            return;
        }
    }
    ClickSource source(t);
    if (!mode) return;
    const int32_t w = t.canvas.width, h = t.canvas.height;
    uint8_t* s = source.bytes();
    MaskState& mask = t.mask;
    const int64_t distance = FillDistance(tolerance);
    const int32_t range = tolerance / 500, L = FillLevel(level);
    const uint32_t v = ClickedColour(t, x, y);
    const uint8_t r = RedOf(v), g = GreenOf(v), b = BlueOf(v);
    auto selectKey = [&](uint32_t key) { CreateMaskFromRGBAColour(mask, s, RedOf(key), GreenOf(key), BlueOf(key), L); };

    if (std::strcmp(mode, "Non-connected") == 0) {
        const uint32_t key = FirstAbsentColour(s, source.count());
        if (ReplaceColourRGBA32(BytePicture::packed(s, w, h, 4), v, key, distance, Replace::WithinTolerance))
            selectKey(key);
    } else if (std::strcmp(mode, "Color Range") == 0) {
        CreateMaskFromColourRange(mask, s, r, g, b, range, L);
    } else if (std::strcmp(mode, "Luminance Range") == 0) {
        CreateMaskFromLuminanceRange(mask, s, r, g, b, range, L);
    } else if (std::strcmp(mode, "Hue Range") == 0) {
        CreateMaskFromHueRange(mask, s, r, g, b, range, L);
    } else if (std::strcmp(mode, "HSL Range") == 0) {
        const double e = tolerance * 0.00002;
        CreateMaskFromHSLRange(mask, s, r, g, b, e, e, e, L);
    } else if (std::strcmp(mode, "Connected") == 0) {
        const uint32_t key = FirstAbsentColour(s, source.count());
        if (FloodFillRGBA32(BytePicture::packed(s, w, h, 4), x, y, key, distance, KeyFill(key))) selectKey(key);
    } else if (std::strcmp(mode, "Alpha Connected") == 0) {
        if (!AboveBackground(t)) return;
        const Plane<uint8_t> flags = AlphaRegion(t, x, y, distance);
        CreateMaskFromFloodMask(mask, flags.data(), L);
    } else if (std::strcmp(mode, "Alpha Non-connected") == 0) {
        CreateMaskFromAlphaRange(mask, s, ClickedAlpha(t, x, y), range, L);
    }
}

void MaskRectangle(const CanvasState& canvas, MaskState& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t level) {
    const int64_t box[4] = {x1, y1, x2, y2};
    MaskShape(
        canvas, mask, level,
        [](uint8_t* image, int32_t w, int32_t h, const uint8_t* grey, const int64_t* c) {
            FillRectRGB24(BytePicture::packed(image, w, h, 3), c[0], c[1], c[2], c[3], grey);
        },
        box);
}

void MaskEllipse(const CanvasState& canvas, MaskState& mask, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t level) {
    // Half-axes of at least 2, the centre that far from the box's top left corner.
    const int64_t left = std::min(x1, x2), top = std::min(y1, y2);
    const int64_t a = std::max<int64_t>(2, (int64_t(std::max(x1, x2)) - left) / 2);
    const int64_t b = std::max<int64_t>(2, (int64_t(std::max(y1, y2)) - top) / 2);
    const int64_t ellipse[4] = {left + a, top + b, a, b};
    MaskShape(
        canvas, mask, level,
        [](uint8_t* image, int32_t w, int32_t h, const uint8_t* grey, const int64_t* e) {
            FillEllipseRGB24(BytePicture::packed(image, w, h, 3), e[0], e[1], e[2], e[3], grey);
        },
        ellipse);
}

}  // namespace calv
