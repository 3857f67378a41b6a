// Exports: Image brushes: a picture the brush paints through the blend buffer.
#include "api/calvcore.h"
#include "brush/image_brush.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"

using namespace calv;

extern "C" {

// Loads the brush picture from a file path. The canvas's maxBrushSize goes along with the brush,
// so the loader receives the engine's size limit.
void CVX_LoadImageBrush(const char* path) {
    Engine& e = GlobalEngine();
    Guarded(e, "LoadImageBrush Excpt", [&] { LoadImageBrush(e.brush, e.canvas.maxBrushSize, path); });
}

// Has the same shape as CVX_LoadImageBrush, but the path goes to LoadImageBrushArray and the same
// maxBrushSize limit is passed.
void CVX_LoadImageBrushArray(const char* path) {
    Engine& e = GlobalEngine();
    Guarded(e, "LoadImageBrushArray Excpt", [&] { LoadImageBrushArray(e.brush, e.canvas.maxBrushSize, path); });
}

// The host bytes are wrapped as a packed view with 4 channels a pixel, width by height, and no
// copy is made here.
void CVX_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    Guarded(e, "LoadImageBrushFromRGBA32 Excpt", [&] {
        // Null pixels or sides below 1 make an empty view, which leaves the brush.
        const ConstBytePicture picture =
            pixels ? ConstBytePicture::packed(pixels, width, height, 4) : ConstBytePicture{};
        LoadImageBrushFromRGBA32(e.brush, e.canvas.maxBrushSize, picture);
    });
}

void CVX_SaveImageBrush(const char* path) {
    Engine& e = GlobalEngine();
    Guarded(e, "SaveImageBrush Excpt", [&] { SaveImageBrush(e.brush, path); });
}

void CVX_SizeImageBrush(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "SizeImageBrush Excpt", [&] { SizeImageBrush(e.brush); });
}

// The three channel values reach ColourImageBrush exactly as the host sent them, with no clamping
// at this layer.
void CVX_ColorImageBrush(int32_t r, int32_t g, int32_t b) {
    Engine& e = GlobalEngine();
    Guarded(e, "ColorImageBrush Excpt", [&] { ColourImageBrush(e.brush, r, g, b); });
}

// Like CVX_ColorImageBrush, the channels pass unchanged, but here they go to FillImageBrush.
void CVX_FillImageBrush(int32_t r, int32_t g, int32_t b) {
    Engine& e = GlobalEngine();
    Guarded(e, "FillImageBrush Excpt", [&] { FillImageBrush(e.brush, r, g, b); });
}

// Degrees pass through as a whole number.
void CVX_RotateImageBrush(int32_t degrees) {
    Engine& e = GlobalEngine();
    Guarded(e, "RotateImageBrush Excpt", [&] { RotateImageBrush(e.brush, degrees); });
}

void CVX_CopyFromImageBrush(int32_t percent) {
    Engine& e = GlobalEngine();
    Guarded(e, "SizeImageBrush Excpt", [&] { CopyFromImageBrush(e.brush, percent); });
}

// Only this export in the file calls into the brush code directly, without going through Guarded.
void CVX_CopyFromImageBrushRotate(int32_t percent) { CopyFromImageBrushRotate(GlobalEngine().brush, percent); }

// The position is a float and is handed to CopyFromImageBrushArray unchanged.
void CVX_CopyFromImageBrushArray(float position) {
    Engine& e = GlobalEngine();
    Guarded(e, "CopyFromImageBrushArray Excpt", [&] { CopyFromImageBrushArray(e.brush, position); });
}

void CVX_CopyToImageBrush(void) {
    Engine& e = GlobalEngine();
    Guarded(e, "CopyToImageBrush Excpt", [&] { CopyToImageBrush(e.brush); });
}

}  // extern "C"
