// Exports: Pen tablet: packets of the pen on the host's window.
#include "api/calvcore.h"
#include "brush/tablet.h"
#include "core/host_buffer.h"
#include "engine/engine.h"
#include "engine/exports/support.h"
#include "platform/pen_packets.h"

using namespace calv;

extern "C" {

// The window handle is passed as an integer through uintptr_t. Each call that needs the platform
// asks for platform::SystemTabletSource() again.
int32_t CVX_InitTablet(void* window) {
    Engine& e = GlobalEngine();
    return Guarded(e, "InitTablet Excpt", 0, [&] {
        return InitTablet(e.tablet, platform::SystemTabletSource(), reinterpret_cast<uintptr_t>(window));
    });
}

void CVX_CloseTablet(void) { CloseTablet(GlobalEngine().tablet, platform::SystemTabletSource()); }

void CVX_SetTabletOrigin(void) { SetTabletOrigin(GlobalEngine().tablet, platform::SystemTabletSource()); }

// Returns ReadTabletPackets' count as it stands.
int32_t CVX_ReadTabletPackets(void) { return ReadTabletPackets(GlobalEngine().tablet, platform::SystemTabletSource()); }

void CVX_ResetTabletPressure(void) { ResetTabletPressure(GlobalEngine().tablet, platform::SystemTabletSource()); }

// The index-based reads take only the tablet state, with no platform source. The index is
// unsigned, so a negative host value arrives as a large number.
int32_t CVX_ReadTabletPressure(uint32_t index) { return ReadTabletPressure(GlobalEngine().tablet, index); }

int32_t CVX_ReadRawTabletPressure(uint32_t index) { return ReadRawTabletPressure(GlobalEngine().tablet, index); }

int32_t CVX_IsPacketInvert(uint32_t index) { return IsPacketInvert(GlobalEngine().tablet, index); }

// The status value is cast to int32 for the host.
int32_t CVX_PacketStatus(uint32_t index) { return static_cast<int32_t>(PacketStatus(GlobalEngine().tablet, index)); }

int32_t CVX_ReadTabletX(uint32_t index) { return ReadTabletX(GlobalEngine().tablet, index); }

int32_t CVX_ReadTabletY(uint32_t index) { return ReadTabletY(GlobalEngine().tablet, index); }

}  // extern "C"
