#include "effects/shapes/shape_effects.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/picture_view.h"
#include "effects/work_images.h"
#include "layers/blend_modes.h"
#include "layers/merge.h"
#include "mask/adjust.h"
#include "mask/alpha_ops.h"

namespace calv {
namespace {

uint8_t* AsBytes(RGBA32* p) { return reinterpret_cast<uint8_t*>(p); }

// The destination work image for one drawing: allocated at the canvas size on entry
// (replacing any the host had), released on every way out.
class DrawingImage {
public:
    explicit DrawingImage(const EffectTarget& t) : t_(t) {
        try {
            AllocDstBuffer32(t.effects, t.canvas);
        } catch (const std::bad_alloc&) {
            t.effects.dest32.release();
        }
    }
    ~DrawingImage() { t_.effects.dest32.release(); }
    DrawingImage(const DrawingImage&) = delete;
    DrawingImage& operator=(const DrawingImage&) = delete;

    bool ready() const { return !t_.effects.dest32.empty() && t_.canvas.width > 0 && t_.canvas.height > 0; }
    uint8_t* pixels() { return AsBytes(t_.effects.dest32.data()); }
    BytePicture view() { return BytePicture::packed(pixels(), width(), height(), 4); }
    int32_t width() const { return t_.canvas.width; }
    int32_t height() const { return t_.canvas.height; }

private:
    const EffectTarget& t_;
};

// The picture weighted by the mask and texture, or not, then laid over the whole current
// layer in "Normal" at opacity 0..255.
void Composite(const EffectTarget& t, uint8_t* picture, int32_t opacity, bool weight) {
    Layer* layer = t.layers.currentWithPixels();
    if (!layer) return;
    if (weight)
        AdjustRGBA32ByMaskAndTexture(t.canvas, t.mask,
                                     BytePicture::packed(picture, t.canvas.width, t.canvas.height, 4));
    BlendImageIntoLayer(t.canvas, t.layers, picture, *layer, BlendModeId("Normal"), 0, opacity, layer->keepAlpha);
}

// Percent to 0..255 as the shapes take it.
int32_t ShapeOpacity(int32_t percent) { return int32_t(std::clamp(percent, 0, 100) * 2.559); }

// The drawing image cleared to the colour with alpha 0, so that the edges of a shape
// keep its colour and only their alpha falls off.
void ClearToColour(DrawingImage& d, RGB24 colour) {
    std::fill_n(reinterpret_cast<RGBA32*>(d.pixels()), std::size_t(d.width()) * std::size_t(d.height()),
                RGBA32{colour.r, colour.g, colour.b, 0});
}

}  // namespace

ShapeBox NormalisedBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ShapeBox box{};
    if (x1 < x2)
        box.left = x1, box.right = int64_t(x2) - 1;
    else
        box.left = int64_t(x2) + 1, box.right = x1;
    box.top = std::min(y1, y2), box.bottom = std::max(y1, y2);
    return box;
}

int32_t GradientStops(const RGB24 colours[4], int32_t count, GradientStop stops[4]) {
    auto stop = [](RGB24 c, uint8_t transparency, double position) {
        return GradientStop{{c.r, c.g, c.b, transparency}, position};
    };
    if (count <= 0) {
        stops[0] = stop(colours[0], 255, 0), stops[1] = stop(colours[0], 0, 100);
        return 2;
    }
    if (count == 1) {
        stops[0] = stop(colours[0], 0, 0), stops[1] = stop(colours[0], 255, 100);
        return 2;
    }
    // Only four colours exist: a larger count draws the four.
    count = std::min(count, 4);
    const int32_t step = 100 / (count - 1);
    for (int32_t k = 0; k < count; ++k) stops[k] = stop(colours[k], 0, double(k * step));
    return count;
}

void DrawRectangle(const EffectTarget& target, RGB24 colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   int32_t opacity) {
    const ShapeBox box = NormalisedBox(x1, y1, x2, y2);
    DrawingImage d(target);
    if (!d.ready()) return;
    ClearToColour(d, colour);
    FillRectRgbA32(d.view(), box.left, box.top, box.right, box.bottom, {colour.r, colour.g, colour.b, 255});
    Composite(target, d.pixels(), ShapeOpacity(opacity), true);
}

void DrawEllipse(const EffectTarget& target, RGB24 colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                 int32_t opacity) {
    const ShapeBox box = NormalisedBox(x1, y1, x2, y2);
    const int64_t a = std::max<int64_t>(2, (box.right - box.left) / 2),
                  b = std::max<int64_t>(2, (box.bottom - box.top) / 2);
    DrawingImage d(target);
    if (!d.ready()) return;
    ClearToColour(d, colour);
    FillEllipseRgbA32(d.view(), box.left + a, box.top + b, a, b, {colour.r, colour.g, colour.b, 255});
    Composite(target, d.pixels(), ShapeOpacity(opacity), true);
}

void DrawGradient(const EffectTarget& target, const RGB24 colours[4], int32_t count, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, bool linear) {
    GradientStop stops[4];
    const int32_t stopCount = GradientStops(colours, count, stops);
    DrawingImage d(target);
    if (!d.ready()) return;
    if (linear) {
        LinearGradientRgbA32(d.view(), x1, y1, x2, y2, stops, stopCount);
    } else {
        // The radius as a whole number of pixels.
        const double dx = double(x2) - x1, dy = double(y2) - y1;
        RadialGradientRgbA32(d.view(), x1, y1, std::trunc(std::sqrt(dx * dx + dy * dy)), stops, stopCount);
    }
    // The stops carry transparency: turned into alpha.
    InvertAlphaRGBA32(target.canvas, d.pixels());
    Composite(target, d.pixels(), 255, true);
}

void Pan(const EffectTarget& target, int32_t dx, int32_t dy, int32_t edgeMode, RGBA32 fill, bool useMask) {
    EffectsState& e = target.effects;
    const int32_t w = target.canvas.width, h = target.canvas.height;
    const auto fits = [&](const Plane<RGBA32>& p) { return !p.empty() && p.width() == w && p.height() == h; };
    if (!fits(e.source32) || !fits(e.dest32)) return;
    // Edge modes: 0 leaves uncovered pixels transparent, 1 wraps around, any other value
    // fills uncovered pixels with the fill colour.
    const bool wrap = edgeMode == 1;
    const RGBA32 uncovered = edgeMode == 0 ? RGBA32{0, 0, 0, 0} : fill;
    PanRgbA32(ConstBytePicture::packed(AsBytes(e.source32.data()), w, h, 4),
              BytePicture::packed(AsBytes(e.dest32.data()), w, h, 4), dx, dy, wrap, uncovered);
    Composite(target, AsBytes(e.dest32.data()), 255, useMask);
}

}  // namespace calv
