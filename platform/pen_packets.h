// Pen input: where the pen's packets come from. The engine reads packets through this
// interface only, so a test can feed recorded packets; the system's source reads a pen
// through XInput 2 on the host's X window.
#pragma once
#include <cstdint>
#include <optional>

namespace calv::platform {

// Status bits of a packet.
constexpr uint32_t kPenTouching = 1u;  // the pen tip presses on the tablet
constexpr uint32_t kPenEraser = 16u;   // the packet comes from the pen's eraser end

// One pen event: position in screen pixels, pressure counted from the axis minimum.
struct PenPacket {
    uint32_t status = 0;
    int32_t x = 0, y = 0;
    uint32_t pressure = 0;
};

// The pressure axis of the pen, in the device's own units.
struct PressureAxis {
    int32_t minimum = 0, maximum = 0;
};

struct TabletOpening {
    std::optional<PressureAxis> axis;  // nothing: no pen can be read at all
    bool listening = false;            // packets for the window are being queued
};

struct ScreenPoint {
    int32_t x = 0, y = 0;
};

class TabletSource {
public:
    virtual ~TabletSource() = default;
    // Finds a pen and starts queuing its packets for `window` (the host's window id).
    virtual TabletOpening open(uintptr_t window) = 0;
    // Moves up to `max` of the oldest queued packets to `out`; returns how many.
    virtual int32_t fetch(int32_t max, PenPacket* out) = 0;
    // Drops every queued and pending packet.
    virtual void flush() = 0;
    // Stops queuing packets.
    virtual void close() = 0;
    // The screen position of the window's (0, 0), or nothing when it cannot be had.
    virtual std::optional<ScreenPoint> windowOrigin(uintptr_t window) = 0;
};

// The process's source: a pen found through XInput 2 on a display connection of the
// engine's own. libXi is loaded on first use; without it, without a display or without a
// pen, open() finds no pen. Nothing it does waits for input.
TabletSource& SystemTabletSource();

}  // namespace calv::platform
