// The engine's own X connection and what the X11 devices share: opening a display with a
// bounded wait, errors that never end the process, and waiting for an event with a timeout.
// Only platform/ includes this header; the rest of the engine sees x11_devices.h.
#pragma once
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace calv::platform::x11 {

// Every wait for the X server ends after this long.
constexpr std::chrono::milliseconds kWait{2000};

// A connection whose server went away is marked here (I/O errors never end the process).
struct Connection {
    Display* display = nullptr;
    std::string name;  // the DISPLAY it was opened for
    std::atomic<bool> broken{false};
    int randrEventBase = -1;  // the engine's connection: screen-change notices, -1 without RandR
};

// Opens a connection to $DISPLAY, waiting at most kWait for the server to answer; null
// without a DISPLAY, when no server answers in time, or when the connection fails. A
// connection that answers too late is closed by the thread still waiting for it.
Display* OpenDisplay(const std::string& name, Connection* marks);

// The engine's connection, opened on first use and again when DISPLAY changed or its
// server went away; null when there is none. Host thread only.
Display* EngineDisplay();
// A hidden window of the engine's connection that receives converted selections.
Window EngineWindow();
// The engine's connection listens for screen changes from its opening on: the event base
// of RandR there, -1 without it or without a display.
int EngineRandrEventBase();

// Protocol errors on the engine's connections are noted per thread instead of ending the
// process: ResetErrors() forgets them, LastError() syncs and gives the last code (0: none).
void ResetErrors(Display* display);
int LastError(Display* display);
// Forgets a connection of ours before it is closed.
void ForgetDisplay(Display* display);
// Whether the server of a connection of ours went away.
bool IsBroken(Display* display);

// Waits up to `timeout` for an event that `match` accepts, taking it out of the queue and
// leaving every other event there; false on timeout or a lost connection.
bool WaitForEvent(Display* display, XEvent& out, const std::function<bool(const XEvent&)>& match,
                  std::chrono::milliseconds timeout = kWait);

// Interned atom by name.
Atom InternAtom(Display* display, const char* name);

}  // namespace calv::platform::x11
