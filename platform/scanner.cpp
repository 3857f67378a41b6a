#include "platform/scanner.h"

#include <sane/sane.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace calv::platform {
namespace {

// SANE started for the length of one call: its backends are loaded and the configuration
// read at the start, and everything is unloaded at the end.
class Session {
public:
    Session() {
        SANE_Int version = 0;
        started_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~Session() {
        if (started_) sane_exit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

// An open device; whatever scan is under way is cancelled when it closes.
class OpenDevice {
public:
    explicit OpenDevice(const std::string& name) {
        if (sane_open(name.c_str(), &handle_) != SANE_STATUS_GOOD) handle_ = nullptr;
    }
    ~OpenDevice() {
        if (!handle_) return;
        sane_cancel(handle_);
        sane_close(handle_);
    }
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;
    SANE_Handle handle() const { return handle_; }

private:
    SANE_Handle handle_ = nullptr;
};

std::vector<std::string> ListDevices() {
    std::vector<std::string> names;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return names;
    for (const SANE_Device** d = list; *d; ++d)
        if ((*d)->name && (*d)->name[0]) names.emplace_back((*d)->name);
    return names;
}

// Sample i of a line of Depth-bit samples, as 8 bits: 16-bit samples (in the machine's byte
// order) keep their high byte; a 1-bit sample is 0 or 255, a set bit black in grey frames
// and full intensity in colour ones.
template <int Depth>
inline uint8_t Sample8(const uint8_t* line, std::size_t i, bool grey) {
    if constexpr (Depth == 8) {
        return line[i];
    } else if constexpr (Depth == 16) {
        uint16_t v;
        std::memcpy(&v, line + 2 * i, 2);
        return uint8_t(v >> 8);
    } else {
        const bool set = (line[i >> 3] >> (7 - (i & 7))) & 1;
        return set != grey ? 255 : 0;
    }
}

// What one frame carries: all three colours, one grey for all three, or one colour channel
// of a three-pass scan.
enum class Carries { Rgb, Grey, Red, Green, Blue };

template <int Depth>
void ConvertRow(const uint8_t* line, int32_t width, Carries carries, uint8_t* row) {
    switch (carries) {
    case Carries::Rgb:
        for (int32_t x = 0; x < width; ++x, row += 4)
            for (int c = 0; c < 3; ++c) row[c] = Sample8<Depth>(line, std::size_t(x) * 3 + std::size_t(c), false);
        break;
    case Carries::Grey:
        for (int32_t x = 0; x < width; ++x, row += 4) row[0] = row[1] = row[2] = Sample8<Depth>(line, std::size_t(x), true);
        break;
    default: {
        const int c = carries == Carries::Red ? 0 : carries == Carries::Green ? 1 : 2;
        for (int32_t x = 0; x < width; ++x, row += 4) row[c] = Sample8<Depth>(line, std::size_t(x), false);
    }
    }
}

void ConvertRow(const uint8_t* line, int depth, int32_t width, Carries carries, uint8_t* row) {
    if (depth == 8) ConvertRow<8>(line, width, carries, row);
    else if (depth == 16) ConvertRow<16>(line, width, carries, row);
    else ConvertRow<1>(line, width, carries, row);
}

bool DescribeFrame(const SANE_Parameters& p, Carries& carries) {
    switch (p.format) {
    case SANE_FRAME_RGB: carries = Carries::Rgb; break;
    case SANE_FRAME_GRAY: carries = Carries::Grey; break;
    case SANE_FRAME_RED: carries = Carries::Red; break;
    case SANE_FRAME_GREEN: carries = Carries::Green; break;
    case SANE_FRAME_BLUE: carries = Carries::Blue; break;
    default: return false;
    }
    if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
    if (p.pixels_per_line < 1 || p.pixels_per_line > kMaxScanSide || p.lines == 0 || p.lines > kMaxScanSide)
        return false;
    const int64_t channels = carries == Carries::Rgb ? 3 : 1;
    const int64_t needed = (int64_t(p.pixels_per_line) * channels * p.depth + 7) / 8;
    // A line may carry padding after its pixels, but not without bound.
    return p.bytes_per_line >= needed && p.bytes_per_line <= needed + 65536;
}

using Clock = std::chrono::steady_clock;

// Reads the frames of one page into `rgba`. The first frame sets the width and, by the lines
// it brings, the height; the frames of a three-pass scan after it fill their channel.
bool ReadFrames(SANE_Handle h, int32_t& width, int32_t& height, std::vector<uint8_t>& rgba) {
    const Clock::time_point start = Clock::now();
    const auto quiet = std::chrono::seconds(kScanQuietSeconds);
    const auto total = std::chrono::seconds(kScanTotalSeconds);
    std::vector<uint8_t> line;
    bool first = true;
    for (;;) {
        if (sane_start(h) != SANE_STATUS_GOOD) return false;
        SANE_Parameters p{};
        Carries carries = Carries::Rgb;
        if (sane_get_parameters(h, &p) != SANE_STATUS_GOOD || !DescribeFrame(p, carries)) return false;
        if (first) {
            width = p.pixels_per_line;
            height = 0;
            if (p.lines > 0) rgba.reserve(std::size_t(width) * std::size_t(p.lines) * 4);
        } else if (p.pixels_per_line != width) {
            return false;
        }
        // Without blocking reads a silent device is noticed by the clock; a backend that only
        // reads blocking keeps its own time limits.
        const bool nonBlocking = sane_set_io_mode(h, SANE_TRUE) == SANE_STATUS_GOOD;
        SANE_Int fd = -1;
        if (!nonBlocking || sane_get_select_fd(h, &fd) != SANE_STATUS_GOOD) fd = -1;

        const std::size_t rowBytes = std::size_t(width) * 4;
        line.assign(std::size_t(p.bytes_per_line), 0);
        std::size_t filled = 0;
        int32_t row = 0;
        Clock::time_point lastData = Clock::now();
        for (;;) {
            SANE_Int got = 0;
            const SANE_Status status =
                sane_read(h, line.data() + filled, SANE_Int(line.size() - filled), &got);
            if (status == SANE_STATUS_EOF) break;
            // A non-blocking read with nothing ready may say "good" with a length of -1 (the
            // test backend passes on its pipe's answer): nothing came yet.
            if (status == SANE_STATUS_GOOD && got < 0) got = 0;
            if (status != SANE_STATUS_GOOD || std::size_t(got) > line.size() - filled) return false;
            const Clock::time_point now = Clock::now();
            if (now - start > total) return false;
            if (got == 0) {
                if (now - lastData > quiet) return false;
                if (fd >= 0) {
                    fd_set readable;
                    FD_ZERO(&readable);
                    FD_SET(fd, &readable);
                    timeval wait{0, 50000};
                    select(fd + 1, &readable, nullptr, nullptr, &wait);
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                continue;
            }
            lastData = now;
            filled += std::size_t(got);
            if (filled < line.size()) continue;
            filled = 0;
            if (first) {
                if (height >= kMaxScanSide) return false;
                rgba.resize(rgba.size() + rowBytes, 0);
                uint8_t* fresh = rgba.data() + std::size_t(height) * rowBytes;
                for (std::size_t i = 3; i < rowBytes; i += 4) fresh[i] = 255;
                ++height;
            }
            // Later frames bring at most the rows of the first.
            if (row < height) ConvertRow(line.data(), p.depth, width, carries, rgba.data() + std::size_t(row) * rowBytes);
            ++row;
        }
        first = false;
        if (height == 0) return false;
        if (p.last_frame) return true;
    }
}

}  // namespace

std::vector<std::string> ScannerDevices() {
    Session session;
    if (!session.started()) return {};
    return ListDevices();
}

bool ScanPage(const std::string& device, ScannedPage& page) {
    Session session;
    if (!session.started()) return false;
    std::string name = device;
    if (name.empty()) {
        const std::vector<std::string> devices = ListDevices();
        if (devices.empty()) return false;
        name = devices.front();
    }
    OpenDevice open(name);
    if (!open.handle()) return false;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!ReadFrames(open.handle(), width, height, rgba)) return false;
    page.width = width;
    page.height = height;
    page.rgba = std::move(rgba);
    return true;
}

}  // namespace calv::platform
