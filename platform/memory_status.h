// Memory the system can still give this process.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calv::platform {

// Bytes of physical memory and swap available now, or 0 when the system does not say.
uint64_t AvailableMemoryBytes();

// Bytes available now, read in one pass: physical memory alone, and with free swap.
// Zeros when the system does not say.
struct MemoryStatus {
    uint64_t physicalBytes = 0;
    uint64_t withSwapBytes = 0;
};
MemoryStatus ReadMemoryStatus();

// The system's memory in bytes, read in one pass; zeros for what the system does not say.
// Physical memory is the kernel's total and available figures, the page file its swap, and
// the address space the process's limit on it (RLIMIT_AS) or, without one, the 128 TiB
// (2^47 bytes) of user address space of an x86-64 process; what is available of the address
// space is that less what the process has mapped (its VmSize).
struct MemoryFigures {
    uint64_t physicalTotal = 0, physicalAvailable = 0;
    uint64_t swapTotal = 0, swapFree = 0;
    uint64_t addressSpaceTotal = 0, addressSpaceAvailable = 0;
};
MemoryFigures ReadMemoryFigures();

// Asks the system to back the whole 2 MB stretches of a large block with large pages, so
// that filling a fresh picture takes a few hundred page faults instead of tens of
// thousands. Only advice: the block works the same when the system declines.
void AdviseLargePages(void* block, std::size_t bytes);

}  // namespace calv::platform
