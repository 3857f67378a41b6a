// The engine's one random generator: a linear congruential generator, so that brushes and
// effects are reproducible for a seed.
#pragma once
#include <cstdint>

namespace calv {

class RandomGenerator {
public:
    RandomGenerator() = default;
    explicit RandomGenerator(uint32_t s) : x_(s) {}
    void seed(uint32_t s) { x_ = s; }
    // x = x * 214013 + 2531011 (mod 2^32); the draw is bits 16..30, 0..32767.
    int32_t draw() {
        x_ = x_ * 214013u + 2531011u;
        return int32_t((x_ >> 16) & 32767u);
    }
    // A uniform value in [0, 1): two draws make 30 bits.
    double unit() {
        const int32_t high = draw();
        return (double(high) * 32768.0 + double(draw())) / 1073741824.0;
    }

private:
    uint32_t x_ = 1;
};

}  // namespace calv
