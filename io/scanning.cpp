/*
 * Keeps the chosen scanner's name in TransferState and checks it against the devices
 * platform::ScannerDevices reports; an empty name means the first device. AcquireScan scans from
 * the stored name and copies the page into a new transfer image.
 */
#include "io/scanning.h"

#include <algorithm>
#include <cstring>

#include "io/transfer_image.h"
#include "platform/scanner.h"

namespace calv {
namespace {
constexpr std::size_t kMaxDeviceName = 1024;
}  // namespace

bool IsScannerThere() { return !platform::ScannerDevices().empty(); }

bool SetScannerDevice(TransferState& transfer, const char* name) {
    const std::size_t length = name ? strnlen(name, kMaxDeviceName) : 0;
    // strnlen stops at the limit, so a length equal to it means there is no terminator within the
    // first 1024 bytes. That name is rejected and the stored one is kept.
    if (length == kMaxDeviceName) return false;
    // The name is stored even when no such device is listed; a null name stores an empty one.
    transfer.scannerDevice.assign(name ? name : "", length);
    const std::vector<std::string> devices = platform::ScannerDevices();
    if (transfer.scannerDevice.empty()) return !devices.empty();
    return std::find(devices.begin(), devices.end(), transfer.scannerDevice) != devices.end();
}

bool SelectScanner(TransferState& transfer) {
    const std::vector<std::string> devices = platform::ScannerDevices();
    if (devices.empty()) return false;
    if (transfer.scannerDevice.empty()) {
        // An empty choice is resolved to the first device and kept from then on.
        transfer.scannerDevice = devices.front();
        return true;
    }
    return std::find(devices.begin(), devices.end(), transfer.scannerDevice) != devices.end();
}

bool AcquireScan(TransferState& transfer) {
    platform::ScannedPage page;
    if (!platform::ScanPage(transfer.scannerDevice, page)) return false;
    // The transfer image is created at the page's size, and the page's pixels are copied into it.
    RGBA32* pixels = CreateNewRGBA(transfer, page.width, page.height);
    std::memcpy(pixels, page.rgba.data(), page.rgba.size());
    return true;
}

}  // namespace calv
