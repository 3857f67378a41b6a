// The host's request to stop a running filter script: the only engine state another
// thread may touch. is_escape reads it; a script that never asks is stopped once the
// request has waited a moment, by the instruction hook and by the pixel functions.
#pragma once
#include <cstdint>

namespace calv {

// From any thread.
void RequestLuaCancel();
// At the start of a run: requests made before it do not count.
void ClearLuaCancel();
// is_escape: true once for each request, which the script then answers itself.
bool TakeLuaCancel();
// True when a request has waited longer than the script is given to answer it.
bool LuaCancelDue();
// The request as a word a compiled pixel loop can poll (nonzero while one waits).
const volatile int32_t* LuaCancelWord();

}  // namespace calv
