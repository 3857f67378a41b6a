// Memory the system can still give this process.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calv::platform {

// Bytes of physical memory and swap available now, or 0 when the system does not say.
uint64_t availableMemoryBytes();

// Bytes available now, read in one pass: physical memory alone, and with free swap.
// Zeros when the system does not say.
struct MemoryStatus {
    uint64_t physicalBytes = 0;
    uint64_t withSwapBytes = 0;
};
MemoryStatus memoryStatus();

// Asks the system to back the whole 2 MB stretches of a large block with large pages, so
// that filling a fresh picture takes a few hundred page faults instead of tens of
// thousands. Only advice: the block works the same when the system declines.
void adviseLargePages(void* block, std::size_t bytes);

}  // namespace calv::platform
