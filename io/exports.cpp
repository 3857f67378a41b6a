// Exports of image files, the transfer image, videos and PDF documents, scanners and the
// system queries.
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports.h"
#include "io/clipboard.h"
#include "io/image_files.h"
#include "io/media.h"
#include "io/pdf_maker.h"
#include "io/scanning.h"
#include "io/system_queries.h"
#include "io/transfer_image.h"
#include "platform/x11_screen.h"

using namespace calv;

extern "C" {

// Like most exports here, this wraps its work in guarded with the export's failure text and turns
// the boolean result into 1 or 0 for the C caller.
int32_t CVX_ReadFromFile(const char* path) {
    Engine& e = globalEngine();
    return guarded(e, "ReadFromFile Excpt", 0,
                   [&] { return ReadFromFile(e.transfer, e.canvas, e.brush.settings.color, path) ? 1 : 0; });
}
int32_t CVX_ReadFromFileRGB24(uint8_t* dst, int32_t width, int32_t height, const char* path) {
    Engine& e = globalEngine();
    // The caller's buffer is checked as a packed width x height block of 3 bytes per pixel before
    // any reading; if the check fails, 0 is returned and the reader is never called.
    if (!usable(e, packedBuffer(dst, width, height, 3), "ReadFromFile Excpt")) return 0;
    return guarded(e, "ReadFromFile Excpt", 0, [&] {
        return ReadFromFileInto(e.canvas, e.brush.settings.color, dst, width, height, path, 3) ? 1 : 0;
    });
}
// The same as the RGB24 read, with 4 bytes per pixel in both the check and the reader.
int32_t CVX_ReadFromFileRGBA32(uint8_t* dst, int32_t width, int32_t height, const char* path) {
    Engine& e = globalEngine();
    if (!usable(e, packedBuffer(dst, width, height, 4), "ReadFromFile Excpt")) return 0;
    return guarded(e, "ReadFromFile Excpt", 0, [&] {
        return ReadFromFileInto(e.canvas, e.brush.settings.color, dst, width, height, path, 4) ? 1 : 0;
    });
}
int32_t CVX_GetDPIFromFile(const char* path) {
    return guarded(globalEngine(), "GetDPIFromFile Excpt", 72, [&] { return GetDPIFromFile(path); });
}
// pixels must be a packed width x height block of 3 bytes per pixel; path, extension and dpi are
// passed unchanged to WriteToFile.
int32_t CVX_WriteToFileRGB24(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                             const char* extension, int32_t dpi) {
    if (!usable(globalEngine(), packedBuffer(pixels, width, height, 3), "WriteToFileRGB24 Excpt")) return 0;
    return guarded(globalEngine(), "WriteToFileRGB24 Excpt", 0,
                   [&] { return WriteToFile(pixels, width, height, path, extension, dpi, 3) ? 1 : 0; });
}
int32_t CVX_WriteToFileRGBA32(const uint8_t* pixels, int32_t width, int32_t height, const char* path,
                              const char* extension, int32_t dpi) {
    if (!usable(globalEngine(), packedBuffer(pixels, width, height, 4), "WriteToFileRGBA32 Excpt")) return 0;
    return guarded(globalEngine(), "WriteToFileRGBA32 Excpt", 0,
                   [&] { return WriteToFile(pixels, width, height, path, extension, dpi, 4) ? 1 : 0; });
}
int32_t CVX_SavePageToFileRGB24(const char* path, const char* extension, int32_t dpi) {
    Engine& e = globalEngine();
    return guarded(e, "CVX_SavePageToFileRGB24 Excpt", 0,
                   [&] { return SavePageToFile(e.canvas, e.layers, path, extension, dpi, 3) ? 1 : 0; });
}
// Differs from the RGB24 page save only in passing 4 channels.
int32_t CVX_SavePageToFileRGB32(const char* path, const char* extension, int32_t dpi) {
    Engine& e = globalEngine();
    return guarded(e, "CVX_SavePageToFileRGB32 Excpt", 0,
                   [&] { return SavePageToFile(e.canvas, e.layers, path, extension, dpi, 4) ? 1 : 0; });
}
int32_t CVX_MakeThumbnail(const char* source, const char* destination) {
    return guarded(globalEngine(), "MakeThumbnails Excpt", 0, [&] { return MakeThumbnail(source, destination) ? 1 : 0; });
}
int32_t CVX_MakeWebPic(const char* source, const char* destination, int32_t maxWidth, int32_t maxHeight) {
    return guarded(globalEngine(), "MakeWebPic Excpt", 0,
                   [&] { return MakeWebPic(source, destination, maxWidth, maxHeight) ? 1 : 0; });
}

// The transfer size is read straight from the state, without a guard.
int32_t CVX_GetNewRGBAWidth(void) { return globalEngine().transfer.width; }
int32_t CVX_GetNewRGBAHeight(void) { return globalEngine().transfer.height; }
void CVX_DeleteNewRGBA(void) { DeleteNewRGBA(globalEngine().transfer); }
int32_t CVX_IsNewRGBA32Transparent(void) { return IsNewRGBATransparent(globalEngine().transfer) ? 1 : 0; }
void CVX_SetInNewRGBA(void) {
    Engine& e = globalEngine();
    // SetInNewRGBA works on the mask and on the current layer that holds pixels.
    SetInNewRGBA(e.transfer, e.mask, e.layers.currentWithPixels());
}
void CVX_GetNewRGBA32(uint8_t* dst) {
    const TransferState& t = globalEngine().transfer;
    // dst is checked against the transfer image's own size, so the caller must size it from the
    // width and height exports; if the check fails, nothing is copied and no error is recorded.
    if (packedBuffer(dst, t.image.width(), t.image.height(), 4).valid()) GetNewRGBA32(globalEngine().transfer, dst);
}
void CVX_GetNewRGBA24(uint8_t* dst) {
    const TransferState& t = globalEngine().transfer;
    if (packedBuffer(dst, t.image.width(), t.image.height(), 3).valid()) GetNewRGBA24(globalEngine().transfer, dst);
}
void CVX_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    // Here the caller chooses the size, and the buffer is checked against that size, not the
    // transfer image's.
    if (!usable(e, packedBuffer(dst, width, height, 3), "GetResizedNewRGB24 Excpt")) return;
    guarded(e, "GetResizedNewRGB24 Excpt", [&] { GetResizedNewRGBA24(e.transfer, dst, width, height); });
}

void* CVX_CreateAVI(const char* destination, int32_t framePeriod) {
    Engine& e = globalEngine();
    return guarded(e, "CreateAVI Excpt", static_cast<void*>(nullptr), [&]() -> void* {
        std::string why;
        VideoWriter* video = CreateVideo(e.media, destination, framePeriod, why);
        // When CreateVideo fails, its reason is kept as the last error, prefixed with the export's
        // name, and a null handle is returned.
        if (!video) setLastError(e.process, ("CreateAVI: " + why).c_str());
        return video;
    });
}
int32_t CVX_WriteAVI(const char* path) {
    Engine& e = globalEngine();
    return guarded(e, "WriteAVI Excpt", kVideoGeneralError, [&] { return WriteVideoBitmap(e.media, path); });
}
int32_t CVX_WriteAVI_RGB24(const uint8_t* pixels, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    // A missing video is reported before the buffer is checked, so kVideoBadHandle takes
    // precedence over kVideoBadParameter.
    if (!e.media.video) return kVideoBadHandle;
    if (!usable(e, packedBuffer(pixels, width, height, 3), "WriteAVI_RGB24 Excpt")) return kVideoBadParameter;
    return guarded(e, "WriteAVI_RGB24 Excpt", kVideoGeneralError,
                   [&] { return WriteVideoRGB24(e.media, pixels, width, height); });
}
// Always returns 0: a failure to close shows only in the last error.
int32_t CVX_CloseAVI(void) {
    Engine& e = globalEngine();
    guarded(e, "CloseAVI Excpt", [&] {
        std::string why;
        if (!CloseVideo(e.media, why)) setLastError(e.process, ("CloseAVI: " + why).c_str());
    });
    return 0;
}
int32_t CVX_SetVideoCodec(const char* name) {
    Engine& e = globalEngine();
    return guarded(e, "SetVideoCodec Excpt", 0, [&] {
        std::string why;
        // On success the codec name is taken and 1 is returned; otherwise the reason is recorded
        // with the export's prefix.
        if (SetVideoCodec(e.media, name, why)) return 1;
        setLastError(e.process, ("SetVideoCodec: " + why).c_str());
        return 0;
    });
}

int32_t CVX_I2PDF_Reset(void) {
    // Empties the list of pictures collected for the next document, and always returns 1.
    globalEngine().media.pdfPictures.clear();
    return 1;
}
int32_t CVX_I2PDF_AddImage(const char* path) {
    Engine& e = globalEngine();
    return guarded(e, "I2PDF_AddImage Excpt", 0, [&] {
        // Paths that isPdfPicture refuses are not added and give 0.
        if (!isPdfPicture(path)) return 0;
        e.media.pdfPictures.emplace_back(path);
        return 1;
    });
}

}  // extern "C"

namespace {
// Writes the collected pictures, deletes them when the document is in place, and forgets
// them either way.
int32_t makePdf(const char* destination, bool slideShow, const char* failureText) {
    Engine& e = globalEngine();
    const int32_t done = guarded(e, failureText, 0, [&] {
        std::string why;
        PdfOptions options;
        // The options carry only the slide-show choice.
        options.slideShow = slideShow;
        if (MakePdf(e.media.pdfPictures, destination, options, why)) return 1;
        // The prefix of the error text follows the export that was called.
        setLastError(e.process, (std::string(slideShow ? "I2PDF_MakePDFSlideshow: " : "I2PDF_MakePDF: ") + why).c_str());
        return 0;
    });
    // Cleared after guarded returns, so the list is forgotten whether or not the document was
    // written, and the next document starts from an empty list.
    e.media.pdfPictures.clear();
    return done;
}
}  // namespace

extern "C" {
int32_t CVX_I2PDF_MakePDF(const char* destination) { return makePdf(destination, false, "I2PDF_MakePDF Excpt"); }
int32_t CVX_I2PDF_MakePDFSlideshow(const char* destination) {
    return makePdf(destination, true, "I2PDF_MakePDFSlideshow Excpt");
}
// The scanner exports work on the transfer state, except this query, which takes no state.
int32_t CVX_IsTwain(void) { return guarded(globalEngine(), "IsTwain Excpt", 0, [] { return IsScannerThere() ? 1 : 0; }); }
int32_t CVX_TwainSelectSource(void) {
    Engine& e = globalEngine();
    return guarded(e, "TwainSelectSource Excpt", 0, [&] { return SelectScanner(e.transfer) ? 1 : 0; });
}
int32_t CVX_TwainAcquire(void) {
    Engine& e = globalEngine();
    return guarded(e, "TwainAcquire Excpt", 0, [&] { return AcquireScan(e.transfer) ? 1 : 0; });
}
int32_t CVX_SetScannerDevice(const char* name) {
    Engine& e = globalEngine();
    return guarded(e, "SetScannerDevice Excpt", 0, [&] { return SetScannerDevice(e.transfer, name) ? 1 : 0; });
}

// These return named values as they stand, with no engine state involved.
uint32_t CVX_GetWindowBackgroundColor(void) { return kWindowBackgroundColor; }
uint32_t CVX_GetWindowTextColor(void) { return kWindowTextColor; }
int32_t CVX_GetWindowCaptionSize(void) { return kWindowCaptionSize; }
int32_t CVX_GetWindowSmallCaptionSize(void) { return kWindowSmallCaptionSize; }
int32_t CVX_GetWindowFixedFrameSize(void) { return kWindowFixedFrameSize; }
// The memory figures are given in mebibytes.
int32_t CVX_GetTotalPhyMemory(void) { return MemoryMebibytes(MemoryFigure::PhysicalTotal); }
int32_t CVX_GetAvailPhyMemory(void) { return MemoryMebibytes(MemoryFigure::PhysicalAvailable); }
int32_t CVX_GetTotalPgMemory(void) { return MemoryMebibytes(MemoryFigure::PageFileTotal); }
int32_t CVX_GetAvailPgMemory(void) { return MemoryMebibytes(MemoryFigure::PageFileAvailable); }
int32_t CVX_GetTotalVirMemory(void) { return MemoryMebibytes(MemoryFigure::VirtualTotal); }
int32_t CVX_GetAvailVirMemory(void) { return MemoryMebibytes(MemoryFigure::VirtualAvailable); }
const char* CVX_GetDirInfo(void) {
    ProcessState& p = globalEngine().process;
    // The directory is written into the engine's own systemDir buffer, bounded by its size.
    return SystemDirectory(p.systemDir, sizeof p.systemDir);
}
int32_t CVX_RenameFile(const char* oldPath, const char* newPath) { return RenameFile(oldPath, newPath) ? 1 : 0; }

// ---- Clipboard and screen ----------------------------------------------------------------

namespace {

// A device that answered "no display" leaves the export's failure text.
int32_t deviceResult(Engine& e, DeviceRead r, const char* failureText) {
    // Only noDisplay records the failure text; an empty clipboard gives 0 with no error recorded.
    if (r == DeviceRead::noDisplay) setLastError(e.process, failureText);
    return r == DeviceRead::read ? 1 : 0;
}

// Reads the clipboard for a paste: true when a picture came in.
bool readForPaste(Engine& e, const char* failureText) {
    return deviceResult(e, FromClipboard(e.transfer), failureText) == 1;
}

// The layer may be null when no current layer holds pixels; both scaled pastes check for that.
PasteTarget pasteTarget(Engine& e) { return {e.canvas, e.layers, e.mask, e.layers.currentWithPixels()}; }

}  // namespace

int32_t CVX_ToClipboard(void) {
    Engine& e = globalEngine();
    return guarded(e, "ToClipBoard Excpt", 0, [&] {
        // A false from ToClipboard, for instance with no layer or a failed offer, is recorded
        // under the export's failure text.
        if (ToClipboard(e.canvas, e.mask, e.layers.currentWithPixels())) return 1;
        setLastError(e.process, "ToClipBoard Excpt");
        return 0;
    });
}
int32_t CVX_ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Engine& e = globalEngine();
    return guarded(e, "ToClipBoardRect Excpt", 0, [&] {
        if (ToClipboardRect(e.canvas, e.mask, e.layers.currentWithPixels(), x1, y1, x2, y2)) return 1;
        setLastError(e.process, "ToClipBoardRect Excpt");
        return 0;
    });
}
int32_t CVX_RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height) {
    Engine& e = globalEngine();
    if (!usable(e, packedBuffer(pixels, width, height, 4), "RGBA32ToClipBoardRect Excpt")) return 0;
    return guarded(e, "RGBA32ToClipBoardRect Excpt", 0, [&] {
        if (RGBA32ToClipboardRect(e.mask, pixels, x, y, width, height)) return 1;
        setLastError(e.process, "RGBA32ToClipBoardRect Excpt");
        return 0;
    });
}
int32_t CVX_FromClipboard(void) {
    Engine& e = globalEngine();
    return guarded(e, "FromClipBoard Excpt", 0,
                   [&] { return deviceResult(e, FromClipboard(e.transfer), "FromClipBoard Excpt"); });
}
int32_t CVX_FromClipboardInto(int32_t x, int32_t y, int32_t centred) {
    Engine& e = globalEngine();
    return guarded(e, "FromClipBoardInto Excpt", 0, [&] {
        // The clipboard is read into the transfer image first; if no picture came in, nothing is
        // pasted and 0 is returned.
        if (!readForPaste(e, "FromClipBoardInto Excpt")) return 0;
        // centred counts only when it is exactly 1; any other value places the picture by its
        // top-left corner.
        return PasteTransfer(e.transfer, e.mask, e.layers.currentWithPixels(), x, y, centred == 1) ? 1 : 0;
    });
}
int32_t CVX_FromClipboardIntoEX(int32_t x, int32_t y, float scale, int32_t angle, int32_t centred, int32_t smooth) {
    Engine& e = globalEngine();
    return guarded(e, "FromClipBoardIntoEX Excpt", 0, [&] {
        if (!readForPaste(e, "FromClipBoardIntoEX Excpt")) return 0;
        // smooth is read through flagSet, while centred must be exactly 1.
        return PasteTransformed(e.transfer, pasteTarget(e), x, y, scale, angle, centred == 1, flagSet(smooth)) ? 1 : 0;
    });
}
int32_t CVX_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred, int32_t smooth) {
    Engine& e = globalEngine();
    // Uses the same failure text as the scale-factor paste.
    return guarded(e, "FromClipBoardIntoEX Excpt", 0, [&] {
        if (!readForPaste(e, "FromClipBoardIntoEX Excpt")) return 0;
        return PasteSized(e.transfer, pasteTarget(e), x, y, size, angle, centred == 1, flagSet(smooth)) ? 1 : 0;
    });
}
int32_t CVX_FromClipboardIntoEX2_1602(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                                      int32_t smooth) {
    // Forwards every argument unchanged.
    return CVX_FromClipboardIntoEX2(x, y, size, angle, centred, smooth);
}
int32_t CVX_ScreenCapture(void) {
    Engine& e = globalEngine();
    return guarded(e, "ScreenCapture Excpt", 0,
                   [&] { return deviceResult(e, ScreenCapture(e.transfer), "ScreenCapture Excpt"); });
}
int32_t CVX_ScreenCaptureInto(void) {
    Engine& e = globalEngine();
    return guarded(e, "ScreenCaptureInto Excpt", 0, [&] {
        // A failed capture returns 0; a successful one is pasted at the layer's top-left corner,
        // not centred.
        if (deviceResult(e, ScreenCapture(e.transfer), "ScreenCaptureInto Excpt") == 0) return 0;
        return PasteTransfer(e.transfer, e.mask, e.layers.currentWithPixels(), 0, 0, false) ? 1 : 0;
    });
}
int32_t CVX_IsCompositionEnabled(void) {
    // The platform's answer becomes 1 or 0.
    return guarded(globalEngine(), "IsCompositionEnabled Excpt", 0,
                   [] { return platform::compositionEnabled() ? 1 : 0; });
}

}  // extern "C"
