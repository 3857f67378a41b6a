/*
 * Writes the paint-script file. PaintScriptPath makes the folder, open writes the header and seed,
 * record appends keyword and value lines, and close may add the end line; each line ends in CR LF.
 */
#include "script/paint_script_writer.h"

#include "platform/folders.h"

namespace calv {

std::string PaintScriptPath(const char* startDir) {
    std::string folder = startDir ? startDir : "";
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += "scripts";
    platform::MakeFolder(folder.c_str());
    return folder + "/luapaint.srp";
}

bool PaintScriptWriter::open(const std::string& path, std::string_view seed) {
    // Closing first means a second open never leaves the earlier FILE open.
    close(false);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    for (std::string_view header : {"1554", "Description", "1", " ", "RandomSeed"}) line(header);
    line(seed);
    return true;
}

void PaintScriptWriter::record(std::string_view keyword, std::span<const std::string_view> values) {
    if (!file_) return;
    line(keyword);
    for (std::string_view v : values) line(v);
}

void PaintScriptWriter::close(bool end) {
    if (!file_) return;
    if (end) line("ScriptEnd");
    std::fclose(file_);  // write errors are the host's to notice in the file
    file_ = nullptr;
}

void PaintScriptWriter::line(std::string_view text) {
    // Reached only with file_ open: open checks fopen's result, and record and close check file_.
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
}

}  // namespace calv
