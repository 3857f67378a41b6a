// Lua filter scripts: a script file run over the canvas. It reads the source picture (the
// effects' source work image), writes the destination picture (the destination work
// image), may read and write the mask, read the brush colours, lay results into the
// current layer as it goes, and write a paint script. When it ends without error the
// destination picture is laid into the current layer through the mask.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "effects/effect_call.h"
#include "script/script_state.h"

namespace calv {

struct LuaFilterArgs {
    const char* path = nullptr;
    std::array<int32_t, 6> sliders{};  // per mille; the script sees them x 0.001
    std::array<int32_t, 2> styles{};   // zero-based choices; the script sees them plus 1
    std::array<int32_t, 6> flags{};    // only the low byte counts
};

// What else a script may read: the brush colours (8-bit components) and where its paint
// script goes.
struct LuaFilterSetup {
    std::array<uint8_t, 3> colour{};
    std::array<std::array<uint8_t, 3>, 4> banks{};
    std::string startDir;
};

struct LuaFilterOutcome {
    bool ran = false;        // false: no work images, nothing happened
    bool succeeded = false;  // the script ended without error and its picture was laid
    std::string error;       // Lua's message when it did not
};

LuaFilterOutcome RunLuaFilter(const EffectTarget& target, ScriptState& state, const LuaFilterArgs& args,
                              const LuaFilterSetup& setup);

// The caption of the message a failed script sends the host.
inline constexpr const char* kLuaErrorCaption = "Lua Script Error";

// Which Lua the library was built with: "LuaJIT" (pixel functions compiled into the
// scripts) or "Lua 5.1".
const char* LuaEngineName();

}  // namespace calv
