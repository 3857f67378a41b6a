/*
 * Reads memory figures from /proc/meminfo and /proc/self/status, turning their kilobyte values
 * into bytes. ReadKbFields is the shared parser; ReadMemoryStatus and ReadMemoryFigures each pass
 * it their own fields. ReadMemoryFigures also bounds the address space by the RLIMIT_AS soft
 * limit. AdviseLargePages stands apart and only passes advice to madvise.
 */
#include "platform/memory_status.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace calv::platform {
namespace {

// One kilobyte field of a /proc file ("Name:  1234 kB"): its name and where it goes.
struct KBField {
    const char* name;
    uint64_t* out;
};

// Reads the named kilobyte fields of a /proc file in one pass; a field the file lacks
// keeps 0.
template <std::size_t N>
void ReadKbFields(const char* path, const KBField (&fields)[N]) {
    // Zeroing first means a missing file, or a field the file lacks, reads as 0.
    for (const KBField& f : fields) *f.out = 0;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        for (const KBField& f : fields) {
            const std::size_t n = std::strlen(f.name);
            unsigned long long kb = 0;
            // The colon must follow the name directly, so a longer field name that merely starts
            // with this one is not taken; sscanf skips the spaces and stops before the kB unit.
            if (std::strncmp(line, f.name, n) == 0 && line[n] == ':' &&
                std::sscanf(line + n + 1, "%llu", &kb) == 1)
                *f.out = kb;
        }
    }
    std::fclose(file);
}

// The user address space of an x86-64 process: 47 bits.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

}  // namespace

MemoryStatus ReadMemoryStatus() {
    uint64_t available = 0, swapFree = 0;
    ReadKbFields("/proc/meminfo", {KBField{"MemAvailable", &available}, KBField{"SwapFree", &swapFree}});
    // For example, MemAvailable 2000000 kB and SwapFree 500000 kB give 2048000000 and 2560000000
    // bytes.
    return {available * 1024, (available + swapFree) * 1024};
}

uint64_t AvailableMemoryBytes() { return ReadMemoryStatus().withSwapBytes; }

MemoryFigures ReadMemoryFigures() {
    MemoryFigures m;
    ReadKbFields("/proc/meminfo", {KBField{"MemTotal", &m.physicalTotal}, KBField{"MemAvailable", &m.physicalAvailable},
                                   KBField{"SwapTotal", &m.swapTotal}, KBField{"SwapFree", &m.swapFree}});
    m.physicalTotal *= 1024, m.physicalAvailable *= 1024, m.swapTotal *= 1024, m.swapFree *= 1024;

    rlimit limit{};
    m.addressSpaceTotal = kUserAddressSpace;
    // Only a finite soft limit below 2^47 replaces the default; an unlimited or larger limit keeps
    // 2^47.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kUserAddressSpace)
        m.addressSpaceTotal = limit.rlim_cur;
    uint64_t mappedKB = 0;
    ReadKbFields("/proc/self/status", {KBField{"VmSize", &mappedKB}});
    const uint64_t mapped = mappedKB * 1024;
    // Yields 0 rather than an unsigned wraparound when the mapped size exceeds the total.
    m.addressSpaceAvailable = mapped < m.addressSpaceTotal ? m.addressSpaceTotal - mapped : 0;
    return m;
}

void AdviseLargePages(void* block, std::size_t bytes) {
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    // The start rounds up and the end rounds down to 2 MiB boundaries. For example, a 6 MiB block
    // at 0x201000 gives start 0x400000 and end 0x800000, so 4 MiB is advised.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(block) + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(kLargePage - 1);
#ifdef MADV_HUGEPAGE
    // A block that holds no whole large page gets no call; the result is ignored because this is
    // only advice.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)start, (void)end;
#endif
}

}  // namespace calv::platform
