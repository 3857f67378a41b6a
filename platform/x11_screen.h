// The screen through X11, on the engine's own connection: capture of the whole screen,
// whether a compositing manager runs, and whether the screen's configuration changed.
// Without a display each answers "nothing".
#pragma once
#include <cstdint>
#include <functional>

namespace calv::platform {

// Gives room for a width x height RGBA32 picture (rows width x 4 bytes), or null.
using PictureRoom = std::function<uint8_t*(int32_t width, int32_t height)>;

// Reads the default screen's root window into the room `room` gives, as R, G, B with alpha
// 255; false without a display or when the screen cannot be read (nothing asked of room).
bool CaptureScreen(const PictureRoom& room);

// Whether the default screen's compositing-manager selection has an owner.
bool CompositionEnabled();

// Whether screen-change notices arrived on the engine's connection since the last call.
// The first call that opens the connection starts listening; nothing without a display.
bool TakeDisplayChanges();

}  // namespace calv::platform
