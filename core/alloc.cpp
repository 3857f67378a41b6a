#include "core/alloc.h"

#include "platform/memory_status.h"

namespace calv {
namespace {

// Blocks below this size are left to the heap alone: asking the system costs a file read.
constexpr std::size_t kCheckedBlockBytes = std::size_t(64) << 20;

// Blocks from this size on get large-page advice (smaller ones hold no whole large page
// worth the call).
constexpr std::size_t kAdvisedBlockBytes = std::size_t(8) << 20;

int injectedSkip = 0;
int injectedFailures = 0;

}  // namespace

void failBlocksForTesting(int skip, int count) {
    injectedSkip = skip;
    injectedFailures = count;
}

void admitBlock(std::size_t bytes) {
    if (injectedFailures > 0) {
        if (injectedSkip > 0) {
            --injectedSkip;
        } else {
            --injectedFailures;
            throw std::bad_alloc();
        }
    }
    if (bytes >= kCheckedBlockBytes) {
        uint64_t available = platform::availableMemoryBytes();
        if (available != 0 && bytes > available) throw std::bad_alloc();
    }
}

void adviseBlock(void* block, std::size_t bytes) {
    if (block && bytes >= kAdvisedBlockBytes) platform::adviseLargePages(block, bytes);
}

}  // namespace calv
