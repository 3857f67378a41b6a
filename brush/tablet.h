// Pen tablet state and the arithmetic the host reads packets through: positions relative to
// the host window, the eraser flag, pressure scaled to 1..100 and a ramp when no packet
// is at hand.
#pragma once
#include <array>
#include <cstdint>

#include "platform/pen_packets.h"

namespace calv {

constexpr int32_t kTabletPacketsPerRead = 256;
constexpr int32_t kTabletStartPressure = 10;   // the pressure after a reset
constexpr int32_t kTabletPressureStep = 25;    // the ramp's rise per read without a packet
constexpr int32_t kTabletFullPressure = 100;

struct TabletState {
    bool open = false;      // packets are being queued for `window`
    uintptr_t window = 0;   // the host window given at the last initialisation
    platform::ScreenPoint origin;  // the window's (0, 0) on the screen; (0, 0) until set
    int32_t pressureMin = 0, pressureMax = 0, pressureRange = 0;
    float pressureScale = 0.0f;  // 100 / range, the range read as unsigned
    std::array<platform::PenPacket, kTabletPacketsPerRead> packets{};
    int32_t packetCount = 0;
    int32_t lastPressure = kTabletFullPressure;
};

// Finds the pen and starts queuing packets for `window`. 0 when no pressure axis can be
// read; otherwise nonzero: the packets a read can hold when the source listens, else 1.
// A second initialisation listens to its window in place of the first one's.
int32_t InitTablet(TabletState& tablet, platform::TabletSource& source, uintptr_t window);
void CloseTablet(TabletState& tablet, platform::TabletSource& source);
// Reads where the window's (0, 0) is on the screen; the host calls it when its window moves.
void SetTabletOrigin(TabletState& tablet, platform::TabletSource& source);
// Replaces the packets with up to 256 of the oldest queued ones; returns how many.
int32_t ReadTabletPackets(TabletState& tablet, platform::TabletSource& source);
// The ramp starts again from 10 and the queue is emptied.
void ResetTabletPressure(TabletState& tablet, platform::TabletSource& source);

// Pressure 1..100 of packet `index`; past the packets, the ramp: the pressure reported last,
// which then rises by 25 to at most 100 for the next read. Without a tablet, the pressure
// reported last, unchanged.
int32_t ReadTabletPressure(TabletState& tablet, uint32_t index);
// The scaled pressure of any of the 256 packets, without raising 0 and without changing
// the pressure reported last; 0 without a tablet.
int32_t ReadRawTabletPressure(const TabletState& tablet, uint32_t index);
// 1 when packet `index` comes from the eraser end.
int32_t IsPacketInvert(const TabletState& tablet, uint32_t index);
uint32_t PacketStatus(const TabletState& tablet, uint32_t index);
// Packet position in the window's pixels; 0 past the packets or without a tablet.
int32_t ReadTabletX(const TabletState& tablet, uint32_t index);
int32_t ReadTabletY(const TabletState& tablet, uint32_t index);

}  // namespace calv
