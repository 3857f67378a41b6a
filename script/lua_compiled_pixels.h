// The pixel functions of filter scripts written in Lua over FFI pointers to the pictures,
// so that LuaJIT compiles them into a script's own loops instead of crossing into C for
// every pixel. They follow the plain C functions' rules exactly (see lua_pixels.h).
#pragma once

namespace calv {

// The chunk that defines them; it is called with the arguments listed at its top.
const char* CompiledPixelFunctions();

}  // namespace calv
