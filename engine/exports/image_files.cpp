// Exports: Image files (BMP, PNG, JPEG, GIF, PCX, PSD, TGA, TIFF, bitmap metafiles).
#include "api/calvcore.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/image_files.h"
#include "io/system_queries.h"

using namespace calv;

extern "C" {

// Reads a file into the engine's transfer state and canvas, and also gives the brush colour. The
// bool result becomes 1 or 0 for the host, and the 0 passed to Guarded is its default result.
int32_t CVX_ReadFromFile(const char* path) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ReadFromFile Excpt", 0,
                   [&] { return ReadFromFile(e.transfer, e.canvas, e.brush.settings.colour, path) ? 1 : 0; });
}

// Before anything is read, dst is described as a packed buffer of width by height pixels at 3
// bytes each. If Usable rejects that description, the export returns 0 and ReadFromFileInto is
// never called.
int32_t CVX_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* path) {
    Engine& e = GlobalEngine();
    const HostBuffer host = PackedBuffer(dst, width, height, 3);
    if (!Usable(e, host, "ReadFromFile Excpt")) return 0;
    return Guarded(e, "ReadFromFile Excpt", 0, [&] {
        // The checked host buffer becomes a writable picture, so the file is decoded straight into
        // the caller's memory rather than into a layer.
        return ReadFromFileInto(e.canvas, e.brush.settings.colour, BytePicture::writable(host), path) ? 1 : 0;
    });
}

// This is the 4-byte-a-pixel twin of CVX_ReadFromFileRGB24, with the same check-then-read order
// and the same 1 or 0 result.
int32_t CVX_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* path) {
    Engine& e = GlobalEngine();
    const HostBuffer host = PackedBuffer(dst, width, height, 4);
    if (!Usable(e, host, "ReadFromFile Excpt")) return 0;
    return Guarded(e, "ReadFromFile Excpt", 0, [&] {
        return ReadFromFileInto(e.canvas, e.brush.settings.colour, BytePicture::writable(host), path) ? 1 : 0;
    });
}

// 72 is the default result handed to Guarded here, rather than 0 as in the other exports of this
// file.
int32_t CVX_GetDPIFromFile(const char* path) {
    return Guarded(GlobalEngine(), "GetDPIFromFile Excpt", 72, [&] { return GetDPIFromFile(path); });
}

// The host pixels are checked as a packed RGB24 buffer and then wrapped read-only. The path,
// extension and dpi pass unchanged to WriteToFile.
int32_t CVX_WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                             const char* extension, int32_t dpi) {
    const HostBuffer host = PackedBuffer(pixels, width, height, 3);
    if (!Usable(GlobalEngine(), host, "WriteToFileRGB24 Excpt")) return 0;
    return Guarded(GlobalEngine(), "WriteToFileRGB24 Excpt", 0,
                   [&] { return WriteToFile(ConstBytePicture(host), path, extension, dpi) ? 1 : 0; });
}

// Differs from the RGB24 writer only in the 4 bytes per pixel used for both the check and the
// view.
int32_t CVX_WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                              const char* extension, int32_t dpi) {
    const HostBuffer host = PackedBuffer(pixels, width, height, 4);
    if (!Usable(GlobalEngine(), host, "WriteToFileRGBA32 Excpt")) return 0;
    return Guarded(GlobalEngine(), "WriteToFileRGBA32 Excpt", 0,
                   [&] { return WriteToFile(ConstBytePicture(host), path, extension, dpi) ? 1 : 0; });
}

// Writes the page built from the canvas and layer table with 3 channels a pixel.
// CVX_SavePageToFileRGB32 differs only by passing 4.
int32_t CVX_SavePageToFileRGB24(const char* path, const char* extension, int32_t dpi) {
    Engine& e = GlobalEngine();
    return Guarded(e, "CVX_SavePageToFileRGB24 Excpt", 0,
                   [&] { return SavePageToFile(e.canvas, e.layers, path, extension, dpi, 3) ? 1 : 0; });
}

int32_t CVX_SavePageToFileRGB32(const char* path, const char* extension, int32_t dpi) {
    Engine& e = GlobalEngine();
    return Guarded(e, "CVX_SavePageToFileRGB32 Excpt", 0,
                   [&] { return SavePageToFile(e.canvas, e.layers, path, extension, dpi, 4) ? 1 : 0; });
}

// Uses no engine state beyond Guarded, since both ends are file paths.
int32_t CVX_MakeThumbnail(const char* source, const char* destination) {
    return Guarded(GlobalEngine(), "MakeThumbnails Excpt", 0,
                   [&] { return MakeThumbnail(source, destination) ? 1 : 0; });
}

// maxWidth and maxHeight pass unchanged to MakeWebPic.
int32_t CVX_MakeWebPic(const char* source, const char* destination, int32_t maxWidth, int32_t maxHeight) {
    return Guarded(GlobalEngine(), "MakeWebPic Excpt", 0,
                   [&] { return MakeWebPic(source, destination, maxWidth, maxHeight) ? 1 : 0; });
}

}  // extern "C"
