/*
 * Drives NativeInputRuntime through its public calls and checks what comes out as raw bytes. Tests
 * build an event with MakeStateEvent or queue one by type, then empty the runtime through Drain,
 * which hands the bytes to SplitEvents so that headers and payloads can be compared event by
 * event. The fixture gives each test a fresh runtime and makes the calling thread the main thread,
 * because events from other threads take another path.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/Input/NativeInputRuntime.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Holds the whole event, header included, so payload offsets in the tests count from the start of
// the event: 20 is the first byte after the header.
struct EventView
{
    InputEventHeader header;
    std::vector<uint8_t> bytes;
};

// Walks a drained buffer the way a consumer would: sizes from the headers, 4-byte aligned.
std::vector<EventView> SplitEvents(const std::vector<uint8_t>& buffer)
{
    std::vector<EventView> events;
    size_t offset = 0;
    while (offset + sizeof(InputEventHeader) <= buffer.size())
    {
        EventView view;
        std::memcpy(&view.header, buffer.data() + offset, sizeof(view.header));
        // A size of 0 would keep the offset in place for good, and a size past the end would read
        // outside the buffer. Either ends the walk, so a damaged buffer shows up as too few
        // events.
        if (view.header.sizeInBytes < sizeof(InputEventHeader) || offset + view.header.sizeInBytes > buffer.size())
            break;
        view.bytes.assign(buffer.begin() + offset, buffer.begin() + offset + view.header.sizeInBytes);
        events.push_back(view);
        // Rounds up to the next multiple of four: an event of 27 bytes at offset 0 puts the next
        // at (27 + 3) & ~3 = 28, while one of 28 bytes also leaves it at 28.
        offset = (offset + view.header.sizeInBytes + 3) & ~size_t(3);
    }
    return events;
}

uint32_t ReadU32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Lays out a state event as header, format code at byte 20 and state bytes from
// kStateEventHeaderSize on. The size field is cast to 16 bits, so header and state together must
// stay within 65535 bytes.
std::vector<uint8_t> MakeStateEvent(uint16_t deviceId, uint32_t format, size_t stateSize)
{
    std::vector<uint8_t> event(kStateEventHeaderSize + stateSize);
    InputEventHeader header{};
    header.type = kInputEventState;
    header.sizeInBytes = static_cast<uint16_t>(event.size());
    header.deviceId = deviceId;
    header.time = 2.5;
    std::memcpy(event.data(), &header, sizeof(header));
    std::memcpy(event.data() + 20, &format, sizeof(format));
    // The pattern repeats only after 256 bytes, so a piece copied from a wrong offset, such as 992
    // in place of 996, fails a comparison.
    for (size_t i = 0; i < stateSize; ++i)
        event[kStateEventHeaderSize + i] = static_cast<uint8_t>(i * 7);
    return event;
}

// Answers command 1 with 1 and any other with -1, so a test can tell that the reply came from the
// device. The poll counter is atomic because the polling thread raises it while the test thread
// reads it.
class CountingDevice : public InputDeviceCallbacks
{
public:
    explicit CountingDevice(bool wantsPolling) : m_WantsPolling(wantsPolling) {}
    int64_t DeviceCommand(uint32_t command, void*, uint32_t) override { return command == 1 ? 1 : -1; }
    void Poll() override { ++polls; }
    bool WantsPolling() const override { return m_WantsPolling; }
    std::atomic<int> polls{0};

private:
    bool m_WantsPolling;
};

class NativeInputRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Thread::IsMainThread())
            Thread::SetCurrentThreadAsMainThread();
    }
    std::vector<EventView> Drain()
    {
        std::vector<uint8_t> buffer;
        m_Runtime.TakeEvents(buffer);
        return SplitEvents(buffer);
    }
    NativeInputRuntime m_Runtime;
};
} // namespace

TEST(InputEventCodes, FourCharacterCodesPutTheFirstCharacterInTheHighByte)
{
    EXPECT_EQ(0x53544154u, kInputEventState);
    EXPECT_EQ(0x444C5441u, kInputEventDelta);
    EXPECT_EQ(0x4452454Du, kInputEventDeviceRemoved);
    EXPECT_EQ(0x54455854u, kInputEventText);
    EXPECT_EQ(0x494D4553u, kInputEventComposition);
}

TEST(InputDeviceDescriptorJson, WritesAllSixMembersInOrderAndEscapesText)
{
    InputDeviceDescriptor descriptor;
    descriptor.interfaceName = "iOS";
    descriptor.type = "Keyboard";
    descriptor.product = "Pad \"Pro\"\\1\n";
    EXPECT_EQ(
        "{\"interface\":\"iOS\",\"type\":\"Keyboard\",\"product\":\"Pad \\\"Pro\\\"\\\\1\\n\",\"manufacturer\":\"\","
        "\"serial\":\"\",\"version\":\"\"}",
        descriptor.ToJson());
}

TEST_F(NativeInputRuntimeTest, DeviceIdsRiseFromOneAndAreNeverReused)
{
    EXPECT_EQ(1u, m_Runtime.RegisterInputDevice("{}", nullptr));
    EXPECT_EQ(2u, m_Runtime.RegisterInputDevice("{}", nullptr));
    // Removing the newest id is the telling case: an id taken from the count of live devices would
    // come out as 2 again.
    m_Runtime.RemoveInputDevice(2, 1.0);
    EXPECT_EQ(3u, m_Runtime.RegisterInputDevice("{}", nullptr));
    // The removed device stays in the list.
    EXPECT_EQ(3u, m_Runtime.GetDevices().size());
}

TEST_F(NativeInputRuntimeTest, RegistrationsStopAtTheIdLimitAndStayRefused)
{
    for (uint32_t i = 1; i <= NativeInputRuntime::kMaxDeviceRegistrations; ++i)
        ASSERT_EQ(i, m_Runtime.RegisterInputDevice("d", nullptr));
    LogCapture capture;
    // 0 stands for refusal, and no accepted device gets it. The second call shows that a refusal
    // leaves the limit in force.
    EXPECT_EQ(0u, m_Runtime.RegisterInputDevice("late", nullptr));
    EXPECT_EQ(0u, m_Runtime.RegisterInputDevice("later", nullptr));
    EXPECT_TRUE(capture.Contains("Couldn't register input device (late); exceeded maximum number of device "
                                 "registrations (65535)"));
}

TEST_F(NativeInputRuntimeTest, RemovingADeviceQueuesItsRemovalEvent)
{
    const uint32_t id = m_Runtime.RegisterInputDevice("{}", nullptr);
    m_Runtime.RemoveInputDevice(id, 4.0);
    const auto events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventDeviceRemoved, events[0].header.type);
    EXPECT_EQ(20u, events[0].header.sizeInBytes);
    EXPECT_EQ(id, events[0].header.deviceId);
    EXPECT_EQ(4.0, events[0].header.time);
}

TEST_F(NativeInputRuntimeTest, DeviceEventsForIdsNeverHandedOutAreDropped)
{
    m_Runtime.RegisterInputDevice("{}", nullptr);
    // Only id 1 exists here, so 0 and 2 lie just outside the accepted range on both sides.
    m_Runtime.QueueDeviceEvent(kInputEventDeviceRemoved, 0, 1.0);
    m_Runtime.QueueDeviceEvent(kInputEventDeviceRemoved, 2, 1.0);
    EXPECT_EQ(0u, m_Runtime.GetMainThreadEventCount());
    m_Runtime.QueueDeviceEvent(kInputEventDeviceRemoved, 1, -1.0);
    const auto events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_GE(events[0].header.time, 0.0);
}

TEST_F(NativeInputRuntimeTest, EventSizesAreCheckedAgainstTheHeaderAndTheLimit)
{
    struct Case
    {
        uint32_t type;
        size_t size;
        bool stored;
    };
    // The sizes straddle both limits: 19 is one byte short of a header, 20 is a header alone, 1024
    // is the largest stored and 1025 is one too many.
    const Case cases[] = {
        {kInputEventText, 7, false},   {kInputEventText, 19, false},   {kInputEventText, 20, true},
        {kInputEventText, 1024, true}, {kInputEventText, 1025, false}, {kInputEventState, 1024, true},
    };
    for (const Case& c : cases)
    {
        // At least a full header is allocated even for the 7-byte case, because the copy below
        // writes a whole header whatever size it claims.
        std::vector<uint8_t> bytes(std::max<size_t>(c.size, sizeof(InputEventHeader)));
        InputEventHeader header{};
        header.type = c.type;
        header.sizeInBytes = static_cast<uint16_t>(c.size);
        std::memcpy(bytes.data(), &header, sizeof(header));
        EXPECT_EQ(c.stored, m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(bytes.data())))
            << "size " << c.size;
        const auto events = Drain();
        ASSERT_EQ(c.stored ? 1u : 0u, events.size()) << "size " << c.size;
        if (c.stored)
        {
            EXPECT_EQ(c.size, events[0].header.sizeInBytes);
        }
    }
}

TEST_F(NativeInputRuntimeTest, LargeStatesAreCutIntoDeltasOfAtMost1024Bytes)
{
    const uint32_t format = 0x41424344;
    // Device 5 was not registered: QueueInputEvent takes the event all the same, unlike
    // QueueDeviceEvent, which drops ids that were not handed out.
    const auto state = MakeStateEvent(5, format, 2000);
    ASSERT_EQ(2024u, state.size());
    ASSERT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.data())));
    const auto events = Drain();
    ASSERT_EQ(3u, events.size());
    // A delta has 28 bytes ahead of its data, made up of header, format and offset, so 1024 - 28 =
    // 996 state bytes fit in one. 2000 bytes give 996 + 996 + 8.
    const uint32_t offsets[] = {0, 996, 1992};
    const size_t parts[] = {996, 996, 8};
    for (size_t i = 0; i < 3; ++i)
    {
        const EventView& e = events[i];
        EXPECT_EQ(kInputEventDelta, e.header.type);
        EXPECT_EQ(28 + parts[i], e.header.sizeInBytes);
        EXPECT_EQ(5u, e.header.deviceId);
        EXPECT_EQ(2.5, e.header.time);
        EXPECT_EQ(format, ReadU32(e.bytes, 20));
        EXPECT_EQ(offsets[i], ReadU32(e.bytes, 24));
        EXPECT_EQ(0, std::memcmp(e.bytes.data() + 28, state.data() + 24 + offsets[i], parts[i]));
    }
    EXPECT_LT(events[0].header.eventId, events[1].header.eventId);
    EXPECT_LT(events[1].header.eventId, events[2].header.eventId);
}

TEST_F(NativeInputRuntimeTest, EventsAreStoredFourByteAlignedWithRisingIds)
{
    m_Runtime.RegisterInputDevice("{}", nullptr);
    const auto odd = MakeStateEvent(1, 1, 3); // 27 bytes
    ASSERT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(odd.data())));
    m_Runtime.QueueIntEvent(kInputEventText, 1, 'A', 3.0);
    // The 27 bytes take up 28 once padded; the int event is a 20-byte header and a 4-byte value.
    EXPECT_EQ(28u + 24u, m_Runtime.GetMainThreadBytesUsed());
    const auto events = Drain();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(kInputEventText, events[1].header.type);
    EXPECT_EQ(uint32_t('A'), ReadU32(events[1].bytes, 20));
    EXPECT_EQ(events[0].header.eventId + 1, events[1].header.eventId);
}

TEST_F(NativeInputRuntimeTest, TheBufferGrowsByWholeStepsThatCoverTheEvent)
{
    const auto state = MakeStateEvent(1, 1, 1000); // 1024 bytes
    size_t queued = 0;
    // Ends with less than 1024 bytes free, so the later 1024-byte event cannot fit and must force
    // growth.
    while (m_Runtime.GetMainThreadBytesUsed() + 1024 <= NativeInputRuntime::kInitialBufferSize)
    {
        ASSERT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.data())));
        ++queued;
    }
    const auto small = MakeStateEvent(1, 1, 1);
    ASSERT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(small.data())));
    ASSERT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.data())));
    EXPECT_GE(m_Runtime.GetMainThreadBufferSize(), m_Runtime.GetMainThreadBytesUsed());
    EXPECT_EQ(0u, (m_Runtime.GetMainThreadBufferSize() - NativeInputRuntime::kInitialBufferSize) %
                      NativeInputRuntime::kBufferGrowth);
    // Growth must carry over what was already stored, so the earlier events come out along with
    // the two later ones.
    EXPECT_EQ(queued + 2, Drain().size());
}

TEST_F(NativeInputRuntimeTest, WithoutAConsumerTheBufferStopsAtItsLimit)
{
    const auto state = MakeStateEvent(1, 1, 1000);
    LogCapture capture;
    bool refused = false;
    for (int i = 0; i < 2000 && !refused; ++i)
        refused = !m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.data()));
    EXPECT_TRUE(refused);
    EXPECT_LE(m_Runtime.GetMainThreadBufferSize(), NativeInputRuntime::kMaxMainThreadBufferSize);
    EXPECT_TRUE(capture.Contains("not being consumed"));
    // Draining makes room again.
    Drain();
    EXPECT_TRUE(m_Runtime.QueueInputEvent(reinterpret_cast<const InputEventHeader*>(state.data())));
}

TEST_F(NativeInputRuntimeTest, EventsFromOtherThreadsGoThroughTheBoundedCrossThreadBuffer)
{
    m_Runtime.RegisterInputDevice("{}", nullptr);
    std::thread writer(
        [this]
        {
            for (int i = 0; i < 1000; ++i)
                m_Runtime.QueueIntEvent(kInputEventText, 1, static_cast<uint32_t>(i), 1.0);
        });
    writer.join();
    EXPECT_EQ(0u, m_Runtime.GetMainThreadEventCount());
    const size_t crossThread = m_Runtime.GetCrossThreadEventCount();
    // An int event takes 24 bytes, and those that no longer fit are dropped.
    EXPECT_EQ(NativeInputRuntime::kCrossThreadBufferSize / 24, crossThread);
    const auto events = Drain();
    ASSERT_EQ(crossThread, events.size());
    // The values match their positions, so the events kept are the earliest ones, in the order
    // written.
    for (size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(i, ReadU32(events[i].bytes, 20));
}

TEST_F(NativeInputRuntimeTest, OnlyDevicesThatAskForPollingStartThePollingThread)
{
    CountingDevice quiet(false);
    m_Runtime.RegisterInputDevice("{}", &quiet);
    EXPECT_FALSE(m_Runtime.IsPollingThreadRunning());
    EXPECT_EQ(1, m_Runtime.SendDeviceCommand(1, 1, nullptr, 0));
    EXPECT_EQ(-1, m_Runtime.SendDeviceCommand(1, 2, nullptr, 0));

    CountingDevice polled(true);
    m_Runtime.RegisterInputDevice("{}", &polled);
    EXPECT_TRUE(m_Runtime.IsPollingThreadRunning());
    while (polled.polls.load() < 2)
        Thread::Sleep(0.001);
    EXPECT_EQ(0, quiet.polls.load());
    // The devices live on this test's stack and go before the runtime does, so polling has to end
    // while they still exist.
    m_Runtime.InputSystemShutdown();
    EXPECT_FALSE(m_Runtime.IsPollingThreadRunning());
}
