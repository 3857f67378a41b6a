// The brush engine's random byte tables, drawn from the engine's one generator, so that a
// tool is reproducible for a seed.
#pragma once
#include <cstdint>
#include <memory>

#include "core/random.h"

namespace calv {

struct RandomByteTable {
    std::unique_ptr<uint8_t[]> data;
    int32_t limit = 0;
    int32_t seed = 0;
    int32_t length = 0;
};

// Builds `table` with `length` bytes of (draw mod limit), low 8 bits, from `random`
// reseeded with `seed`; skipped when the table already matches. False when the table
// could not be had (it is then empty).
bool MakeRandArrayByte(RandomGenerator& random, uint32_t seed, RandomByteTable& table, int32_t limit, int32_t length);
void DeleteRandArrayByte(RandomByteTable& table);

}  // namespace calv
