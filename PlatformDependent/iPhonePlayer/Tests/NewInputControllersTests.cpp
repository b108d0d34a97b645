/*
 * Connects simulated controllers, lets NewInputControllers turn their state into input events, and
 * reads those events back as raw bytes from the runtime. A test sets an element or changes a
 * connection, calls Poll or Rescan, and then calls Drain, which empties the runtime's queue and
 * splits it into State records. Because the queue is shared by everything a test does, events
 * caused by connecting have to be drained before a count of later events means anything. The
 * simulated controllers and the framework flag outlive a single test, so the fixture sets them
 * again each time.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/GameController/GCController.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/NewInputControllers.h"
#include "Runtime/Input/NativeInputRuntime.h"

namespace
{
class NewInputControllersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Thread::IsMainThread())
            Thread::SetCurrentThreadAsMainThread();
        gamecontroller::DisconnectAll();
        gamecontroller::SetFrameworkPresent(true);
        m_Backend.Initialize();
        // Throws away whatever initialising the back end queued, so that a test starts with an
        // empty queue.
        Drain();
    }
    void TearDown() override { gamecontroller::DisconnectAll(); }
    struct State
    {
        uint16_t deviceId;
        uint32_t type;
        uint32_t bits;
        // Holds the whole event with its header, so offsets given to At count from the start of
        // the header.
        std::vector<uint8_t> bytes;
        float At(size_t offset) const
        {
            // Copied rather than cast, since a byte offset need not be aligned for a float. There
            // is no range check: offset + 4 must not exceed the size of bytes.
            float v;
            std::memcpy(&v, bytes.data() + offset, 4);
            return v;
        }
    };
    std::vector<State> Drain()
    {
        std::vector<uint8_t> buffer;
        m_Runtime.TakeEvents(buffer);
        std::vector<State> out;
        for (size_t offset = 0; offset + sizeof(InputEventHeader) <= buffer.size();)
        {
            InputEventHeader h;
            std::memcpy(&h, buffer.data() + offset, sizeof(h));
            State s{h.deviceId, h.type, 0, {buffer.begin() + offset, buffer.begin() + offset + h.sizeInBytes}};
            // The button bits lie in bytes 24 to 27, so an event shorter than 28 bytes keeps bits
            // at 0.
            if (h.sizeInBytes >= 28)
                std::memcpy(&s.bits, s.bytes.data() + 24, 4);
            out.push_back(s);
            // Events start on multiples of four: one at 0 with 30 bytes is followed by one at (0 +
            // 30 + 3) & ~3 = 32.
            offset = (offset + h.sizeInBytes + 3) & ~size_t(3);
        }
        return out;
    }
    NativeInputRuntime m_Runtime;
    TouchInput m_Touches;
    // Declared after the runtime and the touches because it is constructed from them, and members
    // are initialised in declaration order.
    NewInputBackend m_Backend{m_Runtime, m_Touches};
};
} // namespace

TEST_F(NewInputControllersTest, ElementsMapToTheirButtonsAndAxesAndOnlyChangesAreSent)
{
    NewInputControllers controllers(m_Backend);
    GCController* pad = gamecontroller::ConnectController("Acme", kGCProfileExtended);
    controllers.Poll();
    const uint32_t id = controllers.GetDeviceId(pad);
    ASSERT_NE(0u, id);
    Drain();

    struct Case
    {
        GCControllerButtonInput* button;
        // Serves both as the bit number in bits and as the position of the button's float from
        // byte 28. For buttonX, 10 means bit value 1024 and a float at byte 68.
        int index;
    };
    GCExtendedGamepad& e = *pad->extendedGamepad();
    const Case cases[] = {{&e.dpad.up, 0},      {&e.dpad.right, 3}, {&e.leftShoulder, 6},
                          {&e.rightTrigger, 9}, {&e.buttonX, 10},   {&e.buttonY, 11},
                          {&e.buttonA, 12},     {&e.buttonB, 13},   {e.valueForKey("leftThumbstickButton"), 4}};
    for (const Case& c : cases)
    {
        ASSERT_NE(nullptr, c.button);
        c.button->setValue(1.0f);
        controllers.Poll();
        controllers.Poll(); // held: no second state
        auto states = Drain();
        ASSERT_EQ(1u, states.size()) << c.index;
        EXPECT_EQ(1u << c.index, states[0].bits) << c.index;
        EXPECT_FLOAT_EQ(1.0f, states[0].At(28 + 4 * c.index));
        // The release sends one state with no bits set, and leaves the element at rest so the next
        // case sees only its own bit.
        c.button->setValue(0.0f);
        controllers.Poll();
        states = Drain();
        ASSERT_EQ(1u, states.size());
        EXPECT_EQ(0u, states[0].bits);
    }
    e.rightThumbstick.yAxis.setValue(-0.5f);
    controllers.Poll();
    auto states = Drain();
    ASSERT_EQ(1u, states.size());
    // The axis floats start at byte 92, which is 28 + 16 * 4, and axis 3 is therefore read at byte
    // 104.
    EXPECT_FLOAT_EQ(-0.5f, states[0].At(92 + 4 * 3));
}

TEST_F(NewInputControllersTest, PauseIsAPressAndAReleaseAndTheShellHandlerStillRuns)
{
    GCController* pad = gamecontroller::ConnectController("Acme", kGCProfileBasic);
    int shellPauses = 0;
    // Set before NewInputControllers exists, so the controllers have to call this handler as well
    // as send their own events.
    pad->setControllerPausedHandler([&](GCController*) { ++shellPauses; });
    {
        NewInputControllers controllers(m_Backend);
        controllers.Rescan();
        Drain();
        // No Poll follows: the press and the release are queued while the pause handler runs.
        pad->pressPause();
        const auto states = Drain();
        ASSERT_EQ(2u, states.size());
        EXPECT_EQ(1u << 14, states[0].bits);
        EXPECT_FLOAT_EQ(1.0f, states[0].At(28 + 4 * 14));
        EXPECT_EQ(0u, states[1].bits);
        EXPECT_EQ(1, shellPauses);
    }
    // Once the back end's controllers are gone the shell's handler is back alone.
    Drain();
    pad->pressPause();
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(2, shellPauses);
}

TEST_F(NewInputControllersTest, AReconnectedControllerGetsANewDeviceId)
{
    NewInputControllers controllers(m_Backend);
    gamecontroller::ConnectController("Acme", kGCProfileBasic);
    controllers.Rescan();
    const uint32_t first = controllers.GetDeviceId(GCController::controllers()[0]);
    ASSERT_TRUE(gamecontroller::DisconnectController(0));
    // Poll alone notices the lost controller and queues its removal as the last event; no Rescan
    // is needed.
    controllers.Poll();
    auto events = Drain();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(kInputEventDeviceRemoved, events.back().type);
    EXPECT_EQ(first, events.back().deviceId);

    GCController* again = gamecontroller::ConnectController("Acme", kGCProfileBasic);
    controllers.Rescan();
    // Ids grow and are not reused, so events of the removed device cannot be taken for the new
    // one's.
    EXPECT_GT(controllers.GetDeviceId(again), first);

    gamecontroller::SetFrameworkPresent(false);
    controllers.Rescan();
    // A Rescan without the framework forgets the controller although it is still connected, and 0
    // is the answer for an unknown one.
    EXPECT_EQ(0u, controllers.GetDeviceId(again));
    gamecontroller::SetFrameworkPresent(true);
}
