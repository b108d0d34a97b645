/*
 * Checks how connected XR devices are turned into input for two consumers: the joystick axes and
 * buttons of the InputManager, and the event queue of the native input runtime. A test adds
 * devices to a TestSubsystem and connects them, which notifies the fixture's bridge without any
 * explicit registration. It then writes values into a device's state block, calls OnUpdate on the
 * bridge and reads the result from the consumer. The joystick names, the manager slots and the
 * native runtime are state shared beyond the bridges, so the fixtures set up, clear or drain what
 * they use before a test runs.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include "Modules/XR/Subsystems/Input/XRInputToISX.h"
#include "Modules/XR/Subsystems/Input/XRToISXDevice.h"
#include "Modules/XR/Tests/XRTestDevices.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputEvents.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/NativeInputRuntime.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// The position in this list is the feature index the tests pass to Write: 0 is the trigger, 1 the
// stick, 2 the primary button and 3 the stick click. The value written has to fit the type: a
// float for Axis1D, two floats for Axis2D, one byte for Binary.
const std::vector<TestFeature> kHand = {
    {"Trigger", kTevraXRInputFeatureTypeAxis1D, "Trigger"},
    {"Stick", kTevraXRInputFeatureTypeAxis2D, "Primary2DAxis"},
    {"Primary", kTevraXRInputFeatureTypeBinary, "PrimaryButton"},
    {"Click", kTevraXRInputFeatureTypeBinary, "Primary2DAxisClick"},
};

class XRLegacyInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The name table is reached through static calls and outlives the fixture. Names left by
        // an earlier test would shift the rows looked up here, so it is cleared on both sides of a
        // test.
        JoystickNames::Clear();
        input = &m_Input.Install();
    }
    void TearDown() override { JoystickNames::Clear(); }
    // IndexOf counts from 0, while row 0 of the input manager stands for any joystick, so index 0
    // gives row 1. An unknown name has index -1 and would come out as row 0, so the device has to
    // be connected first.
    int Row(const TestDevice& device) { return JoystickNames::IndexOf(device.record.definition.name.c_str(), false) + 1; }
    // Plays one frame: the bridge passes the state blocks on, then the input manager closes the
    // frame. A value given to Write shows up in the getters after this call, not at the time of
    // the Write.
    void Update()
    {
        bridge.OnUpdate(kXRInputUpdateDynamic);
        input->InputEndFrame();
    }

    // Members are destroyed in reverse order, so the bridge goes before the subsystem and its
    // devices, and the slot holding the input manager goes last.
    TestManagerSlot<InputManager> m_Input{ManagerContext::kInputManager};
    InputManager* input = nullptr;
    TestSubsystem subsystem;
    XRInputManager bridge;
};

TEST_F(XRLegacyInputTest, AFeatureBlockReachesTheJoystickAxesAndButtons)
{
    TestDevice& left = subsystem.Add(1, "Left Hand", kTevraXRInputDeviceRoleLeftHanded, kHand);
    TestDevice& right = subsystem.Add(2, "Right Hand", kTevraXRInputDeviceRoleRightHanded, kHand);
    subsystem.Connect(left);
    subsystem.Connect(right);
    ASSERT_EQ(bridge.GetDevices().size(), 2u);
    EXPECT_EQ(JoystickNames::GetValue("Left Hand"), 1) << "connected";

    left.Write(0, 1.0f);
    right.Write(0, 0.5f);
    const float stick[2] = {0.25f, 0.75f};
    left.Write(1, stick);
    right.Write<uint8_t>(2, 1);
    Update();
    const int leftRow = Row(left), rightRow = Row(right);
    // Axes 8 and 9 keep the hands apart, each trigger arriving unmixed on its own row. Axis 2
    // combines them, left counted negative and right positive: -1.0 + 0.5 = -0.5, and both rows
    // report the same sum.
    EXPECT_EQ(input->GetJoystickAxis(leftRow, 8), 1.0f);
    EXPECT_EQ(input->GetJoystickAxis(rightRow, 9), 0.5f);
    EXPECT_EQ(input->GetJoystickAxis(leftRow, 2), -0.5f) << "left trigger -1.0 and right +0.5";
    EXPECT_EQ(input->GetJoystickAxis(rightRow, 2), -0.5f);
    EXPECT_EQ(input->GetJoystickAxis(leftRow, 0), 0.25f);
    EXPECT_EQ(input->GetJoystickAxis(leftRow, 1), -0.75f) << "the second axis is inverted";
    EXPECT_TRUE(input->GetKey(JoystickButtonToKey(rightRow, 0))) << "right PrimaryButton is button 0";
    EXPECT_TRUE(input->GetKey(JoystickButtonToKey(0, 0))) << "and button 0 of any joystick";

    // One press set both the device's own key and the any-joystick key, so its release has to
    // clear both.
    right.Write<uint8_t>(2, 0);
    Update();
    EXPECT_FALSE(input->GetKey(JoystickButtonToKey(0, 0)));
    EXPECT_FALSE(input->GetKey(JoystickButtonToKey(rightRow, 0)));

    bridge.OnUpdate(kXRInputUpdateBeforeRender);
    EXPECT_EQ(input->GetJoystickAxis(leftRow, 8), 1.0f) << "the before-render update changes nothing";

    // The name stays in the table with its value going from 1 to 0, whereas the bridge's own
    // device list really shrinks.
    subsystem.Disconnect(left);
    EXPECT_EQ(JoystickNames::GetValue("Left Hand"), 0) << "known, marked disconnected";
    EXPECT_EQ(bridge.GetDevices().size(), 1u);
}

// The any-joystick key acts as an OR over the devices, so a release on one of them must not clear
// it while another still reports the button. Feature 3 of the left hand and feature 0 of the game
// controller both land on button 8; they are pressed in the same frame and released in separate
// ones.
TEST_F(XRLegacyInputTest, SharedButtonsStayPressedUntilEveryControllerReleases)
{
    TestDevice& left = subsystem.Add(1, "L", kTevraXRInputDeviceRoleLeftHanded, kHand);
    TestDevice& right = subsystem.Add(2, "R", kTevraXRInputDeviceRoleRightHanded, kHand);
    subsystem.Connect(left);
    subsystem.Connect(right);
    // Primary2DAxisClick is button 8 on the left and 9 on the right: drive button 8 by ButtonId8.
    TestDevice& other = subsystem.Add(3, "G", kTevraXRInputDeviceRoleGameController,
                                      {{"B8", kTevraXRInputFeatureTypeBinary, "ButtonId8"}});
    subsystem.Connect(other);
    left.Write<uint8_t>(3, 1);
    other.Write<uint8_t>(0, 1);
    Update();
    EXPECT_TRUE(input->GetKey(JoystickButtonToKey(0, 8)));
    left.Write<uint8_t>(3, 0);
    Update();
    EXPECT_TRUE(input->GetKey(JoystickButtonToKey(0, 8))) << "the other controller still holds it";
    other.Write<uint8_t>(0, 0);
    Update();
    EXPECT_FALSE(input->GetKey(JoystickButtonToKey(0, 8)));
}

// A mapping needs the usage and the feature type to match. Generic usages carry a number in their
// name: AxisId28 becomes the zero-based axis 27, whereas ButtonId8 in the test above is button 8
// without a shift.
TEST_F(XRLegacyInputTest, GenericAndTableUsagesMatchOnlyTheirTypes)
{
    TestDevice& device = subsystem.Add(1, "Odd", kTevraXRInputDeviceRoleLeftHanded,
                                       {{"TriggerPair", kTevraXRInputFeatureTypeAxis2D, "Trigger"},
                                        {"Last", kTevraXRInputFeatureTypeAxis2D, "AxisId28"}});
    subsystem.Connect(device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    // This refers into the bridge's device list, so it is read before the next Connect can change
    // that list.
    const auto& mappings = bridge.GetDevices()[0].mappings;
    ASSERT_EQ(mappings.size(), 1u) << "a two-axis Trigger does not match the table's one-axis entry";
    EXPECT_EQ(mappings[0].firstIndex, 27);
    EXPECT_EQ(mappings[0].secondAxis, -1) << "AxisId28's y has no axis";

    TestDevice& none = subsystem.Add(2, "None", kTevraXRInputDeviceRoleLeftHanded,
                                     {{"Pose", kTevraXRInputFeatureTypeRotation, "DeviceRotation"}});
    subsystem.Connect(none);
    EXPECT_EQ(bridge.GetDevices().size(), 1u) << "no mapping, no joystick";
    EXPECT_EQ(JoystickNames::IndexOf("None", false), -1);
}

class XRInputSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // The bridge looks at this setting when a device connects, so it has to be on before a
        // test calls Connect.
        m_Settings.Install().enableNativePlatformBackendsForNewInputSystem = true;
        // Events queued before the test began would upset the exact event counts checked later.
        Drain();
    }
    // Takes the queued events and returns pointers to their headers in queue order. The pointers
    // lead into m_Events, which the next call clears, so anything needed for longer has to be
    // copied first.
    std::vector<const InputEventHeader*> Drain()
    {
        m_Events.clear();
        GetNativeInputRuntime().TakeEvents(m_Events);
        std::vector<const InputEventHeader*> events;
        for (size_t at = 0; at + sizeof(InputEventHeader) <= m_Events.size();)
        {
            const auto* header = reinterpret_cast<const InputEventHeader*>(m_Events.data() + at);
            events.push_back(header);
            // Events start on 4-byte boundaries, but sizeInBytes is the unpadded length, so the
            // step is rounded up: 38 + 3 = 41, and clearing the low two bits gives 40. A size of
            // 40 stays 40.
            at += (header->sizeInBytes + 3u) & ~3u;
        }
        return events;
    }
    // Keeps the device list in m_Devices so that the returned pointer stays valid after the call,
    // until the next one replaces the list. Gives null when no device has the id.
    const NativeInputRuntime::Device* Registered(uint32_t id)
    {
        m_Devices = GetNativeInputRuntime().GetDevices();
        for (const auto& device : m_Devices)
            if (device.id == id)
                return &device;
        return nullptr;
    }

    TestManagerSlot<PlayerSettings> m_Settings{ManagerContext::kPlayerSettings};
    std::vector<uint8_t> m_Events;
    std::vector<NativeInputRuntime::Device> m_Devices;
    TestSubsystem subsystem;
    XRInputToISX bridge;
};

TEST_F(XRInputSystemTest, DescribesTheDeviceInJSON)
{
    TestDevice& device = subsystem.Add(1, "Pad", 4,
                                       {{"Trigger", kTevraXRInputFeatureTypeAxis1D, "Trigger"}}, "SN-9");
    device.record.definition.manufacturer = "Maker";
    device.record.definition.AddCustomFeature("Blob", 16);
    const std::string id = std::to_string(device.record.definition.deviceId);
    const std::string capabilities = WriteXRDeviceCapabilities(device.record).c_str();
    // Pins the exact text, including the order of the keys. A feature that is not custom reports
    // customSize 4294967295, which is 0xFFFFFFFF, while the custom one reports type 0, its 16
    // bytes and an empty list of hints.
    EXPECT_EQ(capabilities, "{\"deviceName\":\"Pad\",\"manufacturer\":\"Maker\",\"serialNumber\":\"SN-9\","
                            "\"deviceRole\":4,\"deviceId\":" + id +
                                ",\"inputFeatures\":[{\"name\":\"Trigger\",\"usageHints\":[{\"content\":\"Trigger\","
                                "\"id\":" + std::to_string(XRInputUsageId("Trigger", 7)) +
                                "}],\"featureType\":3,\"customSize\":4294967295},{\"name\":\"Blob\",\"usageHints\":[],"
                                "\"featureType\":0,\"customSize\":16}],\"CanQueryForDeviceStateAtTime\":false}");
    const std::string description = WriteXRDeviceDescription(device.record).c_str();
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // check. The capabilities are a JSON text stored as a string inside the outer JSON, which is
    // why their quotes are escaped once more.
    EXPECT_EQ(description.rfind("{\"interface\":\"XRInputV1\",\"type\":\"\",\"product\":\"Pad\",\"manufacturer\":"
                                "\"Maker\",\"serial\":\"SN-9\",\"version\":\"\",\"capabilities\":\"{\\\"deviceName",
                                0),
              0u)
        << description;
}

TEST_F(XRInputSystemTest, StateEventsFollowTheBlock)
{
    TestDevice& device = subsystem.Add(1, "Hand", 2, kHand, "A");
    subsystem.Connect(device);
    ASSERT_EQ(bridge.GetDevices().size(), 1u);
    const XRToISXDevice& bridged = *bridge.GetDevices()[0];
    ASSERT_NE(bridged.GetInputDeviceId(), 0u);
    const NativeInputRuntime::Device* registered = Registered(bridged.GetInputDeviceId());
    ASSERT_NE(registered, nullptr);
    EXPECT_NE(registered->description.find("\"interface\":\"XRInputV1\""), std::string::npos);

    device.Write(0, 0.5f);
    bridge.OnUpdate(kXRInputUpdateDynamic);
    std::vector<const InputEventHeader*> events = Drain();
    ASSERT_EQ(events.size(), 1u) << "the first update always sends";
    EXPECT_EQ(events[0]->type, 0x53544154u);
    // An event is 20 bytes of header, 4 bytes of format and then the state block. Hence the format
    // is read at offset 20 and the trigger, which is feature 0, at 24. The size is not rounded up
    // to 4 here; Drain does that when stepping.
    EXPECT_EQ(events[0]->sizeInBytes, 24u + device.record.stateSize);
    EXPECT_EQ(events[0]->deviceId, bridged.GetInputDeviceId());
    const uint8_t* payload = reinterpret_cast<const uint8_t*>(events[0]);
    uint32_t format;
    memcpy(&format, payload + 20, 4);
    EXPECT_EQ(format, 0x58525330u);
    float trigger;
    memcpy(&trigger, payload + 24, 4);
    EXPECT_EQ(trigger, 0.5f);

    // Unlike the joystick bridge, this one also sends on the before-render update. What counts is
    // whether the block has changed since it was last sent, so the same call sends an event once
    // the button byte differs.
    bridge.OnUpdate(kXRInputUpdateBeforeRender);
    EXPECT_TRUE(Drain().empty()) << "an unchanged state sends nothing";
    device.Write<uint8_t>(2, 1);
    bridge.OnUpdate(kXRInputUpdateBeforeRender);
    EXPECT_EQ(Drain().size(), 1u);

    XRToISXDevice& callbacks = *bridge.GetDevices()[0];
    // The bridge answers SYNC and 0x51524942 itself: the single entry in subsystem.commands comes
    // from 0x58484930. For 0x51524942 a buffer of 4 bytes is refused and one of 1 byte accepted.
    // The subsystem's result is translated, 0 to 1 and a failure to -1.
    EXPECT_EQ(callbacks.DeviceCommand(0x53594E43, nullptr, 0), 1) << "SYNC";
    EXPECT_EQ(Drain().size(), 1u) << "re-sends the last state";
    uint8_t flag[4] = {};
    EXPECT_EQ(callbacks.DeviceCommand(0x51524942, flag, 4), -1);
    EXPECT_EQ(callbacks.DeviceCommand(0x51524942, flag, 1), 1);
    EXPECT_EQ(flag[0], 1);
    EXPECT_EQ(callbacks.DeviceCommand(0x58484930, flag, 4), 1) << "handed to the subsystem, which answered 0";
    ASSERT_EQ(subsystem.commands.size(), 1u);
    EXPECT_EQ(subsystem.commands[0].second, device.record.definition.deviceId);
    subsystem.commandResult = kXRInputCommandFailed;
    EXPECT_EQ(callbacks.DeviceCommand(0x58484930, flag, 4), -1);

    // The id is copied because the bridge drops the device on Disconnect, after which bridged and
    // callbacks must not be used.
    const uint32_t inputId = bridged.GetInputDeviceId();
    Drain();
    subsystem.Disconnect(device);
    EXPECT_TRUE(bridge.GetDevices().empty());
    // (The engine's own bridge had the device too.)
    bool removed = false;
    // Searches for a removal with this id instead of counting events, since the engine's own
    // bridge can queue events for the same disconnection.
    for (const InputEventHeader* event : Drain())
        removed = removed || (event->type == kInputEventDeviceRemoved && event->deviceId == inputId);
    EXPECT_TRUE(removed);
    EXPECT_EQ(GetNativeInputRuntime().SendDeviceCommand(inputId, 0x51524942, flag, 1), -1)
        << "a removed device takes no more commands";
}

TEST_F(XRInputSystemTest, DevicesAreToldApartByIdAndSerial)
{
    TestDevice& device = subsystem.Add(1, "Hand", 2, kHand, "A");
    subsystem.Connect(device);
    // The bridge is called directly because the registry leaves a listed device alone and would
    // not announce it twice. The twin has the same id but another serial number, so the count goes
    // 1, 1, 2, and removing the twin brings it back to 1.
    bridge.OnDeviceConnected(&device.record);
    EXPECT_EQ(bridge.GetDevices().size(), 1u) << "the same id and serial number once";
    TestDevice twin;
    twin.record.definition = device.record.definition;
    twin.record.definition.serialNumber = "B";
    bridge.OnDeviceConnected(&twin.record);
    EXPECT_EQ(bridge.GetDevices().size(), 2u);
    bridge.OnDeviceDisconnected(&twin.record);
    EXPECT_EQ(bridge.GetDevices().size(), 1u);

    // Turning the setting off keeps new devices out but leaves those already bridged in place, so
    // the count stays 1 and does not drop to 0.
    m_Settings.Get()->enableNativePlatformBackendsForNewInputSystem = false;
    TestDevice& off = subsystem.Add(2, "Off", 2, kHand, "C");
    subsystem.Connect(off);
    EXPECT_EQ(bridge.GetDevices().size(), 1u) << "the setting off bridges nothing";
}
} // namespace
