// The Lua filter host fed arbitrary scripts: random bytes and mutations of the sample
// filters (scripts/fuzz.sh hands it data/lua besides its corpus), run over a small canvas
// in the sandbox with a small instruction and memory budget. Whatever the script does, the
// run must end, report through the message sink and leave the engine working.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "api/calvcore.h"
#include "engine/engine.h"

namespace {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/calv-lua-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

void Prepare() {
    static bool made = false;
    if (made) return;
    CVX_CreateImage(nullptr, 16, 12, 16, 0);
    CVX_CreateLayer(1, 16, 12);
    CVX_CreateLayer(2, 16, 12);
    CVX_SetLayer(2);
    CVX_IPLAllocSrcBuffer32();
    CVX_IPLAllocDstBuffer32();
    CVX_SetStartDir(scratchFolder().c_str());
    CVX_SetMessageCallback([](int32_t, const char*, const char*, void*) {}, nullptr);
    CVX_SetLuaSandbox(1);
    calv::ScriptState& script = calv::GlobalEngine().script;
    script.instructionBudget = 200000;
    script.memoryBudget = size_t(16) << 20;
    made = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Prepare();
    const std::string path = scratchFolder() + "filter.lua";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CVX_LuaFilterRun(path.c_str(), 500, 500, 500, 500, 500, 500, 1, 1, 1, 0, 1, 0, 1, 0);
    // The engine still answers.
    uint8_t probe[16 * 12 * 4];
    if (CVX_GetRGBA32Layer(probe, 16 * 4, 2) != 12) __builtin_trap();
    return 0;
}
