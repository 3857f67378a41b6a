// The transfer image: pictures from files (and later the clipboard, screen and scanner)
// pass through it on their way into the canvas or back to the host.
#pragma once
#include <cstdint>
#include <string>

#include "core/pixel.h"
#include "core/plane.h"

namespace calv {

struct TransferState {
    Plane<RGBA32> image;  // empty when there is none
    // The size last made, kept after the image is deleted.
    int32_t width = 0, height = 0;
    // The scanner pages are acquired from, by device name; empty: the first one found.
    std::string scannerDevice;
};

}  // namespace calv
