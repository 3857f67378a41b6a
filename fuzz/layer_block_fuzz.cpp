// Feeds arbitrary bytes to the loader of stored (deflated RGBA32) layer blocks. The first
// byte picks the layer's size; the rest is the block.
#include <cstddef>
#include <cstdint>

#include "layers/layer_table.h"
#include "layers/masked_load.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    calv::LayerState layers;
    calv::MaskState mask;
    const int32_t side = 1 + data[0] % 64;
    if (!calv::CreateLayer(layers, 2, side, side, nullptr)) return 0;
    calv::LoadRGBA32LayerCompressed(mask, data + 1, int32_t(size - 1), layers.table[2]);
    return 0;
}
