// What the filter-script host keeps between runs.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calv {

struct ScriptState {
    // Reads come from the destination picture while set; cleared when a run starts and
    // left as the last run left it.
    bool singleBuffer = false;
    // Runs scripts without io, os, package, debug and the file loaders.
    bool sandbox = false;

    // For tests and fuzzing: the plain C pixel functions even where compiled ones exist,
    // a Lua memory budget in bytes (0: half the free memory, at most 2 GiB), and a number
    // of Lua instructions after which a script is stopped (0: no limit; the compiler is
    // then off, as compiled code is not counted).
    bool compiledPixels = true;
    size_t memoryBudget = 0;
    int64_t instructionBudget = 0;
};

}  // namespace calv
