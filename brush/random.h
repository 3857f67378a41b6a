// The brush engine's random numbers: one linear congruential generator and the byte
// tables drawn from it, so that a tool is reproducible for a seed.
#pragma once
#include <cstdint>
#include <memory>

namespace calv {

class RandomGenerator {
public:
    void seed(uint32_t s) { x_ = s; }
    // x = x * 214013 + 2531011 (mod 2^32); the draw is bits 16..30, 0..32767.
    int32_t draw() {
        x_ = x_ * 214013u + 2531011u;
        return int32_t((x_ >> 16) & 32767u);
    }

private:
    uint32_t x_ = 1;
};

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
