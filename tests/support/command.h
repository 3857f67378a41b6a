// Running the independent programs that check the files we write (ffprobe, ffmpeg,
// pdfinfo, pdftoppm, pdfimages), and a folder of each test's own for their files.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace calv::test {

// A command's standard output, and whether it exited with 0.
struct CommandOutput {
    bool ok = false;
    std::string out;
};

inline CommandOutput RunCommand(const std::string& command) {
    CommandOutput r;
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return r;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) r.out.append(chunk, n);
    const int status = pclose(pipe);
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// A path quoted for the shell.
inline std::string Quoted(const std::string& path) {
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A binary PPM (P6) or PGM (P5) picture: its size, channels and samples.
struct Pnm {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> data;
    const unsigned char* at(int x, int y) const { return &data[(std::size_t(y) * width + x) * channels]; }
};
inline Pnm ReadPnm(const std::string& path) {
    Pnm p;
    const std::string text = FileText(path);
    char magic[3] = {};
    int maxValue = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%2s %d %d %d%n", magic, &p.width, &p.height, &maxValue, &consumed) != 4) return {};
    p.channels = std::string(magic) == "P6" ? 3 : std::string(magic) == "P5" ? 1 : 0;
    const std::size_t bytes = std::size_t(p.width) * p.height * p.channels;
    if (!p.channels || maxValue != 255 || text.size() < std::size_t(consumed) + 1 + bytes) return {};
    p.data.assign(text.begin() + consumed + 1, text.begin() + std::ptrdiff_t(consumed + 1 + bytes));
    return p;
}

// A fresh folder under the temporary folder, removed with the object: tests run side by
// side in separate processes and must not share files.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "calv_media_XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace calv::test
