/*
 * Captures the root window of the engine's X connection as RGBA rows and reports the screen's
 * compositing and size-change state. CaptureScreen first tries CaptureShared, where the server
 * writes the image into a shared-memory segment, and falls back to XGetImage only when that path
 * got no image. Both paths ask the caller's PictureRoom for room of width by height and fill it
 * through ToRgba. Channel turns a visual's colour masks into shifts and widths for layouts ToRgba
 * cannot copy byte by byte. TakeDisplayChanges drains the RandR screen-change notices that
 * EngineDisplay's connection listens for.
 */
#include "platform/x11_screen.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <string>

#include "platform/x11_display.h"

namespace calv::platform {
namespace {

using namespace x11;

// The position and width of a channel in a pixel value, from its mask.
struct Channel {
    int shift = 0, bits = 0;
    // The shift counts the mask's trailing zero bits and the width counts the run of ones after
    // them, so mask 0xf800 gives shift 11 and bits 5. A zero mask leaves both at 0, and from()
    // then yields 0.
    explicit Channel(unsigned long mask) {
        if (!mask) return;
        while (!(mask & 1)) mask >>= 1, ++shift;
        while (mask & 1) mask >>= 1, ++bits;
    }
    uint8_t from(unsigned long pixel) const {
        if (bits == 0) return 0;
        const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        // Channels of 8 bits or more keep their top 8 bits. Narrower ones are scaled so their
        // largest value becomes 255: with 5 bits, 31 gives 31*255/31 = 255 and 16 gives 16*255/31
        // = 131.
        return bits >= 8 ? uint8_t(v >> (bits - 8)) : uint8_t(v * 255 / ((1ul << bits) - 1));
    }
};

// Copies an image of the root window into RGBA32 rows. The common 24- and 32-bit layout
// (blue in the low byte) is read directly; others go through XGetPixel.
void ToRgba(XImage* image, uint8_t* out) {
    const int w = image->width, h = image->height;
    // In this layout each pixel's bytes lie in memory as blue, green, red, unused, so the loop
    // below swaps them into R, G, B order.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                        image->blue_mask == 0xff && image->byte_order == LSBFirst;
    const Channel r(image->red_mask), g(image->green_mask), b(image->blue_mask);
    for (int y = 0; y < h; ++y) {
        // Output rows are packed at w*4 bytes, while source rows advance by bytes_per_line, which
        // may include padding.
        uint8_t* o = out + std::size_t(y) * std::size_t(w) * 4;
        if (direct) {
            const uint8_t* row = reinterpret_cast<const uint8_t*>(image->data) + std::size_t(y) * image->bytes_per_line;
            for (int x = 0; x < w; ++x, o += 4, row += 4) o[0] = row[2], o[1] = row[1], o[2] = row[0], o[3] = 255;
        } else {
            for (int x = 0; x < w; ++x, o += 4) {
                const unsigned long p = XGetPixel(image, x, y);
                o[0] = r.from(p), o[1] = g.from(p), o[2] = b.from(p), o[3] = 255;
            }
        }
    }
}

// Through a shared-memory segment the server writes into; null when the extension is
// missing or the server cannot attach the segment (a server on another machine).
bool CaptureShared(Display* d, Window root, int w, int h, const PictureRoom& room, bool& done) {
    // `done` tells the caller an image came from the server, so the XGetImage fallback does not
    // run and room is not asked for twice.
    done = false;
    if (!XShmQueryExtension(d)) return false;
    const int screen = DefaultScreen(d);
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(d, DefaultVisual(d, screen), unsigned(DefaultDepth(d, screen)), ZPixmap, nullptr,
                                    &info, unsigned(w), unsigned(h));
    if (!image) return false;
    info.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(h), IPC_CREAT | 0600);
    if (info.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    if (info.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(info.shmid, IPC_RMID, nullptr);
        // Data is cleared so that XDestroyImage does not free the shared segment's memory as its
        // own.
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    info.readOnly = False;
    // Errors are reset first so LastError reports only the attach. A server that cannot reach the
    // segment fails here, and the caller falls back.
    ResetErrors(d);
    const bool attached = XShmAttach(d, &info) && LastError(d) == 0;
    // The segment goes away with its last user, whatever happens below.
    shmctl(info.shmid, IPC_RMID, nullptr);
    bool ok = false;
    if (attached) {
        ok = XShmGetImage(d, root, image, 0, 0, AllPlanes) && LastError(d) == 0;
        if (ok) {
            // `done` is set before asking for room, so that a null room ends the capture as a
            // failure instead of leading to a retry.
            done = true;
            uint8_t* out = room(w, h);
            if (out) ToRgba(image, out);
            ok = out != nullptr;
        }
        XShmDetach(d, &info);
        // The sync makes the server detach before the segment is unmapped below.
        XSync(d, False);
    }
    shmdt(info.shmaddr);
    image->data = nullptr;
    XDestroyImage(image);
    return ok;
}

}  // namespace

bool CaptureScreen(const PictureRoom& room) {
    Display* d = EngineDisplay();
    if (!d) return false;
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, root, &a) || a.width <= 0 || a.height <= 0) return false;
    bool done = false;
    const bool ok = CaptureShared(d, root, a.width, a.height, room, done);
    if (done) return ok;
    // The sync in ResetErrors discards errors left over from the shared-memory attempt before the
    // plain read.
    ResetErrors(d);
    XImage* image = XGetImage(d, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image) return false;
    uint8_t* out = room(a.width, a.height);
    if (out) ToRgba(image, out);
    XDestroyImage(image);
    return out != nullptr;
}

bool CompositionEnabled() {
    Display* d = EngineDisplay();
    if (!d) return false;
    // A compositing manager owns the selection named after its screen number, for example
    // "_NET_WM_CM_S0" on screen 0.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    return XGetSelectionOwner(d, InternAtom(d, name.c_str())) != None;
}

bool TakeDisplayChanges() {
    Display* d = EngineDisplay();
    int base = EngineRandrEventBase();
    if (!d || base < 0) return false;
    bool changed = false;
    XEvent e;
    // Only the screen-change notices are taken; other events stay for their readers.
    auto isChange = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        return ev->type == *reinterpret_cast<int*>(arg) + RRScreenChangeNotify ? True : False;
    };
    // The sync brings notices the server has already sent into the queue before it is drained.
    XSync(d, False);
    while (XCheckIfEvent(d, &e, isChange, reinterpret_cast<XPointer>(&base))) {
        // This lets Xlib refresh its own record of the screen size from each notice.
        XRRUpdateConfiguration(&e);
        changed = true;
    }
    return changed;
}

}  // namespace calv::platform
