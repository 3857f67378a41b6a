// The paint-script file a filter script writes for the host to play back with its own
// brushes: one token a line, CR LF line ends, a six-line header, then records (a keyword
// line and its value lines), and "ScriptEnd" when the script closes the file itself.
// The engine only writes the file; docs/paint-scripts.md says what the records mean.
#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace calv {

// Where a run's paint script goes: scripts/luapaint.srp under the start directory (a
// separator added when the start directory has none at its end), the scripts folder made
// when missing. An empty start directory means the working directory.
std::string PaintScriptPath(const char* startDir);

class PaintScriptWriter {
public:
    PaintScriptWriter() = default;
    PaintScriptWriter(const PaintScriptWriter&) = delete;
    PaintScriptWriter& operator=(const PaintScriptWriter&) = delete;
    ~PaintScriptWriter() { close(false); }

    // Creates (or empties) the file and writes the header with `seed`. An open file is
    // closed first, without its end line. False, and the writer closed, when the file
    // cannot be created.
    bool open(const std::string& path, std::string_view seed);
    bool isOpen() const { return file_ != nullptr; }
    // A keyword line and its value lines; nothing while closed.
    void record(std::string_view keyword, std::span<const std::string_view> values);
    void record(std::string_view keyword, std::initializer_list<std::string_view> values) {
        record(keyword, std::span<const std::string_view>(values.begin(), values.size()));
    }
    // Closes the file, writing "ScriptEnd" first when `end`.
    void close(bool end);

private:
    void line(std::string_view text);
    std::FILE* file_ = nullptr;
};

}  // namespace calv
