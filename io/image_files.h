// Image files for the host: reading into the transfer image or a host buffer, writing host
// buffers and the flattened page, resolutions, thumbnails and web pictures.
#pragma once
#include <cstdint>

#include "core/canvas_state.h"
#include "core/picture_view.h"
#include "core/pixel.h"
#include "io/io_state.h"
#include "layers/layer_state.h"

namespace calv {

// Reads any supported file into the transfer image; metafiles render at the canvas size
// over the paint colour. False when the file cannot be read.
bool ReadFromFile(TransferState& transfer, const CanvasState& canvas, RGBA64 paint, const char* path);
// Copies the file's pixels into dst (a view of 3 or 4 channels) only when its size is
// exactly dst's.
bool ReadFromFileInto(const CanvasState& canvas, RGBA64 paint, BytePicture dst, const char* path);
// The file's resolution in dots per inch, snapped to 72, 96, 150, 200, 300, 450 or 600.
int32_t GetDPIFromFile(const char* path);
// Writes a host picture (a view of 3 or 4 channels) in the format its extension names.
bool WriteToFile(ConstBytePicture pixels, const char* path, const char* extension, int32_t dpi);
// Writes the flattened page one row at a time. Throws std::bad_alloc.
bool SavePageToFile(const CanvasState& canvas, const LayerState& layers, const char* path, const char* extension,
                    int32_t dpi, int32_t channels);
// A 24-bit BMP fitting 100 x 100 / a JPEG (quality 75) fitting maxWidth x maxHeight,
// never enlarged.
bool MakeThumbnail(const char* source, const char* destination);
bool MakeWebPic(const char* source, const char* destination, int32_t maxWidth, int32_t maxHeight);

}  // namespace calv
