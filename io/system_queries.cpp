/*
 * Answers the host's system questions by handing them to the platform layer. Each memory query
 * reads all figures once and converts the one asked for to whole mebibytes. The system folder is
 * copied into the caller's buffer, and renames refuse to overwrite.
 */
#include "io/system_queries.h"

#include <cstdio>

#include "platform/folders.h"
#include "platform/memory_status.h"

namespace calv {

int32_t MemoryMebibytes(MemoryFigure figure) {
    const platform::MemoryFigures m = platform::ReadMemoryFigures();
    switch (figure) {
    case MemoryFigure::PhysicalTotal: return WholeMebibytes(m.physicalTotal);
    case MemoryFigure::PhysicalAvailable: return WholeMebibytes(m.physicalAvailable);
    case MemoryFigure::PageFileTotal: return WholeMebibytes(m.swapTotal);
    case MemoryFigure::PageFileAvailable: return WholeMebibytes(m.swapFree);
    case MemoryFigure::VirtualTotal: return WholeMebibytes(m.addressSpaceTotal);
    case MemoryFigure::VirtualAvailable: return WholeMebibytes(m.addressSpaceAvailable);
    }
    // Reached only for a value outside the enumeration, which reads as zero.
    return 0;
}

const char* SystemDirectory(char* text, std::size_t capacity) {
    std::snprintf(text, capacity, "%s", platform::kSystemFolder);
    return text;
}

bool RenameFile(const char* from, const char* to) { return platform::RenameNoReplace(from, to); }

}  // namespace calv
