// What the host may ask about the system: window colours and metrics, memory, a system
// folder, renaming files.
#pragma once
#include <cstddef>
#include <cstdint>

namespace calv {

// No window system is asked for colours and metrics: a light grey face (240, 240, 240) with
// black text, captions of 23 and 17 pixels and frames of 3, the usual figures of a desktop
// at 96 dots per inch. Colour words hold red in the low byte.
constexpr uint32_t kWindowBackgroundColour = 0x00F0F0F0;
constexpr uint32_t kWindowTextColour = 0x00000000;
constexpr int32_t kWindowCaptionSize = 23;
constexpr int32_t kWindowSmallCaptionSize = 17;
constexpr int32_t kWindowFixedFrameSize = 3;

enum class MemoryFigure { PhysicalTotal, PhysicalAvailable, PageFileTotal, PageFileAvailable, VirtualTotal, VirtualAvailable };

// A byte count in whole mebibytes, truncated, kept to its low 32 bits.
constexpr int32_t WholeMebibytes(uint64_t bytes) { return int32_t(uint32_t(bytes >> 20)); }

// The figure now, in whole mebibytes: physical memory, swap as the page file, the
// process's address space as virtual memory.
int32_t MemoryMebibytes(MemoryFigure figure);

// Copies the system's shared data folder into `text` (capacity bytes, at least 1); returns
// it.
const char* SystemDirectory(char* text, std::size_t capacity);

// Moves the file at `from` to `to`, never over an existing one: true when moved.
bool RenameFile(const char* from, const char* to);

}  // namespace calv
