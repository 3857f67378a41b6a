// Exports: Clipboard and screen (X11, on $DISPLAY).
#include "api/calvcore.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/clipboard.h"
#include "io/system_queries.h"
#include "platform/x11_screen.h"

using namespace calv;

namespace {

// A device that answered "no display" leaves the export's failure text.
int32_t DeviceResult(Engine& e, DeviceRead r, const char* failureText) {
    // Only noDisplay sets the error text. Any other result that is not read returns 0 and leaves
    // the error text as it was.
    if (r == DeviceRead::noDisplay) SetLastError(e.process, failureText);
    return r == DeviceRead::read ? 1 : 0;
}

// Reads the clipboard for a paste: true when a picture came in.
bool ReadForPaste(Engine& e, const char* failureText) {
    // True only when the device result was read. A failed read stops the paste before anything is
    // drawn.
    return DeviceResult(e, FromClipboard(e.transfer), failureText) == 1;
}

// Bundles the canvas, layers, mask and current layer with pixels, for the transformed and sized
// pastes.
PasteTarget PasteTargetOf(Engine& e) { return {e.canvas, e.layers, e.mask, e.layers.currentWithPixels()}; }

// The clipboard's picture pasted at a size and angle.
int32_t PasteSized(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred, int32_t smooth) {
    Engine& e = GlobalEngine();
    return Guarded(e, "FromClipBoardIntoEX Excpt", 0, [&] {
        // Both EX2 exports share this body, so their failures report under the EX text, not an EX2
        // one.
        if (!ReadForPaste(e, "FromClipBoardIntoEX Excpt")) return 0;
        return PasteSized(e.transfer, PasteTargetOf(e), x, y, size, angle, centred == 1, FlagSet(smooth)) ? 1 : 0;
    });
}

}  // namespace

extern "C" {

int32_t CVX_ToClipboard(void) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ToClipBoard Excpt", 0, [&] {
        // A false result from ToClipboard both returns 0 and sets the failure text.
        if (ToClipboard(e.canvas, e.mask, e.layers.currentWithPixels())) return 1;
        SetLastError(e.process, "ToClipBoard Excpt");
        return 0;
    });
}

int32_t CVX_ToClipboardRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ToClipBoardRect Excpt", 0, [&] {
        if (ToClipboardRect(e.canvas, e.mask, e.layers.currentWithPixels(), x1, y1, x2, y2)) return 1;
        SetLastError(e.process, "ToClipBoardRect Excpt");
        return 0;
    });
}

int32_t CVX_RGBA32ToClipboardRect(const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    // The host pixels must pass as a packed width x height picture at 4 bytes per pixel before
    // anything runs. Otherwise 0 is returned.
    const HostBuffer host = PackedBuffer(pixels, width, height, 4);
    if (!Usable(e, host, "RGBA32ToClipBoardRect Excpt")) return 0;
    return Guarded(e, "RGBA32ToClipBoardRect Excpt", 0, [&] {
        if (RGBA32ToClipboardRect(e.mask, ConstBytePicture(host), x, y)) return 1;
        SetLastError(e.process, "RGBA32ToClipBoardRect Excpt");
        return 0;
    });
}

int32_t CVX_FromClipboard(void) {
    Engine& e = GlobalEngine();
    // Only fills the transfer picture; nothing is pasted. Returns 1 when a picture was read.
    return Guarded(e, "FromClipBoard Excpt", 0,
                   [&] { return DeviceResult(e, FromClipboard(e.transfer), "FromClipBoard Excpt"); });
}

int32_t CVX_FromClipboardInto(int32_t x, int32_t y, int32_t centred) {
    Engine& e = GlobalEngine();
    return Guarded(e, "FromClipBoardInto Excpt", 0, [&] {
        if (!ReadForPaste(e, "FromClipBoardInto Excpt")) return 0;
        // Centring needs exactly 1: a value of 2 pastes uncentred.
        return PasteTransfer(e.transfer, e.mask, e.layers.currentWithPixels(), x, y, centred == 1) ? 1 : 0;
    });
}

int32_t CVX_FromClipboardIntoEX(int32_t x, int32_t y, float scale, int32_t angle, int32_t centred, int32_t smooth) {
    Engine& e = GlobalEngine();
    return Guarded(e, "FromClipBoardIntoEX Excpt", 0, [&] {
        if (!ReadForPaste(e, "FromClipBoardIntoEX Excpt")) return 0;
        // The scale goes to PasteTransformed unchecked.
        return PasteTransformed(e.transfer, PasteTargetOf(e), x, y, scale, angle, centred == 1, FlagSet(smooth)) ? 1 : 0;
    });
}

int32_t CVX_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred, int32_t smooth) {
    // EX2 and EX2_1602 behave identically.
    return PasteSized(x, y, size, angle, centred, smooth);
}

int32_t CVX_FromClipboardIntoEX2_1602(int32_t x, int32_t y, int32_t size, int32_t angle, int32_t centred,
                                      int32_t smooth) {
    return PasteSized(x, y, size, angle, centred, smooth);
}

int32_t CVX_ScreenCapture(void) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ScreenCapture Excpt", 0,
                   [&] { return DeviceResult(e, ScreenCapture(e.transfer), "ScreenCapture Excpt"); });
}

int32_t CVX_ScreenCaptureInto(void) {
    Engine& e = GlobalEngine();
    return Guarded(e, "ScreenCaptureInto Excpt", 0, [&] {
        // The capture is pasted at (0,0), uncentred, into the current layer, and only after a
        // successful read.
        if (DeviceResult(e, ScreenCapture(e.transfer), "ScreenCaptureInto Excpt") == 0) return 0;
        return PasteTransfer(e.transfer, e.mask, e.layers.currentWithPixels(), 0, 0, false) ? 1 : 0;
    });
}

int32_t CVX_IsCompositionEnabled(void) {
    // Uses the engine only for its failure text.
    return Guarded(GlobalEngine(), "IsCompositionEnabled Excpt", 0,
                   [] { return platform::CompositionEnabled() ? 1 : 0; });
}

}  // extern "C"
