// Exports: Paper texture.
#include "api/calvcore.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "mask/texture.h"

using namespace calv;

extern "C" {

uint8_t* CVX_CreateTexture(int32_t slot) {
    Engine& e = GlobalEngine();
    const Layer* layer = e.layers.withPixels(slot);
    // A slot without pixels returns null before any texture is built. Null is also the default
    // result given to Guarded.
    if (!layer) return nullptr;
    return Guarded(e, "CreateTexture Excpt", static_cast<uint8_t*>(nullptr),
                   [&] { return CreateTexture(e.canvas, e.mask, layer->pixels()); });
}

// Deletion acts on the mask state only.
void CVX_DeleteTexture(void) { DeleteTexture(GlobalEngine().mask); }

}  // extern "C"
