/*
 * Checks the registry that links XR subsystems to listeners, several of those listeners, and the
 * haptic commands of VRInputSubsystem. Connections, disconnections and updates go from a subsystem
 * through the registry to the listeners in their order, and some listeners queue what they hear
 * until an update flushes it. A listener or TestSubsystem made as a local object takes part from
 * its construction on. The registry is shared by the tests, which rely on a destroyed subsystem
 * taking its devices with it.
 */
#include <gtest/gtest.h>
#include "Modules/XR/Subsystems/Input/VRHaptics.h"
#include "Modules/XR/Subsystems/Input/VRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRDisconnectedDeviceInfo.h"
#include "Modules/XR/Subsystems/Input/XRInputDevices.h"
#include "Modules/XR/Subsystems/Input/XRInputListeners.h"
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"
#include "Modules/XR/Subsystems/Input/XRTrackingNodeTable.h"
#include "Modules/XR/Tests/XRTestDevices.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The tests use these positions as feature indexes. Three features also means three state offsets,
// which the registry compares when a device connects.
const std::vector<TestFeature> kController = {
    {"Trigger", kTevraXRInputFeatureTypeAxis1D, "Trigger"},
    {"Rotation", kTevraXRInputFeatureTypeRotation, "DeviceRotation"},
    {"Position", kTevraXRInputFeatureTypeAxis3D, "DevicePosition"},
};

TEST(XRInputRegistry, StartsWithTheEngineListenersAndNoSubsystem)
{
    XRInputListeners* listeners = GetXRInputListeners();
    ASSERT_NE(listeners, nullptr) << "created at start-up";
    const auto& list = XRInputRegistry::Get().GetListeners();
    // At least five, since more listeners may be registered; the engine's own must still hold the
    // first five places in this order. The disconnected-device list comes first, so it has handled
    // a change before the others hear of it.
    ASSERT_GE(list.size(), 5u);
    EXPECT_EQ(list[0], &listeners->disconnectedDevices);
    EXPECT_EQ(list[1], &listeners->devices);
    EXPECT_EQ(list[2], &listeners->tracking);
    EXPECT_EQ(list[3], &listeners->legacyInput);
    EXPECT_EQ(list[4], &listeners->inputSystem);
    EXPECT_TRUE(XRInputRegistry::Get().GetConnectedDevices().empty());
}

TEST(XRInputRegistry, ConnectionsReachListenersInOrderAndDisconnectionsComeBeforeTheIdGoes)
{
    // Declared before the listeners that write to it, so it is destroyed after them. An entry is
    // the listener's name followed by the event: "1+2" is listener 1 hearing that device 2
    // connected.
    std::vector<std::string> shared;
    TestSubsystem subsystem;
    TestDevice& a = subsystem.Add(1, "A", 2, kController);
    TestDevice& b = subsystem.Add(2, "B", 3, kController);
    RecordingListener first(&shared, "1");
    RecordingListener second(&shared, "2");
    ASSERT_TRUE(subsystem.Connect(a));
    // Connecting again still reports success, but no listener is told: the log below holds a
    // single "1+1" and a single "2+1".
    EXPECT_TRUE(subsystem.Connect(a)) << "a listed device is left alone";
    ASSERT_TRUE(subsystem.Connect(b));
    EXPECT_EQ(shared, (std::vector<std::string>{"1+1", "2+1", "1+2", "2+2"}));

    // A listener made while two devices are connected hears of both, in registry order.
    RecordingListener late;
    EXPECT_EQ(late.log, (std::vector<std::string>{"+1", "+2"}));

    // Asks the registry about the device from inside the callback, because the order cannot be
    // seen from outside. Listeners may still look the device up by id during the call; right after
    // Disconnect the id is gone.
    struct Probe : RecordingListener
    {
        void OnDeviceDisconnected(const XRInputDeviceRecord* record) override
        {
            stillListed = XRInputRegistry::Get().IsDeviceConnected(record->definition.deviceId);
        }
        bool stillListed = false;
    } probe;
    subsystem.Disconnect(a);
    EXPECT_TRUE(probe.stillListed);
    EXPECT_FALSE(XRInputRegistry::Get().IsDeviceConnected(a.record.definition.deviceId));
    EXPECT_EQ(first.log.back(), "-1");

    // Drops the connection entries so that the comparison sees the update alone. The late listener
    // and the probe were given no shared log, so they do not appear in it.
    shared.clear();
    XRInputRegistry::Get().Update(kXRInputUpdateBeforeRender);
    EXPECT_EQ(subsystem.updates, std::vector<uint32_t>{kXRInputUpdateBeforeRender});
    EXPECT_EQ(shared, (std::vector<std::string>{"1u1", "2u1"})) << "subsystems first, then listeners in order";
    XRInputRegistry::Get().ResetListeners();
    EXPECT_EQ(second.log.back(), "reset");
}

TEST(XRInputRegistry, LookupsAndCommandsGoToTheOwningSubsystem)
{
    TestSubsystem first;
    TestSubsystem second;
    // The device is added but not connected, and GetDevice still finds it: the lookup does not
    // depend on the list of connected devices.
    TestDevice& device = second.Add(7, "D", 2, kController);
    EXPECT_EQ(XRInputRegistry::Get().GetDevice(device.record.definition.deviceId), &device.record);
    // The id has 5 in its upper 32 bits and the number 7 that the device was added with in the
    // lower ones, so a lookup by the lower half alone would wrongly find the device.
    const uint64_t missing = (5ull << 32) | 7;
    EXPECT_EQ(XRInputRegistry::Get().GetDevice(missing), nullptr);
    EXPECT_EQ(XRInputRegistry::Get().SendDeviceCommand(0x54455354, missing, nullptr, 0), kXRInputCommandFailed);
    // The subsystem's own result has to come back unchanged. The single entry in second.commands
    // also shows that the command for the missing id was not delivered there.
    second.commandResult = kXRInputCommandInvalidBuffer;
    EXPECT_EQ(XRInputRegistry::Get().SendDeviceCommand(0x54455354, device.record.definition.deviceId, nullptr, 0),
              kXRInputCommandInvalidBuffer);
    ASSERT_EQ(second.commands.size(), 1u);
    EXPECT_TRUE(first.commands.empty());
}

TEST(XRInputRegistry, RefusesAStateBlockShorterThanItsFeatures)
{
    TestSubsystem subsystem;
    TestDevice& device = subsystem.Add(1, "Short", 2, kController);
    RecordingListener listener;
    LogCapture capture;
    // One byte less than the features need is enough for a refusal. The size is restored before
    // the offset count is broken, so that each message comes from one cause.
    device.record.stateSize -= 1;
    EXPECT_FALSE(subsystem.Connect(device));
    EXPECT_TRUE(capture.Contains("XRInput Plugin SDK: XRInputRegistry::AddDevice Failed. The state block of device "
                                 "'Short' is shorter than its features"))
        << capture.Text();
    device.record.stateSize += 1;
    device.record.featureOffsetCount = 2;
    capture.Clear();
    EXPECT_FALSE(subsystem.Connect(device));
    EXPECT_TRUE(capture.Contains("has 3 features but 2 state offsets")) << capture.Text();
    EXPECT_TRUE(listener.log.empty()) << "no listener heard of a refused device";
    device.record.featureOffsetCount = 3;
    // With both values restored the same device connects, so the two refusals left nothing behind
    // that blocks it.
    EXPECT_TRUE(subsystem.Connect(device));
}

TEST(XRInputRegistry, RefusesDevicesBeyondItsLimit)
{
    TestSubsystem subsystem;
    // Runs up to and including the limit, which makes 65 devices; the next loop connects 64 of
    // them and leaves the last for the refusal. They have no features, so the state block check
    // does not get in the way.
    for (uint32_t i = 0; i <= XRInputRegistry::kMaxConnectedDevices; ++i)
        subsystem.Add(i + 1, "Many", 4, {});
    for (uint32_t i = 0; i < XRInputRegistry::kMaxConnectedDevices; ++i)
        ASSERT_TRUE(subsystem.Connect(*subsystem.devices[i]));
    LogCapture capture;
    EXPECT_FALSE(subsystem.Connect(*subsystem.devices.back()));
    EXPECT_TRUE(capture.Contains("would exceed the limit of 64 connected devices")) << capture.Text();
    EXPECT_EQ(XRInputRegistry::Get().GetConnectedDevices().size(), XRInputRegistry::kMaxConnectedDevices);
}

TEST(XRInputRegistry, RemovingASubsystemDisconnectsItsDevicesAndFreesItsIndex)
{
    // Held by pointer so that the test decides when the subsystem is destroyed.
    auto subsystem = std::make_unique<TestSubsystem>();
    const uint32_t index = subsystem->index;
    subsystem->Connect(subsystem->Add(1, "A", 2, kController));
    RecordingListener listener;
    subsystem.reset();
    // The listener was made after the device connected, so "+1" is the replay for a late listener
    // and "-1" comes from destroying the subsystem. The device was never disconnected explicitly.
    EXPECT_EQ(listener.log, (std::vector<std::string>{"+1", "-1"}));
    EXPECT_EQ(XRInputRegistry::Get().GetSubsystem(index), nullptr);
    TestSubsystem next;
    EXPECT_EQ(next.index, index) << "an empty entry is used again";
}

TEST(XRInputListeners, DisconnectedDevicesKeepTheirDefinitionUntilTheyReturn)
{
    TestSubsystem subsystem;
    TestDevice& device = subsystem.Add(3, "Kept", 2, kController, "S-1");
    device.record.definition.SetCanQueryForDeviceStateAtTime(true);
    // Has to exist before the disconnection, since it learns of devices by listening.
    XRDisconnectedDeviceInfo info;
    subsystem.Connect(device);
    subsystem.Disconnect(device);
    const TevraXRInputDeviceDefinition* kept = info.Find(device.record.definition.deviceId);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(kept->serialNumber.c_str()), "S-1");
    EXPECT_EQ(kept->features.size(), 3u);
    // The copy keeps the serial number and the features, but not this flag, which was set to true
    // above.
    EXPECT_FALSE(kept->canQueryForDeviceStateAtTime);
    // The return removes the stored entry, so kept must not be used from here on.
    subsystem.Connect(device);
    EXPECT_EQ(info.Find(device.record.definition.deviceId), nullptr);
}

TEST(XRInputListeners, ConnectionEventsWaitForTheDynamicUpdate)
{
    TestSubsystem subsystem;
    TestDevice& device = subsystem.Add(4, "Blink", 2, kController);
    XRInputDevices devices;
    subsystem.Connect(device);
    subsystem.Disconnect(device);
    devices.OnUpdate(kXRInputUpdateBeforeRender);
    // A connection and a disconnection of the same device do not cancel out. Both stay queued in
    // the order they happened, with change 1 for connected and 0 for disconnected.
    ASSERT_EQ(devices.GetQueue().size(), 2u) << "the before-render update never flushes";
    EXPECT_EQ(devices.GetQueue()[0].change, 1u);
    EXPECT_EQ(devices.GetQueue()[1].change, 0u);
    EXPECT_EQ(devices.GetQueue()[1].deviceId, device.record.definition.deviceId);
    devices.OnUpdate(kXRInputUpdateDynamic);
    EXPECT_TRUE(devices.GetQueue().empty()) << "flushed (dropped without the script class)";
}

TEST(XRInputListeners, TrackingNodesFollowRolesAndUsages)
{
    TestSubsystem subsystem;
    XRInputTracking tracking;
    TestDevice& hand = subsystem.Add(1, "Hand", 2,
                                     {{"Position", kTevraXRInputFeatureTypeAxis3D, "DevicePosition"},
                                      {"Rotation", kTevraXRInputFeatureTypeRotation, "DeviceRotation"}});
    TestDevice& camera = subsystem.Add(2, "Viewer", 1, {{"Rot", kTevraXRInputFeatureTypeRotation, "CameraRotation"}});
    TestDevice& bare = subsystem.Add(3, "Bare", 3, {{"Position", kTevraXRInputFeatureTypeAxis3D, "DevicePosition"}});
    subsystem.Connect(hand);
    subsystem.Connect(camera);
    subsystem.Connect(bare);
    // A reference to the live list: the checks after the disconnection see it shrink without
    // asking again.
    const auto& nodes = tracking.GetNodes();
    ASSERT_EQ(nodes.size(), 2u) << "a device without a rotation usage of its rows yields none";
    // The node type follows from the device's role: role 2 gives type 4 and role 1 gives type 2.
    // The features array holds feature indexes by slot, so Position, the first feature, is 0 and a
    // slot without a feature holds the invalid index.
    EXPECT_EQ(nodes[0].nodeType, 4u);
    EXPECT_EQ(std::string(nodes[0].displayName.c_str()), "Hand");
    EXPECT_EQ(nodes[0].features[kXRNodePosition], 0u);
    EXPECT_EQ(nodes[0].features[7], kXRInputInvalidFeatureIndex);
    EXPECT_EQ(nodes[1].nodeType, 2u);
    EXPECT_EQ(std::string(nodes[1].displayName.c_str()), "Viewer - Center Eye");
    ASSERT_EQ(tracking.GetQueue().size(), 2u);
    EXPECT_EQ(tracking.GetQueue()[0].eventType, kXRTrackingNodeAdded);

    tracking.OnUpdate(kXRInputUpdateDynamic);
    EXPECT_EQ(tracking.GetQueue().size(), 2u) << "nothing is read or sent before the first scene load";
    tracking.EnableTracking();
    // The before-render update also refreshes tracking; the flush empties the queue.
    tracking.OnUpdate(kXRInputUpdateBeforeRender);
    EXPECT_TRUE(tracking.GetQueue().empty());
    EXPECT_TRUE(nodes[0].tracked) << "no IsTracked feature: always tracked";

    subsystem.Disconnect(hand);
    // A tracked node that goes away queues two events, first the loss of tracking and then the
    // removal. Both still carry tracked as true, the state before the disconnection.
    ASSERT_EQ(tracking.GetQueue().size(), 2u);
    EXPECT_EQ(tracking.GetQueue()[0].eventType, kXRTrackingLost);
    EXPECT_TRUE(tracking.GetQueue()[0].tracked);
    EXPECT_EQ(tracking.GetQueue()[1].eventType, kXRTrackingNodeRemoved);
    EXPECT_TRUE(tracking.GetQueue()[1].tracked);
    EXPECT_EQ(nodes.size(), 1u);
}

TEST(XRInputListeners, IsTrackedDrivesTrackingChanges)
{
    TestSubsystem subsystem;
    XRInputTracking tracking;
    // Needed first, because updates read no tracking state until it has been called.
    tracking.EnableTracking();
    TestDevice& device = subsystem.Add(1, "Tracker", 6,
                                       {{"Rotation", kTevraXRInputFeatureTypeRotation, "DeviceRotation"},
                                        {"Tracked", kTevraXRInputFeatureTypeBinary, "IsTracked"}});
    subsystem.Connect(device);
    tracking.OnUpdate(kXRInputUpdateDynamic);
    // The button byte has not been written yet and reads as not pressed, so the node starts
    // untracked. The next update after writing 1 changes that.
    EXPECT_FALSE(tracking.GetNodes()[0].tracked);
    device.Write<uint8_t>(1, 1);
    tracking.OnUpdate(kXRInputUpdateDynamic);
    EXPECT_TRUE(tracking.GetNodes()[0].tracked);
    EXPECT_EQ(tracking.GetNodes()[0].nodeType, 8u);
}

TEST(VRInputSubsystem, HapticCommands)
{
    VRInputSubsystem subsystem;
    VRHaptics haptics;
    VRHapticCapabilities capabilities;
    capabilities.numChannels = 2;
    capabilities.supportsImpulse = 1;
    capabilities.supportsBuffer = 1;
    capabilities.bufferFrequencyHz = 320;
    capabilities.bufferMaxSize = 100;
    haptics.SetDevice(1, capabilities);
    VRHapticProvider provider;
    provider.supportsBuffers = true;
    haptics.SetProvider(provider);
    const uint64_t id = 1;
    // The 0x58484330 command takes exactly these 20 bytes and writes its answer into them; the
    // largest buffer size is read from offset 12. The reported 4096 is independent of the
    // bufferMaxSize of 100 set above.
    std::vector<uint8_t> buffer(20, 0);
    EXPECT_EQ(subsystem.DeviceCommand(0x58484330, id, buffer.data(), 20), kXRInputCommandFailed) << "no store yet";
    subsystem.SetHaptics(&haptics);
    EXPECT_EQ(subsystem.DeviceCommand(0x58484330, id, buffer.data(), 19), kXRInputCommandFailed) << "wrong size";
    ASSERT_EQ(subsystem.DeviceCommand(0x58484330, id, buffer.data(), 20), kXRInputCommandDone);
    uint32_t word;
    memcpy(&word, buffer.data() + 12, 4);
    EXPECT_EQ(word, 4096u) << "XHC0 reports the largest buffer the command takes";

    // An impulse without a provider impulse function is emulated as a buffer.
    uint8_t impulse[12] = {};
    const float amplitude = 0.5f, duration = 0.5f;
    memcpy(impulse + 4, &amplitude, 4);
    memcpy(impulse + 8, &duration, 4);
    EXPECT_EQ(subsystem.DeviceCommand(0x58484930, id, impulse, 12), kXRInputCommandDone);
    const VRHapticChannel& channel = haptics.FindDevice(1)->channels[0];
    // 0.5 seconds at 320 Hz make 160 samples of one byte, and the amplitude of 0.5 is stored as
    // 127. Checking the first and the last sample shows that the whole length was filled.
    ASSERT_EQ(channel.written, 160u);
    EXPECT_EQ(channel.buffer[0], 127);
    EXPECT_EQ(channel.buffer[159], 127);

    // 4104 is 8 bytes of header plus 4096 of data, with the length at offset 4. A length of 4097
    // is over the limit and refused as an invalid buffer rather than as a failed command.
    std::vector<uint8_t> upload(4104, 0);
    uint32_t length = 4097;
    memcpy(upload.data() + 4, &length, 4);
    EXPECT_EQ(subsystem.DeviceCommand(0x58485530, id, upload.data(), 4104), kXRInputCommandInvalidBuffer);
    length = 4096;
    memcpy(upload.data() + 4, &length, 4);
    // Marks the last data byte, so finding 9 at position 4095 proves that the upload was copied to
    // its end.
    upload[8 + 4095] = 9;
    EXPECT_EQ(subsystem.DeviceCommand(0x58485530, id, upload.data(), 4104), kXRInputCommandDone);
    EXPECT_EQ(haptics.FindDevice(1)->channels[0].written, 4096u);
    EXPECT_EQ(haptics.FindDevice(1)->channels[0].buffer[4095], 9);

    uint8_t status[12] = {};
    EXPECT_EQ(subsystem.DeviceCommand(0x58485330, id, status, 12), kXRInputCommandDone);
    // The status answer has the number of bytes written at offset 8, here the full upload.
    memcpy(&word, status + 8, 4);
    EXPECT_EQ(word, 4096u);
    EXPECT_EQ(subsystem.DeviceCommand(0x58485354, id, nullptr, 0), kXRInputCommandDone);
    EXPECT_EQ(haptics.FindDevice(1)->channels[0].written, 0u) << "stopped";
    EXPECT_EQ(subsystem.DeviceCommand(0x58524330, id, nullptr, 0), kXRInputCommandFailed) << "no shim";
    EXPECT_EQ(subsystem.DeviceCommand(0x41424344, id, nullptr, 0), kXRInputCommandFailed);
}
} // namespace
