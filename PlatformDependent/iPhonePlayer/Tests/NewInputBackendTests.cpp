#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UITouch.h"
#include "Platform/UIKit/UIView.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NewInputBackend.h"
#include "Runtime/Input/NativeInputRuntime.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
Vector2f TestScreenSize()
{
    return Vector2f(750.0f, 1334.0f);
}

struct Event
{
    InputEventHeader header;
    std::vector<uint8_t> bytes;
    template <typename T>
    T At(size_t offset) const
    {
        T value{};
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
};

class NewInputBackendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Thread::IsMainThread())
            Thread::SetCurrentThreadAsMainThread();
        m_Touches.SetScreenSizeQuery(&TestScreenSize);
        m_Touches.SetMainView(&m_MainView);
        m_Backend = std::make_unique<NewInputBackend>(m_Runtime, m_Touches);
        ASSERT_TRUE(m_Backend->Initialize());
        Drain();
    }
    std::vector<Event> Drain()
    {
        std::vector<uint8_t> buffer;
        m_Runtime.TakeEvents(buffer);
        std::vector<Event> events;
        size_t offset = 0;
        while (offset + sizeof(InputEventHeader) <= buffer.size())
        {
            Event e;
            std::memcpy(&e.header, buffer.data() + offset, sizeof(e.header));
            e.bytes.assign(buffer.begin() + offset, buffer.begin() + offset + e.header.sizeInBytes);
            events.push_back(e);
            offset = (offset + e.header.sizeInBytes + 3) & ~size_t(3);
        }
        return events;
    }
    std::shared_ptr<UITouch> Touch(int phase, double x = 10, double y = 20)
    {
        auto touch = std::make_shared<UITouch>();
        touch->setView(&m_MainView);
        touch->setPhase(phase);
        touch->setLocation({x, y});
        touch->setMajorRadius(3.0);
        return touch;
    }
    bool KeyBit(const Event& keys, int bit) { return (keys.bytes[24 + bit / 8] >> (bit % 8)) & 1; }

    UIView m_MainView{CGRect{0, 0, 375, 667}};
    NativeInputRuntime m_Runtime;
    TouchInput m_Touches;
    std::unique_ptr<NewInputBackend> m_Backend;
};
} // namespace

TEST_F(NewInputBackendTest, RegistersTheAlwaysPresentDevicesWithTheirDescriptions)
{
    const auto devices = m_Runtime.GetDevices();
    std::vector<std::string> descriptions;
    for (const auto& d : devices)
        descriptions.push_back(d.description);
    const std::string keyboard = "{\"interface\":\"iOS\",\"type\":\"Keyboard\",\"product\":\"\",\"manufacturer\":\"\","
                                 "\"serial\":\"\",\"version\":\"\"}";
    EXPECT_EQ(keyboard, devices[m_Backend->GetKeyboardId() - 1].description);
    EXPECT_NE(std::string::npos,
              devices[m_Backend->GetTouchscreenId() - 1].description.find("\"type\":\"Touchscreen\""));
    EXPECT_NE(std::string::npos,
              devices[m_Backend->GetOnScreenKeyboardId() - 1].description.find("\"product\":\"On-Screen Keyboard\""));
}

TEST_F(NewInputBackendTest, TouchIdsRiseAndAreNeverZero)
{
    auto first = Touch(UITouchPhaseBegan);
    auto second = Touch(UITouchPhaseBegan, 375, 667);
    m_Backend->ProcessTouches({first, second});
    first->setPhase(UITouchPhaseEnded);
    second->setPhase(UITouchPhaseCancelled);
    m_Backend->ProcessTouches({first, second});
    auto third = Touch(UITouchPhaseBegan);
    m_Backend->ProcessTouches({third});

    const auto events = Drain();
    ASSERT_EQ(5u, events.size());
    struct Expect
    {
        int32_t id;
        uint8_t phase;
    };
    const Expect expected[] = {{1, 1}, {2, 1}, {1, 3}, {2, 4}, {3, 1}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(kInputEventState, events[i].header.type);
        EXPECT_EQ(60u, events[i].header.sizeInBytes);
        EXPECT_EQ(m_Backend->GetTouchscreenId(), events[i].header.deviceId);
        EXPECT_EQ(kFormatTouch, events[i].At<uint32_t>(20));
        EXPECT_EQ(expected[i].id, events[i].At<int32_t>(24)) << i;
        EXPECT_EQ(expected[i].phase, events[i].At<uint8_t>(56)) << i;
    }
    EXPECT_FLOAT_EQ(20.0f, events[0].At<float>(28));
    EXPECT_FLOAT_EQ(1334.0f - 40.0f, events[0].At<float>(32));
    EXPECT_FLOAT_EQ(1.0f, events[0].At<float>(44));
    EXPECT_FLOAT_EQ(3.0f, events[0].At<float>(48));
    EXPECT_FLOAT_EQ(3.0f, events[0].At<float>(52));
    EXPECT_FLOAT_EQ(750.0f, events[1].At<float>(28));
}

TEST_F(NewInputBackendTest, UnknownAndRepeatedTouchEventsAreLoggedAndSkipped)
{
    auto stationary = Touch(UITouchPhaseStationary);
    auto unknown = Touch(9);
    auto stale = Touch(UITouchPhaseEnded);
    LogCapture capture;
    m_Backend->ProcessTouches({stationary, unknown, stale});
    m_Backend->ProcessTouches({stationary});
    stationary->setPhase(UITouchPhaseBegan);
    m_Backend->ProcessTouches({stationary});
    const auto events = Drain();
    ASSERT_EQ(2u, events.size());
    // A touch never seen before that is already on the screen begins with a new ID.
    EXPECT_EQ(1, events[0].At<int32_t>(24));
    EXPECT_EQ(1, events[0].At<uint8_t>(56));
    EXPECT_EQ(2, events[1].At<uint8_t>(56));
    EXPECT_TRUE(capture.Contains("Unknown touch event: 9"));
    EXPECT_TRUE(capture.Contains("Touch was already deallocated"));
    EXPECT_TRUE(capture.Contains("Touch was already allocated"));
}

TEST_F(NewInputBackendTest, HardwareKeysSetTheirMappedBitsOnly)
{
    struct Case
    {
        int code;
        int bit;
    };
    const Case mapped[] = {{97, 15}, {122, 40}, {49, 41}, {57, 49}, {8, 65}, {256, 84}, {276, 61}, {310, 57}};
    for (const Case& c : mapped)
    {
        EXPECT_EQ(c.bit, KeyboardStateBit(c.code)) << c.code;
        m_Backend->OnHardwareKey(c.code, true);
        auto events = Drain();
        ASSERT_EQ(1u, events.size()) << c.code;
        EXPECT_EQ(40u, events[0].header.sizeInBytes);
        EXPECT_EQ(kFormatKeys, events[0].At<uint32_t>(20));
        EXPECT_TRUE(KeyBit(events[0], c.bit)) << c.code;
        m_Backend->OnHardwareKey(c.code, false);
        events = Drain();
        ASSERT_EQ(1u, events.size());
        EXPECT_FALSE(KeyBit(events[0], c.bit)) << c.code;
    }
    // Codes past the table, negative codes and codes without a bit ("." is 46) change nothing.
    for (int code : {311, 669, -1, 46, 0})
    {
        m_Backend->OnHardwareKey(code, true);
        EXPECT_TRUE(Drain().empty()) << code;
    }
    m_Backend->OnHardwareKey(97, true);
    const auto events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_FALSE(KeyBit(events[0], 0));
}

TEST_F(NewInputBackendTest, KeyCommandTextBecomesOneEventPerUtf16Unit)
{
    m_Backend->OnHardwareKeyText("a\xF0\x9F\x98\x80"); // "a" and one emoji (a surrogate pair)
    const auto events = Drain();
    ASSERT_EQ(3u, events.size());
    const uint32_t units[] = {'a', 0xD83D, 0xDE00};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(kInputEventText, events[i].header.type);
        EXPECT_EQ(m_Backend->GetKeyboardId(), events[i].header.deviceId);
        EXPECT_EQ(units[i], events[i].At<uint32_t>(20));
    }
}

TEST_F(NewInputBackendTest, ComposedTextIsSentWhole64UnitsAtMostAndTypedWhenDone)
{
    m_Backend->OnScreenKeyboardTextChanged("hi");
    auto events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventComposition, events[0].header.type);
    EXPECT_EQ(152u, events[0].header.sizeInBytes);
    EXPECT_EQ(2u, events[0].At<uint32_t>(20));
    EXPECT_EQ(u'h', events[0].At<uint16_t>(24));

    // 63 letters then an emoji: the pair would straddle the 64-unit limit and is left out whole.
    m_Backend->OnScreenKeyboardTextChanged(std::string(63, 'x') + "\xF0\x9F\x98\x80" + "yz");
    events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(63u, events[0].At<uint32_t>(20));
    m_Backend->OnScreenKeyboardTextChanged(std::string(100, 'x'));
    events = Drain();
    EXPECT_EQ(64u, events[0].At<uint32_t>(20));

    m_Backend->OnScreenKeyboardTextChanged("ok");
    Drain();
    m_Backend->OnScreenKeyboardStatusChanged(1);
    events = Drain();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(m_Backend->GetOnScreenKeyboardId(), events[0].header.deviceId);
    EXPECT_EQ(uint32_t('o'), events[0].At<uint32_t>(20));
    EXPECT_EQ(uint32_t('k'), events[1].At<uint32_t>(20));

    for (int status : {0, 2, 3})
    {
        m_Backend->OnScreenKeyboardTextChanged("ok");
        m_Backend->OnScreenKeyboardStatusChanged(status);
        EXPECT_TRUE(m_Backend->GetComposedText().empty()) << status;
    }
    Drain();
    m_Backend->OnScreenKeyboardStatusChanged(1);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(NewInputBackendTest, ControllersReportButtonsAxesAndAPausePressAndRelease)
{
    const uint32_t pad = m_Backend->ConnectController("Acme", true);
    ASSERT_NE(0u, pad);
    EXPECT_NE(std::string::npos, m_Runtime.GetDevices()[pad - 1].description.find(
                                     "\"product\":\"Acme\",\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
                                     "\"capabilities\":\"{\\\"controllerType\\\":1}\"}"));

    m_Backend->SetControllerButton(pad, 12, true, 0.75f);
    m_Backend->SetControllerAxis(pad, 2, -0.5f);
    m_Backend->OnControllerPaused(pad);
    auto events = Drain();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(108u, events[0].header.sizeInBytes);
    EXPECT_EQ(kFormatController, events[0].At<uint32_t>(20));
    EXPECT_EQ(1u << 12, events[0].At<uint32_t>(24));
    EXPECT_FLOAT_EQ(0.75f, events[0].At<float>(28 + 4 * 12));
    EXPECT_FLOAT_EQ(-0.5f, events[1].At<float>(92 + 4 * 2));
    EXPECT_EQ((1u << 12) | (1u << 14), events[2].At<uint32_t>(24));
    EXPECT_FLOAT_EQ(1.0f, events[2].At<float>(28 + 4 * 14));
    EXPECT_EQ(1u << 12, events[3].At<uint32_t>(24));
    EXPECT_FLOAT_EQ(0.0f, events[3].At<float>(28 + 4 * 14));

    // Out-of-range buttons and axes and unknown controllers change nothing.
    m_Backend->SetControllerButton(pad, 16, true, 1.0f);
    m_Backend->SetControllerButton(pad, -1, true, 1.0f);
    m_Backend->SetControllerAxis(pad, 4, 1.0f);
    m_Backend->SetControllerButton(pad + 100, 0, true, 1.0f);
    EXPECT_TRUE(Drain().empty());

    m_Backend->DisconnectController(pad);
    events = Drain();
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(kInputEventDeviceRemoved, events[0].header.type);
    EXPECT_EQ(pad, events[0].header.deviceId);
    const uint32_t again = m_Backend->ConnectController("", false);
    EXPECT_GT(again, pad);
    EXPECT_NE(std::string::npos, m_Runtime.GetDevices()[again - 1].description.find("\"product\":\"Unknown\""));
    EXPECT_NE(std::string::npos, m_Runtime.GetDevices()[again - 1].description.find("controllerType\\\":0"));
}

namespace
{
// On a stylus-capable tablet the back end registers a pen as well.
class StylusTabletTest : public NewInputBackendTest
{
protected:
    void SetUp() override
    {
        uikit::SetModelIdentifier("iPad6,7");
        ResetDeviceInfoCaches();
        NewInputBackendTest::SetUp();
    }
    void TearDown() override
    {
        uikit::ResetDeviceFacts();
        ResetDeviceInfoCaches();
    }
};
} // namespace

TEST_F(StylusTabletTest, StylusTouchesBecomePenStatesOnly)
{
    ASSERT_NE(0u, m_Backend->GetPenId());
    auto pen = Touch(UITouchPhaseBegan, 187.5, 333.5);
    pen->setType(UITouchTypeStylus);
    pen->setForce(1.0);
    pen->setMaximumPossibleForce(4.0);
    pen->setAltitudeAngle(0.0);
    pen->setAzimuthAngle(1.5707963267948966);
    m_Backend->ProcessTouches({pen});
    pen->setPhase(UITouchPhaseEnded);
    m_Backend->ProcessTouches({pen});
    pen->setPhase(7);
    LogCapture capture;
    m_Backend->ProcessTouches({pen});
    EXPECT_TRUE(capture.Contains("Unknown stylus event: 7"));

    const auto events = Drain();
    ASSERT_EQ(3u, events.size());
    for (const Event& e : events)
    {
        EXPECT_EQ(m_Backend->GetPenId(), e.header.deviceId);
        EXPECT_EQ(kFormatPen, e.At<uint32_t>(20));
        EXPECT_EQ(60u, e.header.sizeInBytes);
    }
    EXPECT_FLOAT_EQ(375.0f, events[0].At<float>(24));
    EXPECT_FLOAT_EQ(667.0f, events[0].At<float>(28));
    EXPECT_NEAR(0.0f, events[0].At<float>(40), 1e-6);
    EXPECT_NEAR(1.0f, events[0].At<float>(44), 1e-6);
    EXPECT_FLOAT_EQ(0.25f, events[0].At<float>(48));
    EXPECT_EQ(1, events[0].At<uint16_t>(56));
    EXPECT_EQ(0, events[1].At<uint16_t>(56));
    EXPECT_EQ(0, events[2].At<uint16_t>(56)); // an unknown phase leaves the tip as it was
}
