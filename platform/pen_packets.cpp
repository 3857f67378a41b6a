// The system's pen source: XInput 2 on a display connection of the engine's own. The pen is
// a slave pointer whose valuators include "Abs Pressure"; its motion and button events on
// the host's window become packets in a queue that keeps the newest ones. Only what has
// already arrived is read (XPending), so nothing waits for the pen.
#include "platform/pen_packets.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace calv::platform {
namespace {

// libXi's entries, resolved once; the library stays loaded for the process.
struct XiFunctions {
    decltype(&XIQueryVersion) queryVersion = nullptr;
    decltype(&XIQueryDevice) queryDevice = nullptr;
    decltype(&XIFreeDeviceInfo) freeDeviceInfo = nullptr;
    decltype(&XISelectEvents) selectEvents = nullptr;

    bool present() const { return queryVersion && queryDevice && freeDeviceInfo && selectEvents; }
};

template <class F>
void Resolve(void* library, F& entry, const char* name) {
    entry = reinterpret_cast<F>(dlsym(library, name));
}

const XiFunctions& Xi() {
    static const XiFunctions functions = [] {
        XiFunctions f;
        void* library = dlopen("libXi.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!library) return f;
        Resolve(library, f.queryVersion, "XIQueryVersion");
        Resolve(library, f.queryDevice, "XIQueryDevice");
        Resolve(library, f.freeDeviceInfo, "XIFreeDeviceInfo");
        Resolve(library, f.selectEvents, "XISelectEvents");
        return f.present() ? f : XiFunctions{};
    }();
    return functions;
}

// X errors on the engine's connection (a window id that names no window, a device gone)
// are noted instead of ending the process; errors on other connections go to the handler
// that was there before.
Display* trappedDisplay = nullptr;
bool trappedError = false;
XErrorHandler previousHandler = nullptr;

int NoteError(Display* display, XErrorEvent* event) {
    if (display == trappedDisplay) {
        trappedError = true;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        trappedDisplay = display;
        trappedError = false;
        previousHandler = XSetErrorHandler(NoteError);
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previousHandler);
        trappedDisplay = nullptr;
        previousHandler = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server's answer to every request made so far.
    bool failed() {
        XSync(display_, False);
        return trappedError;
    }

private:
    Display* display_;
};

int32_t HeldInt32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::floor(v), -2147483648.0, 2147483647.0));
}

uint32_t HeldUint32(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

bool NamesEraser(const char* name) {
    if (!name) return false;
    const std::string_view n(name);
    constexpr std::string_view word = "eraser";
    return std::search(n.begin(), n.end(), word.begin(), word.end(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           }) != n.end();
}

struct Pen {
    int device = 0;
    int valuator = 0;  // the pressure valuator's number
    double minimum = 0;
    bool eraser = false;
    bool touching = false;
    uint32_t pressure = 0;  // valuators missing from an event keep their value
};

// Pen devices a display can hold: more are ignored.
constexpr std::size_t kMaxPens = 16;
// Packets kept between reads; older ones are dropped when the host reads too seldom.
constexpr std::size_t kQueueLength = 1024;

class XInputTablet final : public TabletSource {
public:
    TabletOpening open(uintptr_t window) override {
        close();
        TabletOpening opening;
        if (!Xi().present()) return opening;
        display_ = XOpenDisplay(nullptr);
        if (!display_) return opening;
        const std::optional<PressureAxis> axis = findPens();
        if (!axis) {
            close();
            return opening;
        }
        opening.axis = axis;
        window_ = static_cast<Window>(window);
        // Button events go to one client per window and device: when the host already
        // takes the pen's, motion alone still carries the tip's button state.
        if (!select(kMotion | kButtons) && !select(kMotion)) {
            window_ = 0;
            close();
            return opening;
        }
        opening.listening = true;
        return opening;
    }

    int32_t fetch(int32_t max, PenPacket* out) override {
        pump();
        int32_t n = 0;
        for (; n < max && queued_ > 0; ++n) {
            out[n] = queue_[first_];
            first_ = (first_ + 1) % kQueueLength;
            --queued_;
        }
        return n;
    }

    void flush() override {
        pump();
        first_ = queued_ = 0;
    }

    void close() override {
        if (display_) {
            if (window_ != 0) select(0);
            XCloseDisplay(display_);
        }
        display_ = nullptr;
        window_ = 0;
        pens_.clear();
        first_ = queued_ = 0;
    }

    std::optional<ScreenPoint> windowOrigin(uintptr_t window) override {
        if (!display_) return std::nullopt;
        ErrorTrap trap(display_);
        int x = 0, y = 0;
        Window child = 0;
        const Bool same = XTranslateCoordinates(display_, static_cast<Window>(window), DefaultRootWindow(display_), 0,
                                                0, &x, &y, &child);
        if (trap.failed() || !same) return std::nullopt;
        return ScreenPoint{x, y};
    }

private:
    // Announces XInput 2 and lists the pens; the first one's pressure range is the axis.
    std::optional<PressureAxis> findPens() {
        int event = 0, error = 0;
        if (!XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error)) return std::nullopt;
        ErrorTrap trap(display_);
        int major = 2, minor = 0;
        if (Xi().queryVersion(display_, &major, &minor) != Success || trap.failed()) return std::nullopt;
        const Atom pressure = XInternAtom(display_, "Abs Pressure", True);
        if (pressure == None) return std::nullopt;
        int count = 0;
        XIDeviceInfo* devices = Xi().queryDevice(display_, XIAllDevices, &count);
        if (!devices) return std::nullopt;
        std::optional<PressureAxis> axis;
        pens_.reserve(kMaxPens);
        for (int d = 0; d < count && pens_.size() < kMaxPens; ++d) {
            const XIDeviceInfo& device = devices[d];
            if (device.use != XISlavePointer && device.use != XIFloatingSlave) continue;
            for (int c = 0; c < device.num_classes; ++c) {
                if (!device.classes[c] || device.classes[c]->type != XIValuatorClass) continue;
                const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(device.classes[c]);
                if (v->label != pressure) continue;
                pens_.push_back(Pen{device.deviceid, v->number, v->min, NamesEraser(device.name)});
                if (!axis) axis = PressureAxis{HeldInt32(v->min), HeldInt32(v->max)};
                break;
            }
        }
        Xi().freeDeviceInfo(devices);
        if (trap.failed()) return std::nullopt;
        return axis;
    }

    static constexpr int kMotion = 1, kButtons = 2;

    // Asks for the pens' motion and button events on the window (kinds 0: stops them).
    bool select(int kinds) {
        std::array<std::array<unsigned char, XIMaskLen(XI_LASTEVENT)>, kMaxPens> bits{};
        std::array<XIEventMask, kMaxPens> masks{};
        for (std::size_t k = 0; k < pens_.size(); ++k) {
            if (kinds & kMotion) XISetMask(bits[k].data(), XI_Motion);
            if (kinds & kButtons) {
                XISetMask(bits[k].data(), XI_ButtonPress);
                XISetMask(bits[k].data(), XI_ButtonRelease);
            }
            masks[k] = XIEventMask{pens_[k].device, static_cast<int>(bits[k].size()), bits[k].data()};
        }
        ErrorTrap trap(display_);
        Xi().selectEvents(display_, window_, masks.data(), static_cast<int>(pens_.size()));
        return !trap.failed();
    }

    Pen* penOf(int device) {
        for (Pen& p : pens_)
            if (p.device == device) return &p;
        return nullptr;
    }

    void push(const PenPacket& packet) {
        if (queued_ == kQueueLength) {
            first_ = (first_ + 1) % kQueueLength;
            --queued_;
        }
        queue_[(first_ + queued_) % kQueueLength] = packet;
        ++queued_;
    }

    // Turns the events that have already arrived into packets. Reading events makes no
    // request of the server, so there is no error to trap and no round trip.
    void pump() {
        if (!display_) return;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            XGenericEventCookie& cookie = event.xcookie;
            if (cookie.type != GenericEvent || cookie.extension != opcode_) continue;
            if (!XGetEventData(display_, &cookie)) continue;
            if (cookie.evtype == XI_Motion || cookie.evtype == XI_ButtonPress || cookie.evtype == XI_ButtonRelease)
                take(*static_cast<const XIDeviceEvent*>(cookie.data));
            XFreeEventData(display_, &cookie);
        }
    }

    void take(const XIDeviceEvent& event) {
        Pen* pen = penOf(event.deviceid);
        if (!pen) return;
        // The event carries values only for the valuators its mask names, in order.
        const XIValuatorState& v = event.valuators;
        int value = 0;
        for (int bit = 0; bit < v.mask_len * 8 && bit <= pen->valuator; ++bit) {
            if (!XIMaskIsSet(v.mask, bit)) continue;
            if (bit == pen->valuator) pen->pressure = HeldUint32(v.values[value] - pen->minimum);
            ++value;
        }
        if (event.evtype == XI_ButtonPress && event.detail == 1) pen->touching = true;
        else if (event.evtype == XI_ButtonRelease && event.detail == 1) pen->touching = false;
        else if (event.evtype == XI_Motion)
            pen->touching = event.buttons.mask_len > 0 && XIMaskIsSet(event.buttons.mask, 1);
        PenPacket packet;
        packet.status = (pen->touching ? kPenTouching : 0u) | (pen->eraser ? kPenEraser : 0u);
        packet.x = HeldInt32(event.root_x);
        packet.y = HeldInt32(event.root_y);
        packet.pressure = pen->pressure;
        push(packet);
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    int opcode_ = 0;
    std::vector<Pen> pens_;
    std::array<PenPacket, kQueueLength> queue_{};
    std::size_t first_ = 0, queued_ = 0;
};

}  // namespace

// Never destroyed: at exit the system ends the connection, whether or not the server is
// still there.
TabletSource& SystemTabletSource() {
    static XInputTablet& source = *std::make_unique<XInputTablet>().release();
    return source;
}

}  // namespace calv::platform
