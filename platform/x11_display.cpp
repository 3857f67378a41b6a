#include "platform/x11_display.h"

#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace calv::platform::x11 {
namespace {

// Xlib's own handlers end the process on any error; a library must not. Ours note errors
// on our connections and pass every other connection's errors to the handlers the host
// had installed.
std::mutex registryLock;
struct Registered {
    Display* display;
    Connection* marks;
};
std::vector<Registered> ours;
XErrorHandler previousError = nullptr;
XIOErrorHandler previousIOError = nullptr;
thread_local int lastErrorCode = 0;

bool IsOurs(Display* d) {
    std::lock_guard<std::mutex> hold(registryLock);
    return std::any_of(ours.begin(), ours.end(), [&](const Registered& r) { return r.display == d; });
}

int OnError(Display* d, XErrorEvent* e) {
    if (IsOurs(d) || !previousError) {
        lastErrorCode = e->error_code;
        return 0;
    }
    return previousError(d, e);
}

int OnIoError(Display* d) {
    if (!IsOurs(d) && previousIOError) return previousIOError(d);
    return 0;
}

// Called after the I/O error handler; returning leaves the connection dead but the
// process running, and every later call on it returns at once.
void OnIoErrorExit(Display*, void* user) {
    if (user) static_cast<Connection*>(user)->broken = true;
}

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        previousError = XSetErrorHandler(OnError);
        previousIOError = XSetIOErrorHandler(OnIoError);
    });
}

struct Opening {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false, abandoned = false;
    Display* display = nullptr;
};

Connection engineConnection;
Window engineWin = 0;
// Connections whose server went away stay open, unused: closing one would write to it.
// The list lives as long as the process (it is never destroyed), so they stay reachable.
std::vector<Display*>& deadConnections = *new std::vector<Display*>;

}  // namespace

Display* OpenDisplay(const std::string& name, Connection* marks) {
    if (name.empty()) return nullptr;
    InstallHandlers();
    // The opening runs on a thread of its own so that a server that accepts the
    // connection but never answers cannot hold the caller past kWait.
    auto state = std::make_shared<Opening>();
    try {
        std::thread([state, name] {
            Display* d = XOpenDisplay(name.c_str());
            std::lock_guard<std::mutex> hold(state->lock);
            state->finished = true;
            if (state->abandoned) {
                if (d) XCloseDisplay(d);
            } else {
                state->display = d;
            }
            state->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    std::unique_lock<std::mutex> hold(state->lock);
    if (!state->done.wait_for(hold, kWait, [&] { return state->finished; })) {
        state->abandoned = true;
        return nullptr;
    }
    Display* d = state->display;
    hold.unlock();
    if (!d) return nullptr;
    {
        std::lock_guard<std::mutex> reg(registryLock);
        ours.push_back({d, marks});
    }
    XSetIOErrorExitHandler(d, OnIoErrorExit, marks);
    return d;
}

void ForgetDisplay(Display* display) {
    std::lock_guard<std::mutex> hold(registryLock);
    ours.erase(std::remove_if(ours.begin(), ours.end(), [&](const Registered& r) { return r.display == display; }),
               ours.end());
}

bool IsBroken(Display* display) {
    std::lock_guard<std::mutex> hold(registryLock);
    for (const Registered& r : ours)
        if (r.display == display) return r.marks && r.marks->broken;
    return false;
}

Display* EngineDisplay() {
    Connection& c = engineConnection;
    const char* env = std::getenv("DISPLAY");
    const std::string name = env ? env : "";
    if (c.display && !c.broken) {
        // A server that went away since the last call shows as an end of stream.
        pollfd p{ConnectionNumber(c.display), POLLIN, 0};
        char byte;
        if (poll(&p, 1, 0) > 0 && ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) ||
                                   recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0))
            c.broken = true;
    }
    if (c.display && (c.broken || name != c.name)) {
        if (c.broken) {
            deadConnections.push_back(c.display);
        } else {
            ForgetDisplay(c.display);
            XCloseDisplay(c.display);
        }
        c.display = nullptr;
        engineWin = 0;
    }
    if (!c.display) {
        c.broken = false;
        c.name = name;
        c.display = OpenDisplay(name, &c);
        if (!c.display) return nullptr;
        const Window root = DefaultRootWindow(c.display);
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        engineWin = XCreateWindow(c.display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                  CWEventMask, &attributes);
        int eventBase = 0, errorBase = 0;
        c.randrEventBase = -1;
        if (XRRQueryExtension(c.display, &eventBase, &errorBase)) {
            c.randrEventBase = eventBase;
            XRRSelectInput(c.display, root, RRScreenChangeNotifyMask);
        }
        XSync(c.display, False);
    }
    return c.display;
}

Window EngineWindow() { return EngineDisplay() ? engineWin : 0; }

int EngineRandrEventBase() { return EngineDisplay() ? engineConnection.randrEventBase : -1; }

void ResetErrors(Display* display) {
    XSync(display, False);
    lastErrorCode = 0;
}

int LastError(Display* display) {
    XSync(display, False);
    return lastErrorCode;
}

bool WaitForEvent(Display* display, XEvent& out, const std::function<bool(const XEvent&)>& match,
                  std::chrono::milliseconds timeout) {
    struct Matcher {
        const std::function<bool(const XEvent&)>* match;
    } m{&match};
    auto predicate = [](Display*, XEvent* e, XPointer arg) -> Bool {
        return (*reinterpret_cast<Matcher*>(arg)->match)(*e) ? True : False;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    XFlush(display);
    for (;;) {
        if (XCheckIfEvent(display, &out, predicate, reinterpret_cast<XPointer>(&m))) return true;
        if (IsBroken(display)) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // XCheckIfEvent reads whatever arrived; an end of stream marks the connection broken.
        pollfd p{ConnectionNumber(display), POLLIN, 0};
        poll(&p, 1, int(left.count()));
    }
}

Atom InternAtom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace calv::platform::x11
