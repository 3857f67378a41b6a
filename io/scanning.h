// Pages from a scanner into the transfer image.
#pragma once
#include "io/io_state.h"

namespace calv {

// Whether a scanner is there now.
bool IsScannerThere();
// Names the device later scans come from (null or empty: the first one found). Longer names
// than a device can have are refused and change nothing. True when that device is there now.
bool SetScannerDevice(TransferState& transfer, const char* name);
// Chooses the device scans come from: the one named, else the first found, which is then
// kept by name. False when it is not there; nothing changes then.
bool SelectScanner(TransferState& transfer);
// Scans one page from the chosen device into the transfer image, every alpha 255. False
// when nothing was scanned: the transfer image is then as it was. Throws std::bad_alloc
// when the page is scanned but the image cannot be had.
bool AcquireScan(TransferState& transfer);

}  // namespace calv
