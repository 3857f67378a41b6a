#include "core/alloc.h"

#include <atomic>
#include <mutex>

#include "platform/memory_status.h"

namespace calv {
namespace {

// Blocks below this size are left to the heap alone: asking the system costs a file read.
constexpr std::size_t kCheckedBlockBytes = std::size_t(64) << 20;

// Blocks from this size on get large-page advice (smaller ones hold no whole large page
// worth the call).
constexpr std::size_t kAdvisedBlockBytes = std::size_t(8) << 20;

// Blocks may be admitted on the worker pool's threads at once: the counts change under a
// lock, and the usual path reads one flag.
std::mutex injectedLock;
int injectedSkip = 0;
int injectedFailures = 0;
std::atomic<bool> injecting{false};

// True when the block being admitted is one the test hook refuses.
bool InjectedFailure() {
    std::lock_guard<std::mutex> hold(injectedLock);
    if (injectedFailures <= 0) return false;
    if (injectedSkip > 0) {
        --injectedSkip;
        return false;
    }
    injecting.store(--injectedFailures > 0, std::memory_order_relaxed);
    return true;
}

}  // namespace

void FailBlocksForTesting(int skip, int count) {
    std::lock_guard<std::mutex> hold(injectedLock);
    injectedSkip = skip;
    injectedFailures = count;
    injecting.store(count > 0, std::memory_order_relaxed);
}

void AdmitBlock(std::size_t bytes) {
    if (injecting.load(std::memory_order_relaxed) && InjectedFailure()) throw std::bad_alloc();
    if (bytes >= kCheckedBlockBytes) {
        uint64_t available = platform::AvailableMemoryBytes();
        if (available != 0 && bytes > available) throw std::bad_alloc();
    }
}

void AdviseBlock(void* block, std::size_t bytes) {
    if (block && bytes >= kAdvisedBlockBytes) platform::AdviseLargePages(block, bytes);
}

}  // namespace calv
