// An XR plug-in for the XR module's tests, built as a shared library and loaded by the subsystem
// manager from the bundle's XR plug-in folder the way any plug-in is. It reaches the engine only
// through the tables of the plug-in interface registry: one input subsystem with a headset and
// two hand controllers, whose state blocks it refreshes in every update from the latest sample,
// two statistics, and device commands it records. A sample may be set, and statistics published,
// from a thread of the plug-in's own.
#include <atomic>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>
#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Subsystems/Input/ITevraXRInputDeviceDefinition.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputPluginInterface.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

// Loading finds the two interfaces, registers the subsystem, creates and describes the device
// records and connects them last. From then on samples travel one way: a setter stores them under
// a mutex, and Update copies them into the state blocks whose addresses were handed over on
// connect. Unloading first joins the publisher thread, since that thread uses the samples and the
// statistics interface, and then takes the records and the subsystem down.
#define TEST_XR_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
// The controllers' state: Trigger (float), Primary2DAxis (two floats), PrimaryButton (byte),
// IsTracked (byte), DevicePosition (three floats), DeviceRotation (four floats).
struct ControllerState
{
    // The features start at bytes 0, 4, 12, 13, 16 and 28, and the size is 44. The explicit
    // padding keeps the floats after the two bytes aligned to 4.
    float trigger;
    float axis[2];
    uint8_t button;
    uint8_t tracked;
    uint8_t padding[2];
    float position[3];
    float rotation[4];
};
// The headset's: IsTracked, CenterEyePosition, CenterEyeRotation, DevicePosition, DeviceRotation.
struct HeadsetState
{
    // The features start at bytes 0, 4, 16, 32 and 44, and the size is 60.
    uint8_t tracked;
    uint8_t padding[3];
    float eyePosition[3];
    float eyeRotation[4];
    float position[3];
    float rotation[4];
};

constexpr uint32_t kDeviceCount = 3; // numbers 1 headset, 2 left hand, 3 right hand

struct Sample
{
    float trigger = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t button = 0;
    // Tracked by default, so a device whose sample was never set still reports tracking after the
    // first update.
    uint8_t tracked = 1;
};

// The address of state is given out on connect and Update keeps writing to it, so a Device must
// not move while connected; the fixed array s_Devices ensures that.
struct Device
{
    XRInputDeviceRecord* record = nullptr;
    uint32_t offsets[8] = {};
    uint32_t featureCount = 0;
    // The position in s_Devices decides which member is in use: headset for entry 0, controller
    // for entries 1 and 2.
    union
    {
        ControllerState controller;
        HeadsetState headset;
    } state = {};
    uint32_t stateSize = 0;
    bool connected = false;
};

XRInputPluginInterface* s_Input = nullptr;
XRStatsInterface* s_Stats = nullptr;
// All bits set means that no subsystem is registered.
uint32_t s_Index = 0xFFFFFFFFu;
Device s_Devices[kDeviceCount];
uint32_t s_PublishedStat = kXRInvalidStatId;
uint32_t s_SampleStat = kXRInvalidStatId;
// Only the address matters, as the identity of this statistics source; the value is never read.
int s_StatsSource = 0;

// Written by any thread, read by the subsystem's update on the main thread.
std::mutex s_SampleMutex;
// Indexed by device number minus one. Take s_SampleMutex for every access.
Sample s_Samples[kDeviceCount];
std::thread s_Publisher;
std::atomic<uint32_t> s_Published{0};

// These counters are plain integers without a lock, so read them on the thread that runs Update
// and DeviceCommand.
uint32_t s_Updates = 0;
uint32_t s_LastCommand = 0;
uint64_t s_LastCommandDevice = 0;
uint32_t s_CommandCount = 0;

uint32_t AddWithUsage(ITevraXRInputDeviceDefinition* definition, const char* name, uint32_t type)
{
    // One name serves as both the feature's name and its usage.
    return definition->AddFeatureWithUsage(name, type, name);
}

void DescribeController(Device& device, const char* name, uint32_t role, const char* serial)
{
    ITevraXRInputDeviceDefinition* definition = s_Input->GetDeviceDefinition(device.record);
    definition->SetName(name);
    definition->SetRole(role);
    definition->SetManufacturer("Tevra Test Devices");
    definition->SetSerialNumber(serial);
    // The order of these calls must match the offsets array below: entry n is the byte offset of
    // the n-th feature added.
    AddWithUsage(definition, "Trigger", kTevraXRInputFeatureTypeAxis1D);
    AddWithUsage(definition, "Primary2DAxis", kTevraXRInputFeatureTypeAxis2D);
    AddWithUsage(definition, "PrimaryButton", kTevraXRInputFeatureTypeBinary);
    AddWithUsage(definition, "IsTracked", kTevraXRInputFeatureTypeBinary);
    AddWithUsage(definition, "DevicePosition", kTevraXRInputFeatureTypeAxis3D);
    AddWithUsage(definition, "DeviceRotation", kTevraXRInputFeatureTypeRotation);
    const uint32_t offsets[] = {offsetof(ControllerState, trigger),  offsetof(ControllerState, axis),
                                offsetof(ControllerState, button),   offsetof(ControllerState, tracked),
                                offsetof(ControllerState, position), offsetof(ControllerState, rotation)};
    // Fills the first six of the eight slots; featureCount keeps the rest from being used.
    memcpy(device.offsets, offsets, sizeof(offsets));
    device.featureCount = 6;
    device.stateSize = sizeof(ControllerState);
    device.state.controller.tracked = 1;
    // The fourth rotation component set to 1 and the others 0 make the identity rotation. Update
    // does not touch position or rotation, so this pose stays.
    device.state.controller.rotation[3] = 1.0f;
}

void DescribeHeadset(Device& device)
{
    ITevraXRInputDeviceDefinition* definition = s_Input->GetDeviceDefinition(device.record);
    definition->SetName("Test Headset");
    definition->SetRole(kTevraXRInputDeviceRoleGeneric);
    definition->SetManufacturer("Tevra Test Devices");
    definition->SetSerialNumber("HMD-0001");
    definition->SetCanQueryForDeviceStateAtTime(true);
    AddWithUsage(definition, "IsTracked", kTevraXRInputFeatureTypeBinary);
    AddWithUsage(definition, "CenterEyePosition", kTevraXRInputFeatureTypeAxis3D);
    AddWithUsage(definition, "CenterEyeRotation", kTevraXRInputFeatureTypeRotation);
    AddWithUsage(definition, "DevicePosition", kTevraXRInputFeatureTypeAxis3D);
    AddWithUsage(definition, "DeviceRotation", kTevraXRInputFeatureTypeRotation);
    // As for the controllers, the offsets follow the order in which the features were added, here
    // five.
    const uint32_t offsets[] = {offsetof(HeadsetState, tracked), offsetof(HeadsetState, eyePosition),
                                offsetof(HeadsetState, eyeRotation), offsetof(HeadsetState, position),
                                offsetof(HeadsetState, rotation)};
    memcpy(device.offsets, offsets, sizeof(offsets));
    device.featureCount = 5;
    device.stateSize = sizeof(HeadsetState);
    device.state.headset.tracked = 1;
    device.state.headset.rotation[3] = 1.0f;
    // Both rotations need the identity, since the eye and the device are separate features.
    device.state.headset.eyeRotation[3] = 1.0f;
}

// The number must be 1 to 3 and is not checked here. A missing record or a device already
// connected makes the call do nothing.
void Connect(uint32_t number)
{
    Device& device = s_Devices[number - 1];
    if (device.record == nullptr || device.connected)
        return;
    // The state must be set before the connect call, because a listener such as XRToISXDevice
    // sizes its event buffer from the record's state size as soon as it learns of the device.
    s_Input->SetDeviceState(device.record, device.offsets, device.featureCount, &device.state, device.stateSize);
    // A nonzero result leaves the device unconnected, so a later Connect tries again.
    device.connected = s_Input->DeviceConnected(device.record) == 0;
}

void Disconnect(uint32_t number)
{
    Device& device = s_Devices[number - 1];
    if (device.record == nullptr || !device.connected)
        return;
    // The record itself is kept, which lets Connect bring the same device back.
    s_Input->DeviceDisconnected(device.record);
    device.connected = false;
}

class TestSubsystem : public IXRInputSubsystem
{
public:
    void Update(uint32_t) override
    {
        ++s_Updates;
        Sample samples[kDeviceCount];
        {
            // Samples are copied out as a block, so the lock is held briefly and no half-written
            // sample reaches a state block.
            std::lock_guard<std::mutex> lock(s_SampleMutex);
            memcpy(samples, s_Samples, sizeof(samples));
        }
        // The headset takes only the tracked flag; the other values of sample 0 have no effect.
        s_Devices[0].state.headset.tracked = samples[0].tracked;
        for (uint32_t i = 1; i < kDeviceCount; ++i)
        {
            ControllerState& state = s_Devices[i].state.controller;
            state.trigger = samples[i].trigger;
            state.axis[0] = samples[i].x;
            state.axis[1] = samples[i].y;
            state.button = samples[i].button;
            state.tracked = samples[i].tracked;
        }
    }
    uint32_t DeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize) override
    {
        // Recorded before any check, so refused commands count too.
        s_LastCommand = command;
        s_LastCommandDevice = deviceId;
        ++s_CommandCount;
        // The low 32 bits of an id are the device number and the high 32 bits the subsystem index:
        // 0x0000000500000002 is device 2 of subsystem 5. Number 1, the headset, accepts no
        // commands.
        const uint32_t number = static_cast<uint32_t>(deviceId);
        if (number < 2 || number > kDeviceCount)
            return kXRInputCommandFailed;
        // "XHI0": an impulse on a controller (channel, amplitude, duration).
        if (command == 0x58484930u)
            return buffer != nullptr && bufferSize == 12 ? kXRInputCommandDone : kXRInputCommandFailed;
        return kXRInputCommandFailed;
    }
    const XRInputDeviceRecord* GetDeviceRecordByKey(uint64_t key) override { return GetDeviceRecord(key); }
    uint32_t GetDeviceNumbers(uint64_t* out, uint32_t capacity) override
    {
        // The result is the full count whatever was written: a null buffer returns 3 and writes
        // nothing, and a capacity of 2 writes 1 and 2 but still returns 3.
        for (uint32_t i = 0; out != nullptr && i < capacity && i < kDeviceCount; ++i)
            out[i] = i + 1;
        return kDeviceCount;
    }
    const XRInputDeviceRecord* GetDeviceRecord(uint64_t deviceId) override
    {
        const uint32_t number = static_cast<uint32_t>(deviceId);
        // Ids of another subsystem are refused, and the range check comes before number - 1 is
        // used as an index.
        if (static_cast<uint32_t>(deviceId >> 32) != s_Index || number < 1 || number > kDeviceCount)
            return nullptr;
        return s_Devices[number - 1].record;
    }
    uint32_t GetTrackingOriginMode() override { return 1; }
    uint32_t GetSupportedTrackingOriginModes() override { return 3; }
};

TestSubsystem* s_Subsystem = nullptr;

void StopPublisher()
{
    // Joining a thread that never started or was already joined would throw, so this check makes
    // repeated calls harmless.
    if (s_Publisher.joinable())
        s_Publisher.join();
}
} // namespace

TEST_XR_EXPORT void XRSDKPluginLoad(PluginInterfaceTable* interfaces)
{
    s_Input = static_cast<XRInputPluginInterface*>(
        interfaces->FindInterfaceByHalves(kXRInputPluginInterfaceGUIDHigh, kXRInputPluginInterfaceGUIDLow));
    s_Stats = static_cast<XRStatsInterface*>(
        interfaces->FindInterfaceByHalves(kXRStatsInterfaceGUIDHigh, kXRStatsInterfaceGUIDLow));
    if (s_Input == nullptr || s_Stats == nullptr)
        return;
    s_Subsystem = new TestSubsystem();
    // The index returned here is needed to create the records, so registration comes first.
    s_Index = s_Input->RegisterInputSubsystem(s_Subsystem);
    for (uint32_t i = 0; i < kDeviceCount; ++i)
        s_Devices[i].record = s_Input->CreateDeviceRecord(s_Index, i + 1);
    DescribeHeadset(s_Devices[0]);
    DescribeController(s_Devices[1], "Test Controller (Left)", kTevraXRInputDeviceRoleLeftHanded, "CTL-0002");
    DescribeController(s_Devices[2], "Test Controller (Right)", kTevraXRInputDeviceRoleRightHanded, "CTL-0003");
    s_Stats->AddStatSource(&s_StatsSource);
    s_PublishedStat = s_Stats->RegisterStatDefinition(&s_StatsSource, "SamplesPublished", 0);
    s_SampleStat = s_Stats->RegisterStatDefinition(&s_StatsSource, "LastTrigger", kXRStatFlagClearOnUpdate);
    // Connecting comes last because listeners read the definition at that moment, for example to
    // write the JSON description of the device.
    for (uint32_t number = 1; number <= kDeviceCount; ++number)
        Connect(number);
}

TEST_XR_EXPORT void XRSDKPluginUnload(PluginInterfaceTable*)
{
    StopPublisher();
    if (s_Input == nullptr)
        return;
    for (Device& device : s_Devices)
    {
        s_Input->DestroyDeviceRecord(device.record);
        // Clears the record pointer and the connected flag, so a later Connect or Disconnect does
        // nothing.
        device = Device();
    }
    // The engine has to let go of the subsystem before it is deleted on the next line.
    s_Input->UnregisterInputSubsystem(s_Index);
    delete s_Subsystem;
    s_Subsystem = nullptr;
    s_Index = 0xFFFFFFFFu;
    if (s_Stats != nullptr)
        s_Stats->RemoveStatSource(&s_StatsSource);
}

// What the tests drive. Any thread.
TEST_XR_EXPORT void TestXRPluginSetSample(uint32_t number, float trigger, float x, float y, uint8_t button,
                                          uint8_t tracked)
{
    // Rejecting 0 also keeps number - 1 from wrapping around.
    if (number < 1 || number > kDeviceCount)
        return;
    // The whole sample is replaced under the lock, so Update sees either the old one or the new
    // one.
    std::lock_guard<std::mutex> lock(s_SampleMutex);
    s_Samples[number - 1] = Sample{trigger, x, y, button, tracked};
}

// A thread of the plug-in's own that sets samples and statistics, one frame per step.
TEST_XR_EXPORT void TestXRPluginStartPublisher(uint32_t steps)
{
    // Waits for an earlier run to finish all its steps; assigning to a thread that is still
    // joinable would end the process.
    StopPublisher();
    s_Publisher = std::thread([steps] {
        for (uint32_t step = 0; step < steps; ++step)
        {
            // Runs from 0.00 to 0.99 and repeats every 100 steps. Step 37 gives the left hand
            // trigger 0.37, axis (0.37, -0.37) and button 1, and the right hand trigger 0.63, axis
            // (-0.37, 0.37) and button 0.
            const float value = static_cast<float>(step % 100) / 100.0f;
            TestXRPluginSetSample(2, value, value, -value, static_cast<uint8_t>(step & 1), 1);
            // This button changes every second step, the left one every step.
            TestXRPluginSetSample(3, 1.0f - value, -value, value, static_cast<uint8_t>((step >> 1) & 1), 1);
            s_Stats->SetStatFloat(s_PublishedStat, static_cast<float>(step));
            s_Stats->SetStatFloat(s_SampleStat, value);
            // Called after both values are set, so they belong to the same frame.
            s_Stats->AdvanceStatFrame();
            // Relaxed order is enough for a bare count, because the join before the final read
            // already makes all additions visible.
            s_Published.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });
}

TEST_XR_EXPORT uint32_t TestXRPluginJoinPublisher()
{
    StopPublisher();
    // The count is never reset, so it sums all runs: 100 steps and then 50 give 150.
    return s_Published.load();
}

// Main thread: the plug-in connects or disconnects one of its devices.
TEST_XR_EXPORT void TestXRPluginSetConnected(uint32_t number, bool connected)
{
    if (number < 1 || number > kDeviceCount)
        return;
    if (connected)
        Connect(number);
    else
        Disconnect(number);
}

TEST_XR_EXPORT uint32_t TestXRPluginSubsystemIndex()
{
    return s_Index;
}

TEST_XR_EXPORT uint32_t TestXRPluginUpdateCount()
{
    return s_Updates;
}

TEST_XR_EXPORT uint32_t TestXRPluginLastCommand(uint64_t* deviceId, uint32_t* count)
{
    // Either pointer may be null if the caller does not want that value.
    if (deviceId != nullptr)
        *deviceId = s_LastCommandDevice;
    if (count != nullptr)
        *count = s_CommandCount;
    return s_LastCommand;
}

TEST_XR_EXPORT uint32_t TestXRPluginStatId(uint32_t which)
{
    // Any value other than 0 selects "LastTrigger".
    return which == 0 ? s_PublishedStat : s_SampleStat;
}

// The pre-initialisation entry: a provider whose first query answers 42.
TEST_XR_EXPORT void XRSDKPreInit(PluginInterfaceTable* interfaces)
{
    auto* preInit = static_cast<XRPreInitInterface*>(
        interfaces->FindInterfaceByHalves(kXRPreInitInterfaceGUIDHigh, kXRPreInitInterfaceGUIDLow));
    if (preInit == nullptr)
        return;
    // Starts zeroed, so members not set below stay null or zero.
    XRPreInitProvider provider = {};
    provider.preInitQuery1 = [](void*, uint64_t* out) -> uint32_t {
        *out = 42;
        return 0;
    };
    preInit->RegisterPreInitProvider(&provider);
}
