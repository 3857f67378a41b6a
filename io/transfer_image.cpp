/*
 * Keeps the transfer image, one RGBA32 plane in TransferState, and moves it between the host and
 * the layers. CreateNewRGBA gives the host a buffer to fill. The other calls read it: a
 * transparency test, a masked load into a layer, raw 32-bit or 24-bit copies, and a resampled
 * 24-bit copy. The copying readers do nothing for an empty plane or a null destination.
 */
#include "io/transfer_image.h"

#include <cstring>
#include <vector>

#include "core/convert.h"
#include "core/picture_view.h"
#include "imaging/resample.h"
#include "layers/masked_load.h"

namespace calv {

RGBA32* CreateNewRGBA(TransferState& transfer, int32_t width, int32_t height) {
    TransferState& t = transfer;
    // Releasing first means the old and new pixels are never held together. If allocate throws,
    // the image stays empty with the new size already recorded.
    t.image.release();
    t.width = width, t.height = height;
    t.image.allocate(width, height);
    return t.image.data();
}

void DeleteNewRGBA(TransferState& transfer) { transfer.image.release(); }

bool IsNewRGBATransparent(const TransferState& transfer) {
    const Plane<RGBA32>& img = transfer.image;
    const RGBA32* p = img.data();
    // An empty image has no pixels to test, so it reads as opaque.
    for (std::size_t i = 0, n = img.pixelCount(); i < n; ++i)
        if (p[i].a < 255) return true;
    return false;
}

void SetInNewRGBA(const TransferState& transfer, const MaskState& mask, Layer* layer) {
    const Plane<RGBA32>& img = transfer.image;
    if (img.empty() || !layer) return;
    LoadRGBA32Layer(mask, reinterpret_cast<const uint8_t*>(img.data()), img.width() * 4, *layer, 0, 0, img.width(),
                    img.height(), true);
}

void GetNewRGBA32(const TransferState& transfer, uint8_t* dst) {
    const Plane<RGBA32>& img = transfer.image;
    if (dst && !img.empty()) std::memcpy(dst, img.data(), img.bytes());
}

void GetNewRGBA24(const TransferState& transfer, uint8_t* dst) {
    const Plane<RGBA32>& img = transfer.image;
    if (dst && !img.empty()) RGBA32ToRGB24(reinterpret_cast<const uint8_t*>(img.data()), dst, int64_t(img.pixelCount()));
}

void GetResizedNewRGBA24(const TransferState& transfer, BytePicture dst) {
    const Plane<RGBA32>& img = transfer.image;
    if (dst.empty() || dst.channels != 3 || img.empty()) return;
    const int32_t width = dst.width, height = dst.height;
    Plane<RGBA32> scaled;
    scaled.allocate(width, height);
    // A failed resample returns before any row is written, so dst is left untouched.
    if (!ResamplePicture(ConstBytePicture::packed(reinterpret_cast<const uint8_t*>(img.data()), img.width(), img.height(), 4),
                         BytePicture::packed(reinterpret_cast<uint8_t*>(scaled.data()), width, height, 4)))
        return;
    // Converted row by row because dst may have a stride wider than its row, while scaled is
    // packed.
    for (int32_t y = 0; y < height; ++y)
        RGBA32ToRGB24(reinterpret_cast<const uint8_t*>(scaled.row(y)), dst.row(y), width);
}

}  // namespace calv
