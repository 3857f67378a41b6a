// Helpers shared by the exports of every subsystem.
#pragma once
#include <cstdint>

#include "core/host_buffer.h"
#include "engine/engine.h"

namespace calv {

// Flags from the host are tested on their low byte only.
constexpr bool flagSet(int32_t flag) { return uint8_t(flag) != 0; }
// 8-bit channel arguments are taken by their low byte.
constexpr uint8_t byteArg(int32_t v) { return uint8_t(v); }

// Whether an export may use a host buffer. One given but described wrongly also sets the
// export's failure text; a missing one is refused quietly.
inline bool usable(Engine& engine, const HostBuffer& buffer, const char* failureText) {
    if (buffer.wrong()) setLastError(engine.process, failureText);
    return buffer.valid();
}

}  // namespace calv
