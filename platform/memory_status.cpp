#include "platform/memory_status.h"

#include <cstdio>
#include <cstring>
#include <sys/mman.h>

namespace calv::platform {
namespace {

// Reads the kilobyte figures of MemAvailable and SwapFree from /proc/meminfo.
void meminfoKB(uint64_t& available, uint64_t& swapFree) {
    available = swapFree = 0;
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return;
    char line[256];
    auto field = [&line](const char* key, uint64_t& out) {
        const std::size_t n = std::strlen(key);
        unsigned long long kb = 0;
        if (std::strncmp(line, key, n) == 0 && line[n] == ':' && std::sscanf(line + n + 1, "%llu", &kb) == 1)
            out = kb;
    };
    while (std::fgets(line, sizeof line, f)) {
        field("MemAvailable", available);
        field("SwapFree", swapFree);
    }
    std::fclose(f);
}

}  // namespace

MemoryStatus memoryStatus() {
    uint64_t available = 0, swapFree = 0;
    meminfoKB(available, swapFree);
    return {available * 1024, (available + swapFree) * 1024};
}

uint64_t availableMemoryBytes() { return memoryStatus().withSwapBytes; }

void adviseLargePages(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)start, (void)end;
#endif
}

}  // namespace calv::platform
