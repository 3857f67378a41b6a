/*
 * Tracks a pen tablet through a platform source. InitTablet opens the source for a window and
 * derives a pressure scale from the axis range. Each ReadTabletPackets call then refills the
 * packet buffer, and the per-index readers return scaled pressure, status, the eraser flag and
 * window-relative positions. Apart from the raw pressure reader, they see only packets below the
 * last read's count.
 */
#include "brush/tablet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace calv {
namespace {

// Truncates toward zero; a product beyond int32 (a pressure range of 0 makes the scale
// infinite) saturates, and NaN reads as 0.
int32_t Truncated(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t Scaled(const TabletState& tablet, const platform::PenPacket& p) {
    // The pressure is not offset by the axis minimum: with a range of 1023 (scale 100/1023), a
    // pressure of 512 gives 50.
    return Truncated(static_cast<float>(p.pressure) * tablet.pressureScale);
}

const platform::PenPacket* Fetched(const TabletState& tablet, uint32_t index) {
    // A closed tablet or an index at or past the last read's count gives null, which the readers
    // turn into 0.
    if (!tablet.open || index >= static_cast<uint32_t>(tablet.packetCount)) return nullptr;
    return &tablet.packets[index];
}

}  // namespace

int32_t InitTablet(TabletState& tablet, platform::TabletSource& source, uintptr_t window) {
    tablet.window = window;
    const platform::TabletOpening opening = source.open(window);
    // The source listens to one window at a time: a new opening replaces the last one.
    tablet.open = opening.axis && opening.listening;
    // Without a pressure axis the pressure fields keep their old values and 0 is returned.
    if (!opening.axis) return 0;
    tablet.pressureMin = opening.axis->minimum;
    tablet.pressureMax = opening.axis->maximum;
    // The range is taken in unsigned arithmetic, so a maximum below the minimum wraps rather than
    // overflowing.
    const uint32_t range = static_cast<uint32_t>(tablet.pressureMax) - static_cast<uint32_t>(tablet.pressureMin);
    tablet.pressureRange = static_cast<int32_t>(range);
    tablet.pressureScale = 100.0f / static_cast<float>(range);
    // Reports a full read's packet count while listening, and 1 when there is an axis but no
    // listening.
    return tablet.open ? kTabletPacketsPerRead : 1;
}

void CloseTablet(TabletState& tablet, platform::TabletSource& source) {
    if (!tablet.open) return;
    source.close();
    tablet.open = false;
}

void SetTabletOrigin(TabletState& tablet, platform::TabletSource& source) {
    if (!tablet.open) return;
    if (const auto origin = source.windowOrigin(tablet.window)) tablet.origin = *origin;
}

int32_t ReadTabletPackets(TabletState& tablet, platform::TabletSource& source) {
    int32_t count = 0;
    // The source's count is clamped into 0..kTabletPacketsPerRead so index checks against
    // packetCount stay inside the buffer; a closed tablet gets a count of 0.
    if (tablet.open) count = std::clamp(source.fetch(kTabletPacketsPerRead, tablet.packets.data()), 0,
                                        kTabletPacketsPerRead);
    tablet.packetCount = count;
    return count;
}

void ResetTabletPressure(TabletState& tablet, platform::TabletSource& source) {
    tablet.lastPressure = kTabletStartPressure;
    // Flushing drops packets already queued, so reading starts from the start pressure.
    if (tablet.open) source.flush();
}

int32_t ReadTabletPressure(TabletState& tablet, uint32_t index) {
    if (!tablet.open) return tablet.lastPressure;
    if (const platform::PenPacket* p = Fetched(tablet, index)) {
        // A fetched packet reads as at least 1, so a touching pen never reports zero pressure.
        tablet.lastPressure = std::max(Scaled(tablet, *p), 1);
        return tablet.lastPressure;
    }
    // Past the fetched packets the pressure ramps up by one step per call and stops at full
    // pressure; each call returns the value from before its step.
    const int32_t pressure = tablet.lastPressure;
    tablet.lastPressure = pressure > kTabletFullPressure - kTabletPressureStep ? kTabletFullPressure
                                                                                  : pressure + kTabletPressureStep;
    return pressure;
}

int32_t ReadRawTabletPressure(const TabletState& tablet, uint32_t index) {
    // Bounded by the buffer's size rather than the packet count, so this may return packets left
    // by an earlier, larger read.
    if (!tablet.open || index >= tablet.packets.size()) return 0;
    return Scaled(tablet, tablet.packets[index]);
}

int32_t IsPacketInvert(const TabletState& tablet, uint32_t index) {
    const platform::PenPacket* p = Fetched(tablet, index);
    // 1 only for a fetched packet whose status carries the eraser bit.
    return p && (p->status & platform::kPenEraser) ? 1 : 0;
}

uint32_t PacketStatus(const TabletState& tablet, uint32_t index) {
    const platform::PenPacket* p = Fetched(tablet, index);
    return p ? p->status : 0;
}

// Positions wrap as the host's 32-bit arithmetic would rather than overflow.
int32_t ReadTabletX(const TabletState& tablet, uint32_t index) {
    const platform::PenPacket* p = Fetched(tablet, index);
    return p ? static_cast<int32_t>(static_cast<uint32_t>(p->x) - static_cast<uint32_t>(tablet.origin.x)) : 0;
}

int32_t ReadTabletY(const TabletState& tablet, uint32_t index) {
    const platform::PenPacket* p = Fetched(tablet, index);
    return p ? static_cast<int32_t>(static_cast<uint32_t>(p->y) - static_cast<uint32_t>(tablet.origin.y)) : 0;
}

}  // namespace calv
