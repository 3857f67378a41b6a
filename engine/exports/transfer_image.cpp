// Exports: The transfer image: pictures from files on their way in and out.
#include "api/calvcore.h"
#include "core/picture_view.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "io/system_queries.h"
#include "io/transfer_image.h"

using namespace calv;

extern "C" {

// These read the width and height fields, whereas the copies below size their buffers from the
// image itself.
int32_t CVX_GetNewRGBAWidth(void) { return GlobalEngine().transfer.width; }

int32_t CVX_GetNewRGBAHeight(void) { return GlobalEngine().transfer.height; }

void CVX_DeleteNewRGBA(void) { DeleteNewRGBA(GlobalEngine().transfer); }

int32_t CVX_IsNewRGBA32Transparent(void) { return IsNewRGBATransparent(GlobalEngine().transfer) ? 1 : 0; }

void CVX_SetInNewRGBA(void) {
    Engine& e = GlobalEngine();
    // The current layer is passed through as it is, so it may be null.
    SetInNewRGBA(e.transfer, e.mask, e.layers.currentWithPixels());
}

void CVX_GetNewRGBA32(uint8_t* dst) {
    const TransferState& t = GlobalEngine().transfer;
    // The destination must hold the image's width × height × 4 packed bytes. Otherwise the copy is
    // skipped quietly.
    if (PackedBuffer(dst, t.image.width(), t.image.height(), 4).valid()) GetNewRGBA32(GlobalEngine().transfer, dst);
}

void CVX_GetNewRGBA24(uint8_t* dst) {
    const TransferState& t = GlobalEngine().transfer;
    // The same check is made as for RGBA32, but with 3 bytes per pixel.
    if (PackedBuffer(dst, t.image.width(), t.image.height(), 3).valid()) GetNewRGBA24(GlobalEngine().transfer, dst);
}

void CVX_GetResizedNewRGBA24(uint8_t* dst, int32_t width, int32_t height) {
    Engine& e = GlobalEngine();
    const HostBuffer host = PackedBuffer(dst, width, height, 3);
    // The caller chooses the size. A buffer that is given but described wrongly sets the failure
    // text, while a missing one just returns.
    if (!Usable(e, host, "GetResizedNewRGB24 Excpt")) return;
    Guarded(e, "GetResizedNewRGB24 Excpt", [&] { GetResizedNewRGBA24(e.transfer, BytePicture::writable(host)); });
}

}  // extern "C"
