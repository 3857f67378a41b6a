// Exports: Effect work images: canvas-sized 8-bit pictures the effects work on.
#include <algorithm>
#include <cstring>

#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "core/picture_view.h"
#include "effects/blur/blur_kernels.h"
#include "effects/dispatcher.h"
#include "effects/displace/displace_effects.h"
#include "effects/fill/flood_fill.h"
#include "effects/media/media_effects.h"
#include "effects/shapes/shape_effects.h"
#include "effects/text/text_effects.h"
#include "effects/work_images.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "imaging/tone_ops.h"

using namespace calv;

namespace {

// Runs an allocation; on failure the image is left empty and `failure` reported.
template <class F>
void Allocating(const char* failure, F&& body) {
    // The body receives the engine as its argument, so callers' lambdas need no capture.
    Engine& e = GlobalEngine();
    Guarded(e, failure, [&] { body(e); });
}

const Layer* Current(Engine& e) { return e.layers.currentWithPixels(); }

// The host's picture is the work image's size.
bool FitsWorkImage(const Plane<RGBA32>& image, const uint8_t* pixels) {
    // Judged by PackedBuffer(...).valid() at the work image's own width and height, 4 bytes per
    // pixel.
    return PackedBuffer(pixels, image.width(), image.height(), 4).valid();
}

// Out-of-range values saturate: 300 gives 255 and -1 gives 0.
uint8_t ClampChannel(int32_t v) { return uint8_t(Bounded(v, 0, 255)); }

RGB24 Rgb(int32_t r, int32_t g, int32_t b) { return {ClampChannel(r), ClampChannel(g), ClampChannel(b)}; }

}  // namespace

extern "C" {

// The imaging services need no start or stop of their own here.
int32_t CVX_IPLInit(int32_t) { return 1; }

// Exit always reports 1, as Init does; Init's argument is ignored.
int32_t CVX_IPLExit(void) { return 1; }

void CVX_IPLAllocSrcBuffer32(void) {
    // The source image is built from the canvas and the current layer with pixels.
    Allocating("IPLAllocSrcBuffer32 Excpt", [](Engine& e) { AllocSrcBuffer32(e.effects, e.canvas, Current(e)); });
}

void CVX_IPLFreeSrcBuffer32(void) { GlobalEffectsState().source32.release(); }

void CVX_IPLSetSrcBuffer32(const uint8_t* pixels) {
    // A buffer that does not fit is ignored, with no error text.
    if (FitsWorkImage(GlobalEffectsState().source32, pixels)) SetBuffer32(GlobalEffectsState().source32, pixels);
}

int32_t CVX_IPLUpdateSrcBuffer32(void) {
    Engine& e = GlobalEngine();
    // The update's own result goes back to the host unchanged.
    return UpdateSrcBuffer32(e.effects, e.canvas, Current(e));
}

void CVX_IPLAllocDstBuffer32(void) {
    Allocating("IPLAllocDstBuffer32 Excpt", [](Engine& e) { AllocDstBuffer32(e.effects, e.canvas); });
}

void CVX_IPLSetDstBuffer32(const uint8_t* pixels) {
    if (FitsWorkImage(GlobalEffectsState().dest32, pixels)) SetBuffer32(GlobalEffectsState().dest32, pixels);
}

void CVX_IPLFreeDstBuffer32(void) { GlobalEffectsState().dest32.release(); }

void CVX_IPLAllocSrcBuffer24(void) {
    Allocating("IPLAllocSrcBuffer24 Excpt", [](Engine& e) { AllocSrcBuffer24(e.effects, e.canvas, Current(e)); });
}

void CVX_IPLFreeSrcBuffer24(void) { GlobalEffectsState().source24.release(); }

void CVX_IPLAllocDstBuffer24(void) {
    Allocating("IPLAllocDstBuffer24 Excpt", [](Engine& e) { AllocDstBuffer24(e.effects, e.canvas); });
}

void CVX_IPLFreeDstBuffer24(void) { GlobalEffectsState().dest24.release(); }

int32_t CVX_IPLImageProcess(int32_t, const char* effectName, int32_t randomValue, int32_t slider1, int32_t slider2,
                            int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6, int32_t option1,
                            int32_t option2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                            int32_t flag6, int32_t red, int32_t green, int32_t blue, const char* path) {
    Engine& e = GlobalEngine();
    // The name must match exactly; a null name skips this branch and goes to ImageProcess.
    if (effectName && std::strcmp(effectName, "Lua Filter") == 0) {
        // Both 32-bit work images must already be allocated, or 0 comes back with no error text.
        if (GlobalEffectsState().source32.empty() || GlobalEffectsState().dest32.empty()) return 0;
        // The source is refreshed from the current layer before the filter runs; its result is not
        // checked here.
        UpdateSrcBuffer32(e.effects, e.canvas, Current(e));
        const LuaFilterArgs args{path,
                                 {slider1, slider2, slider3, slider4, slider5, slider6},
                                 {option1, option2},
                                 {flag1, flag2, flag3, flag4, flag5, flag6}};
        // Returns 1 even when the filter fails; the failure only leaves "LuaFilterRun Excpt".
        Guarded(e, "LuaFilterRun Excpt", [&] { RunLuaFilterStep(e, args); });
        return 1;
    }
    // Sliders are tenths of a per cent and the colour 8-bit: held to their ranges, so that
    // no effect's arithmetic overflows or runs away on them.
    auto slider = [](int32_t v) { return Bounded(v, 0, 1000); };
    // Colour channels saturate at 0..255.
    auto channel = [](int32_t v) { return Bounded(v, 0, 255); };
    // Sliders saturate at 0..1000 (1500 gives 1000). randomValue, the options, the flags and path
    // go through unchanged.
    const EffectParams p{
        randomValue,
        {slider(slider1), slider(slider2), slider(slider3), slider(slider4), slider(slider5), slider(slider6)},
        option1,
        option2,
        {flag1, flag2, flag3, flag4, flag5, flag6},
        channel(red),
        channel(green),
        channel(blue),
        path};
    // A false result from ImageProcess gives 0.
    return Guarded(e, "IPLImageProc Excpt", 0, [&] { return ImageProcess(EffectTargetOf(e), effectName, p) ? 1 : 0; });
}

void CVX_BlurMoreBufferRGB24(uint8_t* buffer, int32_t width, int32_t height, int32_t amount, int32_t percent) {
    Engine& e = GlobalEngine();
    // The host buffer must pass as packed RGB24 at width x height, or nothing is done.
    if (!Usable(e, PackedBuffer(buffer, width, height, 3), "BlurMoreBuffer Excpt")) return;
    Guarded(e, "BlurMoreBuffer Excpt", [&] {
        // Blurs into a separate plane and copies back afterwards, so BlurMore never reads pixels
        // it has already written.
        Plane<RGB24> blurred;
        blurred.allocate(width, height);
        uint8_t* out = reinterpret_cast<uint8_t*>(blurred.data());
        // Integer division: an amount of 12 gives 2 and 4 gives 0. A percent of 75 becomes 0.75.
        BlurMore(ConstBytePicture::packed(buffer, width, height, 3), BytePicture::packed(out, width, height, 3),
                 amount / 5, float(percent * 0.01));
        std::memcpy(buffer, out, blurred.bytes());
    });
}

void CVX_IPLDisplacementBummp(const char* scriptPath, double amount, int32_t edgeMode) {
    Engine& e = GlobalEngine();
    // The amount and edge mode pass through unchecked.
    Guarded(e, "IPLDisplacementBump Excpt", [&] { DisplacementBump(EffectTargetOf(e), scriptPath, amount, edgeMode); });
}

void CVX_WarpPointToPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Engine& e = GlobalEngine();
    Guarded(e, "WarpPointToPoint Excpt", [&] { WarpPointToPoint(EffectTargetOf(e), x1, y1, x2, y2); });
}

int32_t CVX_IPLPhotoPop(int32_t strength, double saturation, int32_t flag) {
    Engine& e = GlobalEngine();
    // Strength is a slider in tenths of a per cent and saturation a percentage: held to
    // their ranges like the effect entry's.
    const double percent = saturation == saturation ? std::clamp(saturation, 0.0, 100.0) : 50.0;
    // A NaN saturation (the only value unequal to itself) becomes 50, others are held to 0..100
    // (150.5 gives 100), and strength to 0..1000.
    return Guarded(e, "IPLPhotoPop Excpt", 0,
                   [&] { return PhotoPop(EffectTargetOf(e), Bounded(strength, 0, 1000), percent, flag) ? 1 : 0; });
}

// Shapes, gradient and pan: colours held to 0..255.
void CVX_IPLRectangle(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t opacity) {
    Engine& e = GlobalEngine();
    // Opacity and the corners pass through unchecked.
    Guarded(e, "IPLRectangle Excpt",
            [&] { DrawRectangle(EffectTargetOf(e), Rgb(red, green, blue), x1, y1, x2, y2, opacity); });
}

void CVX_IPLEllipse(int32_t red, int32_t green, int32_t blue, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t opacity) {
    Engine& e = GlobalEngine();
    Guarded(e, "IPLEllipse Excpt",
            [&] { DrawEllipse(EffectTargetOf(e), Rgb(red, green, blue), x1, y1, x2, y2, opacity); });
}

void CVX_IPLGradient(int32_t red1, int32_t green1, int32_t blue1, int32_t red2, int32_t green2, int32_t blue2,
                     int32_t red3, int32_t green3, int32_t blue3, int32_t red4, int32_t green4, int32_t blue4,
                     int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* type) {
    Engine& e = GlobalEngine();
    const RGB24 colours[4] = {Rgb(red1, green1, blue1), Rgb(red2, green2, blue2), Rgb(red3, green3, blue3),
                              Rgb(red4, green4, blue4)};
    // Only the exact text "Linear" chooses linear. A null or any other type does not. The count
    // passes through unchecked.
    const bool linear = type && std::strcmp(type, "Linear") == 0;
    Guarded(e, "IPLGradient Excpt", [&] { DrawGradient(EffectTargetOf(e), colours, count, x1, y1, x2, y2, linear); });
}

void CVX_IPLPan(int32_t dx, int32_t dy, int32_t edgeMode, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                int32_t useMask) {
    Engine& e = GlobalEngine();
    // Alpha saturates at 0..255 like the colour.
    const RGBA32 fill{ClampChannel(red), ClampChannel(green), ClampChannel(blue), ClampChannel(alpha)};
    Guarded(e, "IPLPan Excpt", [&] { Pan(EffectTargetOf(e), dx, dy, edgeMode, fill, FlagSet(useMask)); });
}

// Buffer adjustments of a host RGBA32 picture, rows packed; a missing or wrongly sized
// picture is left alone.
void CVX_ProcessBuffer_HSLAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t saturationShift, int32_t lightnessShift) {
    const HostBuffer host = PackedBuffer(buffer, width, height, 4);
    // An invalid buffer is skipped without setting any error text.
    if (host.valid()) AdjustHsl(BytePicture::writable(host), hueShift, saturationShift, lightnessShift);
}

void CVX_ProcessBuffer_HSVAdjust(uint8_t* buffer, int32_t width, int32_t height, int32_t hueShift,
                                 int32_t saturationShift, int32_t valueShift) {
    const HostBuffer host = PackedBuffer(buffer, width, height, 4);
    // Same as the HSL adjustment: an invalid buffer is skipped silently.
    if (host.valid()) AdjustHsv(BytePicture::writable(host), hueShift, saturationShift, valueShift);
}

// Text in the engine's font record: the colour held to 0..255, the smoothing flag tested on
// its low byte.
void CVX_IPLText(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t,
                 const char* text, int32_t smooth) {
    Engine& e = GlobalEngine();
    // The four unnamed ints are ignored. Text, position and font pass through unchecked.
    Guarded(e, "IPLText Excpt",
            [&] { DrawText(EffectTargetOf(e), e.effects.font, Rgb(red, green, blue), x, y, text, FlagSet(smooth)); });
}

// No font dialog in a library: the font stays the record's (set by CVX_SetFont), accepted as
// if chosen. Without any font file to draw with, the text has none and 0 is returned.
int32_t CVX_ChooseFont(void) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ChooseFont Excpt", 0, [&] {
        // RecordFace decides the result alone; the host picks nothing here.
        if (RecordFace(e.effects.font)) return 1;
        SetLastError(e.process, "Font Err: CFERR_NOFONTS");
        return 0;
    });
}

}  // extern "C"
