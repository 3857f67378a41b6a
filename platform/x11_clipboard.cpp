#include "platform/x11_clipboard.h"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/x11_display.h"

namespace calv::platform {
namespace {

using namespace x11;

// Data above this size goes to the requestor in INCR chunks of this size.
constexpr std::size_t kChunk = 256 * 1024;
// Pictures read from the clipboard larger than this are refused.
constexpr std::size_t kMaxRead = std::size_t(1) << 30;
// An INCR transfer whose requestor stops taking chunks is dropped after this long.
constexpr auto kStaleTransfer = std::chrono::seconds(10);

// Connections of ended owners whose server went away: closing them would write to them.
std::mutex deadLock;
// The list lives as long as the process (it is never destroyed), so they stay reachable.
std::vector<std::unique_ptr<Connection>>& deadOwners = *new std::vector<std::unique_ptr<Connection>>;

// ---- The owner ------------------------------------------------------------------------

struct Transfer {
    Window requestor;
    Atom property, type;
    const std::vector<uint8_t>* data;
    std::size_t offset;
    std::chrono::steady_clock::time_point lastActivity;
};

class Owner {
public:
    Owner(std::string display, std::vector<ClipboardOffer> offers)
        : display_(std::move(display)), offers_(std::move(offers)) {}

    ~Owner() { stop(); }

    // Starts the thread and waits until it owns the selection or gave up.
    bool start() {
        if (pipe2(wake_, O_CLOEXEC) != 0) {
            wake_[0] = wake_[1] = -1;
            return false;
        }
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        // Every wait of the thread before it answers is bounded.
        std::unique_lock<std::mutex> hold(startLock_);
        startDone_.wait(hold, [&] { return answered_; });
        return owned_;
    }

    void stop() {
        if (thread_.joinable()) {
            const char c = 0;
            [[maybe_unused]] const ssize_t n = write(wake_[1], &c, 1);
            thread_.join();
        }
        for (int& fd : wake_)
            if (fd >= 0) close(fd), fd = -1;
    }

private:
    void answerStart(bool owned) {
        std::lock_guard<std::mutex> hold(startLock_);
        owned_ = owned, answered_ = true;
        startDone_.notify_all();
    }

    void run() {
        auto conn = std::make_unique<Connection>();
        Display* d = OpenDisplay(display_, conn.get());
        if (!d) {
            answerStart(false);
            return;
        }
        conn->display = d;  // kept with the connection when its server goes away
        const Window root = DefaultRootWindow(d);
        window_ = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, window_, PropertyChangeMask);
        clipboard_ = InternAtom(d, "CLIPBOARD");
        targets_ = InternAtom(d, "TARGETS");
        timestampAtom_ = InternAtom(d, "TIMESTAMP");
        incr_ = InternAtom(d, "INCR");
        for (const ClipboardOffer& o : offers_) types_.push_back(InternAtom(d, o.type.c_str()));
        // The selection is taken at a real server time: an empty append to a property of
        // our window makes the server report one.
        const Atom stamp = InternAtom(d, "CALV_TIMESTAMP");
        XChangeProperty(d, window_, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent e;
        const bool stamped = WaitForEvent(d, e, [&](const XEvent& ev) {
            return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == stamp;
        });
        time_ = stamped ? e.xproperty.time : CurrentTime;
        XSetSelectionOwner(d, clipboard_, window_, time_);
        const bool ok = !conn->broken && XGetSelectionOwner(d, clipboard_) == window_;
        answerStart(ok);
        if (ok) serve(d, *conn);
        if (conn->broken) {
            std::lock_guard<std::mutex> hold(deadLock);
            deadOwners.push_back(std::move(conn));
            return;
        }
        XDestroyWindow(d, window_);
        ForgetDisplay(d);
        XCloseDisplay(d);
    }

    void serve(Display* d, Connection& conn) {
        for (;;) {
            while (!conn.broken && XPending(d) > 0) {
                XEvent e;
                XNextEvent(d, &e);
                if (e.type == SelectionClear && e.xselectionclear.selection == clipboard_) return;
                if (e.type == SelectionRequest) answer(d, e.xselectionrequest);
                if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) nextChunk(d, e.xproperty);
            }
            if (conn.broken) return;
            const auto now = std::chrono::steady_clock::now();
            transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                            [&](const Transfer& t) { return now - t.lastActivity > kStaleTransfer; }),
                             transfers_.end());
            pollfd p[2] = {{ConnectionNumber(d), POLLIN, 0}, {wake_[0], POLLIN, 0}};
            const int ready = poll(p, 2, 1000);
            if (ready > 0 && p[1].revents) return;
            if (ready > 0) XEventsQueued(d, QueuedAfterReading);
        }
    }

    void answer(Display* d, const XSelectionRequestEvent& r) {
        XSelectionEvent notify{};
        notify.type = SelectionNotify;
        notify.display = d;
        notify.requestor = r.requestor;
        notify.selection = r.selection;
        notify.target = r.target;
        notify.time = r.time;
        // Old clients name no property: the target's name serves.
        const Atom property = r.property == None ? r.target : r.property;
        notify.property = None;
        if (r.selection == clipboard_) {
            if (r.target == targets_) {
                std::vector<long> list = {long(targets_), long(timestampAtom_)};
                for (Atom t : types_) list.push_back(long(t));
                XChangeProperty(d, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                notify.property = property;
            } else if (r.target == timestampAtom_) {
                const long t = long(time_);
                XChangeProperty(d, r.requestor, property, XA_INTEGER, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&t), 1);
                notify.property = property;
            } else {
                for (std::size_t k = 0; k < types_.size(); ++k) {
                    if (types_[k] != r.target) continue;
                    send(d, r.requestor, property, r.target, offers_[k].data);
                    notify.property = property;
                    break;
                }
            }
        }
        XSendEvent(d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&notify));
        XFlush(d);
    }

    void send(Display* d, Window requestor, Atom property, Atom type, const std::vector<uint8_t>& data) {
        if (data.size() <= kChunk) {
            XChangeProperty(d, requestor, property, type, 8, PropModeReplace, data.data(), int(data.size()));
            return;
        }
        // INCR: the requestor deletes the property to ask for each next chunk; a chunk of
        // no bytes ends the transfer.
        XSelectInput(d, requestor, PropertyChangeMask);
        const long size = long(data.size());
        XChangeProperty(d, requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers_.push_back({requestor, property, type, &data, 0, std::chrono::steady_clock::now()});
    }

    void nextChunk(Display* d, const XPropertyEvent& e) {
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if (it->requestor != e.window || it->property != e.atom) continue;
            const std::size_t n = std::min(kChunk, it->data->size() - it->offset);
            XChangeProperty(d, it->requestor, it->property, it->type, 8, PropModeReplace,
                            it->data->data() + it->offset, int(n));
            it->offset += n;
            it->lastActivity = std::chrono::steady_clock::now();
            if (n == 0) {
                XSelectInput(d, it->requestor, NoEventMask);
                transfers_.erase(it);
            }
            XFlush(d);
            return;
        }
    }

    std::string display_;
    std::vector<ClipboardOffer> offers_;
    std::thread thread_;
    int wake_[2] = {-1, -1};
    std::mutex startLock_;
    std::condition_variable startDone_;
    bool answered_ = false, owned_ = false;
    // Used by the owner's thread only.
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0, timestampAtom_ = 0, incr_ = 0;
    std::vector<Atom> types_;
    Time time_ = CurrentTime;
    std::vector<Transfer> transfers_;
};

// The running owner; destroyed (its thread ended and joined) when the library unloads.
struct OwnerSlot {
    std::unique_ptr<Owner> owner;
    ~OwnerSlot() { owner.reset(); }
};
OwnerSlot& ClipboardOwnerSlot() {
    static OwnerSlot slot;
    return slot;
}

// ---- Reading --------------------------------------------------------------------------

// Reads and deletes `property` of `window`; false when it is missing.
bool TakeProperty(Display* d, Window window, Atom property, Atom& type, std::vector<uint8_t>& out) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, window, property, 0, LONG_MAX / 4, True, AnyPropertyType, &actual, &format, &count,
                           &after, &data) != Success) {
        return false;
    }
    type = actual;
    // Xlib hands 32-bit items as longs and 16-bit ones as shorts.
    const std::size_t itemBytes = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    const std::size_t bytes = std::size_t(count) * itemBytes;
    const bool ok = actual != None && out.size() + bytes <= kMaxRead;
    if (ok && data) out.insert(out.end(), data, data + bytes);
    if (data) XFree(data);
    return ok;
}

// Converts the selection to `target` into `out`, following INCR; false when the owner
// refuses, does not answer in time, or sends too much.
bool ConvertSelection(Display* d, Window w, Atom selection, Atom target, std::vector<uint8_t>& out) {
    const Atom property = InternAtom(d, "CALV_SELECTION");
    const Atom incr = InternAtom(d, "INCR");
    out.clear();
    // Notices left from earlier transfers are of no use now.
    XEvent stale;
    auto oldNotice = [](Display*, XEvent* ev, XPointer window) -> Bool {
        const Window mine = *reinterpret_cast<Window*>(window);
        return (ev->type == SelectionNotify && ev->xselection.requestor == mine) ||
               (ev->type == PropertyNotify && ev->xproperty.window == mine);
    };
    while (XCheckIfEvent(d, &stale, oldNotice, reinterpret_cast<XPointer>(&w))) {
    }
    XDeleteProperty(d, w, property);
    XConvertSelection(d, selection, target, property, w, CurrentTime);
    XEvent e;
    if (!WaitForEvent(d, e, [&](const XEvent& ev) {
            return ev.type == SelectionNotify && ev.xselection.requestor == w && ev.xselection.selection == selection;
        }))
        return false;
    if (e.xselection.property == None) return false;
    Atom type = None;
    if (!TakeProperty(d, w, property, type, out)) return false;
    if (type != incr) return true;
    // INCR: each deletion asks for the next chunk; a chunk of no bytes ends it. Property
    // notices from before the deletion find no property and are passed over.
    out.clear();
    for (;;) {
        if (!WaitForEvent(d, e, [&](const XEvent& ev) {
                return ev.type == PropertyNotify && ev.xproperty.window == w && ev.xproperty.atom == property &&
                       ev.xproperty.state == PropertyNewValue;
            }))
            return false;
        const std::size_t before = out.size();
        if (!TakeProperty(d, w, property, type, out)) {
            if (type == None && out.size() <= kMaxRead) continue;
            return false;
        }
        if (out.size() == before) return true;
    }
}

}  // namespace

bool OfferClipboard(std::vector<ClipboardOffer> offers) {
    OwnerSlot& slot = ClipboardOwnerSlot();
    slot.owner.reset();
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env || offers.empty()) return false;
    auto owner = std::make_unique<Owner>(env, std::move(offers));
    if (!owner->start()) return false;
    slot.owner = std::move(owner);
    return true;
}

void StopClipboardOwner() { ClipboardOwnerSlot().owner.reset(); }

ClipboardRead ReadClipboardPicture(
    const std::function<bool(const std::string& type, const std::vector<uint8_t>& data)>& accept) {
    Display* d = EngineDisplay();
    const Window w = EngineWindow();
    if (!d || !w) return ClipboardRead::noDisplay;
    const Atom clipboard = InternAtom(d, "CLIPBOARD");
    if (XGetSelectionOwner(d, clipboard) == None) return ClipboardRead::nothing;
    std::vector<uint8_t> bytes;
    if (!ConvertSelection(d, w, clipboard, InternAtom(d, "TARGETS"), bytes)) return ClipboardRead::nothing;
    const std::size_t count = bytes.size() / sizeof(long);
    std::vector<Atom> offered(count);
    for (std::size_t k = 0; k < count; ++k) {
        long v;
        std::memcpy(&v, bytes.data() + k * sizeof(long), sizeof v);
        offered[k] = Atom(v);
    }
    // The picture types offered, best first: the three known ones, then the others in
    // the owner's order.
    const char* preferred[] = {"image/png", "image/bmp", "image/jpeg"};
    std::vector<std::string> offeredTypes;
    for (Atom a : offered) {
        if (a == None) continue;
        char* name = XGetAtomName(d, a);
        if (!name) continue;
        if (std::strncmp(name, "image/", 6) == 0) offeredTypes.emplace_back(name);
        XFree(name);
    }
    std::vector<std::string> ranked;
    for (const char* p : preferred)
        if (std::find(offeredTypes.begin(), offeredTypes.end(), p) != offeredTypes.end()) ranked.emplace_back(p);
    for (const std::string& type : offeredTypes)
        if (std::find(ranked.begin(), ranked.end(), type) == ranked.end()) ranked.push_back(type);
    for (const std::string& type : ranked) {
        if (ConvertSelection(d, w, clipboard, InternAtom(d, type.c_str()), bytes) && !bytes.empty() && accept(type, bytes))
            return ClipboardRead::read;
    }
    return ClipboardRead::nothing;
}

}  // namespace calv::platform
