#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "api/calvcore.h"
#include "brush/tablet.h"
#include "engine/engine.h"
#include "support/xvfb_server.h"
// Last: Xlib's macros (None, Bool, Status) would clash with names in the headers above.
#include <X11/Xlib.h>

namespace calv::test {
namespace {

using platform::PenPacket;
using platform::PressureAxis;
using platform::ScreenPoint;

// Plays recorded packets and notes what the engine asked of it.
class RecordedPen : public platform::TabletSource {
public:
    std::optional<PressureAxis> axis = PressureAxis{0, 1023};
    bool listening = true;
    std::optional<ScreenPoint> origin;
    std::deque<PenPacket> queue;

    uintptr_t openedWindow = 0, originWindow = 0;
    int opens = 0, closes = 0, flushes = 0, fetches = 0;

    platform::TabletOpening open(uintptr_t window) override {
        ++opens;
        openedWindow = window;
        return {axis, axis && listening};
    }
    int32_t fetch(int32_t max, PenPacket* out) override {
        ++fetches;
        int32_t n = 0;
        for (; n < max && !queue.empty(); ++n) {
            out[n] = queue.front();
            queue.pop_front();
        }
        return n;
    }
    void flush() override {
        ++flushes;
        queue.clear();
    }
    void close() override { ++closes; }
    std::optional<ScreenPoint> windowOrigin(uintptr_t window) override {
        originWindow = window;
        return origin;
    }

    void add(uint32_t status, int32_t x, int32_t y, uint32_t pressure) { queue.push_back({status, x, y, pressure}); }
};

constexpr uintptr_t kWindow = 0x2a00007;

// What the host reads for one packet index.
struct Reads {
    int32_t x, y, status, invert, raw, pressure;
    bool operator==(const Reads&) const = default;
};

void PrintTo(const Reads& r, std::ostream* os) {
    *os << "{x " << r.x << ", y " << r.y << ", status " << r.status << ", invert " << r.invert << ", raw " << r.raw
        << ", pressure " << r.pressure << "}";
}

class TabletTest : public ::testing::Test {
protected:
    TabletState tablet;
    RecordedPen pen;

    void open(int32_t minimum = 0, int32_t maximum = 1023) {
        pen.axis = PressureAxis{minimum, maximum};
        pen.listening = true;
        ASSERT_EQ(InitTablet(tablet, pen, kWindow), 256);
    }
    // Every read for packet `index` as the host sees it, the pressure read last.
    Reads read(uint32_t index) {
        const int32_t raw = ReadRawTabletPressure(tablet, index);
        return {ReadTabletX(tablet, index), ReadTabletY(tablet, index), int32_t(PacketStatus(tablet, index)),
                IsPacketInvert(tablet, index), raw, ReadTabletPressure(tablet, index)};
    }
};

TEST_F(TabletTest, InitialisationReportsTheAxisAndWhetherPacketsCome) {
    struct Case {
        std::optional<PressureAxis> axis;
        bool listening;
        int32_t result;
        bool open;
    } cases[] = {
        {std::nullopt, true, 0, false},         // no pen: nothing is stored
        {PressureAxis{0, 2047}, false, 1, false},  // a pen, but the window cannot be listened to
        {PressureAxis{0, 2047}, true, 256, true},
    };
    // Each from an open tablet: an initialisation that finds no pen or cannot listen
    // leaves none open.
    for (const Case& c : cases) {
        tablet = TabletState{};
        open();
        pen.axis = c.axis;
        pen.listening = c.listening;
        pen.queue.assign(3, PenPacket{16, 7, 9, 2047});
        EXPECT_EQ(InitTablet(tablet, pen, kWindow + 1), c.result);
        EXPECT_EQ(pen.openedWindow, kWindow + 1);
        EXPECT_EQ(tablet.window, kWindow + 1);
        EXPECT_EQ(tablet.pressureRange, c.axis ? 2047 : 1023);  // no pen: the axis read before stays
        EXPECT_EQ(ReadTabletPackets(tablet, pen), c.open ? 3 : 0);
        EXPECT_EQ(read(0), (c.open ? Reads{7, 9, 16, 1, 100, 100} : Reads{0, 0, 0, 0, 0, 100})) << c.result;
    }
}

TEST_F(TabletTest, PressureIsScaledToPerCentOfTheAxisAndZeroReadsAsOne) {
    struct Case {
        int32_t minimum, maximum;
        uint32_t pressure;  // counted from the minimum
        int32_t raw, pressureRead;
    } cases[] = {
        {0, 1023, 1023, 100, 100},  // 1023 x float(100 / 1023) stays 100 in float
        {0, 1023, 512, 50, 50},
        {0, 1023, 1, 0, 1},
        {0, 1023, 0, 0, 1},
        {0, 1023, 2046, 200, 200},  // beyond the axis: not held to 100
        {0, 255, 128, 50, 50},
        {100, 1123, 1023, 100, 100},  // the range, not the maximum, makes the scale
        {-512, 511, 511, 49, 49},
        // A reversed axis: the range read as unsigned is huge, every pressure tiny.
        {1023, 0, 1023, 0, 1},
        // An axis of no range: the scale is infinite; products saturate, 0 x inf reads 0.
        {5, 5, 3, 2147483647, 2147483647},
        {5, 5, 0, 0, 1},
    };
    for (const Case& c : cases) {
        tablet = TabletState{};
        open(c.minimum, c.maximum);
        pen.add(1, 0, 0, c.pressure);
        ASSERT_EQ(ReadTabletPackets(tablet, pen), 1);
        EXPECT_EQ(ReadRawTabletPressure(tablet, 0), c.raw) << c.minimum << ".." << c.maximum << " " << c.pressure;
        EXPECT_EQ(tablet.lastPressure, 100);  // the raw read leaves the pressure read last
        EXPECT_EQ(ReadTabletPressure(tablet, 0), c.pressureRead) << c.minimum << ".." << c.maximum << " " << c.pressure;
        EXPECT_EQ(tablet.lastPressure, c.pressureRead);
    }
}

TEST_F(TabletTest, StatusAndEraserBitPassThrough) {
    open();
    const uint32_t statuses[] = {0, 1, 16, 17, 15, 0xFFFFFFFFu, 0xFFFFFFEFu};
    for (uint32_t s : statuses) pen.add(s, 0, 0, 0);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 7);
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(PacketStatus(tablet, i), statuses[i]);
        EXPECT_EQ(IsPacketInvert(tablet, i), (statuses[i] & 16) ? 1 : 0) << statuses[i];
    }
}

TEST_F(TabletTest, PositionsAreRelativeToTheWindowOrigin) {
    open();
    pen.add(1, 150, 70, 0);
    pen.add(1, 0, 0, 0);
    pen.add(1, -2147483647 - 1, -2147483647 - 1 + 10, 0);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 3);
    // Until the origin is read, positions are the screen's.
    EXPECT_EQ(ReadTabletX(tablet, 0), 150);
    EXPECT_EQ(ReadTabletY(tablet, 0), 70);

    pen.origin = ScreenPoint{100, 50};
    SetTabletOrigin(tablet, pen);
    EXPECT_EQ(pen.originWindow, kWindow);
    EXPECT_EQ(ReadTabletX(tablet, 0), 50);
    EXPECT_EQ(ReadTabletY(tablet, 0), 20);
    EXPECT_EQ(ReadTabletX(tablet, 1), -100);
    EXPECT_EQ(ReadTabletY(tablet, 1), -50);
    // The far ends of the screen's range wrap instead of overflowing.
    EXPECT_EQ(ReadTabletX(tablet, 2), 2147483647 - 99);
    EXPECT_EQ(ReadTabletY(tablet, 2), 2147483647 - 39);

    // A window whose origin cannot be read keeps the origin read before.
    pen.origin.reset();
    SetTabletOrigin(tablet, pen);
    EXPECT_EQ(ReadTabletX(tablet, 0), 50);
}

TEST_F(TabletTest, IndexesAtOrPastThePacketsReadAsNoPacket) {
    open();
    for (int32_t i = 0; i < 8; ++i) pen.add(16, 10 + i, 20 + i, 1023);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 8);
    for (int32_t i = 0; i < 5; ++i) pen.add(1, 100 + i, 200 + i, 512);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 5);

    struct Case {
        uint32_t index;
        int32_t raw;  // the raw read looks at any of the 256 places: 5..7 still hold the first read
    } cases[] = {{5, 100}, {7, 100}, {8, 0}, {255, 0}, {256, 0}, {0x80000000u, 0}, {0xFFFFFFFFu, 0}};
    EXPECT_EQ(read(4), (Reads{104, 204, 1, 0, 50, 50}));
    for (const Case& c : cases) {
        tablet.lastPressure = 60;
        EXPECT_EQ(read(c.index), (Reads{0, 0, 0, 0, c.raw, 60})) << c.index;
        EXPECT_EQ(tablet.lastPressure, 85) << c.index;  // past the packets the ramp rises
    }
}

TEST_F(TabletTest, AQueueLongerThanOneReadIsFetchedInParts) {
    open();
    for (int32_t i = 0; i < 300; ++i) pen.add(1, i, -i, uint32_t(i));
    struct Part {
        int32_t count, firstX, lastX;
    } parts[] = {{256, 0, 255}, {44, 256, 299}, {0, 0, 0}};
    for (const Part& p : parts) {
        ASSERT_EQ(ReadTabletPackets(tablet, pen), p.count);
        if (p.count == 0) continue;
        EXPECT_EQ(ReadTabletX(tablet, 0), p.firstX);
        EXPECT_EQ(ReadTabletX(tablet, uint32_t(p.count - 1)), p.lastX);
        EXPECT_EQ(ReadTabletY(tablet, uint32_t(p.count - 1)), -p.lastX);
        EXPECT_EQ(ReadTabletX(tablet, uint32_t(p.count)), 0);
    }
    EXPECT_EQ(pen.fetches, 3);
}

TEST_F(TabletTest, ResetStartsTheRampAndEmptiesTheQueue) {
    open();
    // At load the pressure read last is full, and the ramp holds it there.
    EXPECT_EQ(ReadTabletPressure(tablet, 0), 100);
    EXPECT_EQ(ReadTabletPressure(tablet, 0), 100);

    pen.add(1, 0, 0, 512);
    ResetTabletPressure(tablet, pen);
    EXPECT_EQ(pen.flushes, 1);
    EXPECT_EQ(ReadTabletPackets(tablet, pen), 0);
    std::vector<int32_t> ramp;
    for (int k = 0; k < 7; ++k) ramp.push_back(ReadTabletPressure(tablet, 0));
    EXPECT_EQ(ramp, (std::vector<int32_t>{10, 35, 60, 85, 100, 100, 100}));

    // A packet's pressure is where the ramp goes on from.
    pen.add(1, 0, 0, 256);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 1);
    ramp.clear();
    for (uint32_t index : {0u, 1u, 1u, 1u, 1u, 0u}) ramp.push_back(ReadTabletPressure(tablet, index));
    EXPECT_EQ(ramp, (std::vector<int32_t>{25, 25, 50, 75, 100, 25}));
}

TEST_F(TabletTest, WithoutATabletEveryReadAnswersAsNoTablet) {
    pen.axis.reset();
    EXPECT_EQ(InitTablet(tablet, pen, kWindow), 0);
    pen.add(17, 5, 5, 1023);
    EXPECT_EQ(ReadTabletPackets(tablet, pen), 0);
    SetTabletOrigin(tablet, pen);
    for (uint32_t index : {0u, 1u, 0xFFFFFFFFu}) EXPECT_EQ(read(index), (Reads{0, 0, 0, 0, 0, 100})) << index;
    ResetTabletPressure(tablet, pen);
    // No ramp without a tablet: the pressure read last stays.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(ReadTabletPressure(tablet, 0), 10);
    CloseTablet(tablet, pen);
    EXPECT_EQ((std::vector<int>{pen.fetches, pen.flushes, pen.closes}), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pen.originWindow, 0u);
}

TEST_F(TabletTest, CloseStopsEveryRead) {
    open();
    pen.add(17, 5, 6, 1023);
    ASSERT_EQ(ReadTabletPackets(tablet, pen), 1);
    ASSERT_EQ(read(0), (Reads{5, 6, 17, 1, 100, 100}));
    CloseTablet(tablet, pen);
    CloseTablet(tablet, pen);
    EXPECT_EQ(pen.closes, 1);
    tablet.lastPressure = 40;
    EXPECT_EQ(read(0), (Reads{0, 0, 0, 0, 0, 40}));
    pen.add(1, 1, 1, 1);
    EXPECT_EQ(ReadTabletPackets(tablet, pen), 0);
    EXPECT_EQ(pen.fetches, 1);
    // Opened again, packets come once more.
    open();
    EXPECT_EQ(ReadTabletPackets(tablet, pen), 1);
}

// The host's view through the exports on a real display and on none: Xvfb has no pen, so
// the engine must answer as without a tablet, whether or not the pressure valuator's name
// is known to the server (when it is, every device is looked at).
class SystemTabletTest : public ::testing::Test {
protected:
    void SetUp() override { GlobalEngine() = Engine{}; }
    void TearDown() override {
        CVX_CloseTablet();
        GlobalEngine() = Engine{};
    }

    static void expectNoTablet(void* window) {
        GlobalEngine() = Engine{};
        EXPECT_EQ(CVX_InitTablet(window), 0);
        CVX_SetTabletOrigin();
        EXPECT_EQ(CVX_ReadTabletPackets(), 0);
        for (uint32_t index : {0u, 255u, 0xFFFFFFFFu}) {
            EXPECT_EQ(CVX_ReadTabletX(index), 0);
            EXPECT_EQ(CVX_ReadTabletY(index), 0);
            EXPECT_EQ(CVX_PacketStatus(index), 0);
            EXPECT_EQ(CVX_IsPacketInvert(index), 0);
            EXPECT_EQ(CVX_ReadRawTabletPressure(index), 0);
        }
        EXPECT_EQ(CVX_ReadTabletPressure(0), 100);
        CVX_ResetTabletPressure();
        EXPECT_EQ(CVX_ReadTabletPressure(0), 10);
        EXPECT_EQ(CVX_ReadTabletPressure(0), 10);
        CVX_CloseTablet();
    }
};

TEST_F(SystemTabletTest, ARealDisplayWithoutAPenIsNoTablet) {
    XvfbServer server;
    ASSERT_TRUE(server.running());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 30, 40, 64, 48, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    for (bool pressureNamed : {false, true}) {
        if (pressureNamed) XInternAtom(display, "Abs Pressure", False);
        XSync(display, False);
        SCOPED_TRACE(pressureNamed ? "pressure valuator named" : "pressure valuator unnamed");
        expectNoTablet(reinterpret_cast<void*>(uintptr_t(window)));
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

TEST_F(SystemTabletTest, NoDisplayIsNoTablet) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    unsetenv("DISPLAY");
    expectNoTablet(reinterpret_cast<void*>(uintptr_t(0x400001)));
    if (old) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace calv::test
