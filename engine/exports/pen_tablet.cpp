// Exports: Pen tablet: packets of the pen on the host's window.
#include "api/calvcore.h"
#include "brush/tablet.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "platform/pen_packets.h"

using namespace calv;

extern "C" {

int32_t CVX_InitTablet(void* window) {
    Engine& e = globalEngine();
    return guarded(e, "InitTablet Excpt", 0, [&] {
        return InitTablet(e.tablet, platform::systemTabletSource(), reinterpret_cast<uintptr_t>(window));
    });
}

void CVX_CloseTablet(void) { CloseTablet(globalEngine().tablet, platform::systemTabletSource()); }

void CVX_SetTabletOrigin(void) { SetTabletOrigin(globalEngine().tablet, platform::systemTabletSource()); }

int32_t CVX_ReadTabletPackets(void) { return ReadTabletPackets(globalEngine().tablet, platform::systemTabletSource()); }

void CVX_ResetTabletPressure(void) { ResetTabletPressure(globalEngine().tablet, platform::systemTabletSource()); }

int32_t CVX_ReadTabletPressure(uint32_t index) { return ReadTabletPressure(globalEngine().tablet, index); }

int32_t CVX_ReadRawTabletPressure(uint32_t index) { return ReadRawTabletPressure(globalEngine().tablet, index); }

int32_t CVX_IsPacketInvert(uint32_t index) { return IsPacketInvert(globalEngine().tablet, index); }

int32_t CVX_PacketStatus(uint32_t index) { return static_cast<int32_t>(PacketStatus(globalEngine().tablet, index)); }

int32_t CVX_ReadTabletX(uint32_t index) { return ReadTabletX(globalEngine().tablet, index); }

int32_t CVX_ReadTabletY(uint32_t index) { return ReadTabletY(globalEngine().tablet, index); }

}  // extern "C"
