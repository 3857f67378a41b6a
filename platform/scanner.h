// Scanners, reached through SANE: the devices its backends find, and one page scanned from
// one of them. Every call starts SANE and stops it again before returning, so nothing stays
// loaded between scans and a change of the system's scanner configuration is seen at the
// next call. (SANE settles which folder it reads its configuration from, SANE_CONFIG_DIR or
// its default, once a process, at the first call.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace calv::platform {

// A scanned page: width x height pixels of bytes R, G, B, A, rows packed, top row first,
// every alpha 255. Grey and line-art pages come out as grey colours (a set line-art bit is
// black); 16-bit samples keep their high byte.
struct ScannedPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// The largest side of a page we take: a longer scan is refused.
constexpr int32_t kMaxScanSide = 10000;

// The names of the devices the backends find now (e.g. "test:0"), in their order; empty
// when there is none or SANE cannot start. Network scanners are included: how long looking
// for them may take is up to their backend's own time limits.
std::vector<std::string> ScannerDevices();

// Scans one page from `device` (empty: the first device found) with the device's own
// settings. Reading stops, and the scan fails, when the device sends nothing for
// kScanQuietSeconds or the page takes longer than kScanTotalSeconds. False (and `page`
// untouched) when there is no such device, the scan fails or the page is too large.
constexpr int kScanQuietSeconds = 30;
constexpr int kScanTotalSeconds = 600;
bool ScanPage(const std::string& device, ScannedPage& page);

}  // namespace calv::platform
