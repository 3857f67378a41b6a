// The X11 clipboard (the CLIPBOARD selection) for pictures.
//
// Offering: X has no clipboard store; the owner of the selection hands the data to each
// program that asks for it. So an offer starts a small owner: a thread with its own
// connection and an unmapped window that owns CLIPBOARD and answers requests for
// TARGETS, TIMESTAMP and the offered types (data over 256 KB goes in INCR chunks) until
// another program takes the selection, a new offer replaces it, or the library unloads;
// each of those ends the thread and joins it.
//
// Reading: on the engine's own connection the TARGETS are asked first, then the picture
// types in order of preference; INCR transfers are followed. Every wait ends after 2 s.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calv::platform {

struct ClipboardOffer {
    std::string type;  // a MIME type, e.g. "image/png"
    std::vector<uint8_t> data;
};

// Takes the selection for `offers` (replacing an earlier offer); false without a display
// or when the selection could not be taken.
bool OfferClipboard(std::vector<ClipboardOffer> offers);
// Ends the owner, if one runs (the selection is then released).
void StopClipboardOwner();

enum class ClipboardRead { noDisplay, nothing, read };
// Fetches the clipboard's picture types in the order image/png, image/bmp, image/jpeg,
// then any other image/* type offered, handing each to `accept` until it takes one:
// read when one was taken, nothing when no picture type was offered or none was taken.
ClipboardRead ReadClipboardPicture(const std::function<bool(const std::string& type, const std::vector<uint8_t>& data)>& accept);

}  // namespace calv::platform
