/*
 * Lets the XR input tests put made-up devices through the real registry and watch what comes out.
 * A TestSubsystem enters itself in the registry when built, makes devices with Add and hands their
 * records over with Connect; the test then writes values into a device's state block, which the
 * record points to. Updates and commands that come back are kept in vectors, and a
 * RecordingListener keeps connections and updates as text. Records are handed over by address, so
 * the subsystem must outlive its devices' connections.
 */
#pragma once
// Test helpers of the XR tests: an input subsystem of the test's own that owns device records
// built from a feature list, with packed state blocks the test writes, and a listener that
// records what the registry tells it.
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"

struct TestFeature
{
    const char* name;
    uint32_t type;
    const char* usage; // null: none
};

// The record holds pointers into offsets and state once Add has filled it. Neither vector may be
// resized after that, and a copy of the device would still point into the original.
struct TestDevice
{
    XRInputDeviceRecord record;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> state;

    template <class T>
    void Write(uint32_t feature, const T& value)
    {
        // T must be exactly as wide as the feature's state, because a wider value would run into
        // the next feature. Packed offsets need not be aligned for T, hence memcpy.
        memcpy(state.data() + offsets[feature], &value, sizeof(T));
    }
};

class TestSubsystem : public IXRInputSubsystem
{
public:
    // Registers with the registry; the destructor removes it again.
    TestSubsystem() { index = XRInputRegistry::Get().AddSubsystem(this); }
    ~TestSubsystem() override { XRInputRegistry::Get().RemoveSubsystem(index); }

    // A device with the features packed in order.
    TestDevice& Add(uint32_t number, const char* name, uint32_t role, const std::vector<TestFeature>& features,
                    const char* serial = "SN")
    {
        // Allocated on its own, so the record's address and the returned reference stay valid when
        // the devices vector grows.
        auto device = std::make_unique<TestDevice>();
        TevraXRInputDeviceDefinition& definition = device->record.definition;
        definition.SetName(name);
        definition.SetRole(role);
        definition.SetSerialNumber(serial);
        // The subsystem index fills the upper 32 bits and the number the lower: index 2 and number
        // 5 give 0x200000005. The cast must come before the shift, as a 32-bit value cannot be
        // shifted by 32.
        definition.deviceId = (static_cast<uint64_t>(index) << 32) | number;
        uint32_t offset = 0;
        for (const TestFeature& feature : features)
        {
            const uint32_t added = feature.usage != nullptr
                                       ? definition.AddFeatureWithUsage(feature.name, feature.type, feature.usage)
                                       : definition.AddFeature(feature.name, feature.type);
            // A refused feature takes no offset and no room, so the features after it move up one
            // index compared with the list passed in.
            if (added == kXRInputInvalidFeatureIndex)
                continue;
            // State sizes of 1, 4 and 4 bytes, for example, give offsets 0, 1 and 5 and a block of
            // 9.
            device->offsets.push_back(offset);
            offset += GetXRInputFeatureStateSize(definition.features[added]);
        }
        device->state.assign(offset, 0);
        // The pointers are taken only now, when both vectors have their final size.
        device->record.featureOffsetCount = static_cast<uint32_t>(device->offsets.size());
        device->record.featureOffsets = device->offsets.data();
        device->record.stateBlock = device->state.data();
        device->record.stateSize = offset;
        devices.push_back(std::move(device));
        return *devices.back();
    }
    bool Connect(TestDevice& device) { return XRInputRegistry::Get().AddDevice(&device.record); }
    void Disconnect(TestDevice& device) { XRInputRegistry::Get().RemoveDevice(&device.record); }

    void Update(uint32_t updateType) override { updates.push_back(updateType); }
    uint32_t DeviceCommand(uint32_t command, uint64_t deviceId, void*, uint32_t) override
    {
        // Commands are recorded even when commandResult is set to a failure.
        commands.push_back({command, deviceId});
        return commandResult;
    }
    const XRInputDeviceRecord* GetDeviceRecordByKey(uint64_t key) override { return GetDeviceRecord(key); }
    uint32_t GetDeviceNumbers(uint64_t* out, uint32_t capacity) override
    {
        // Writes at most capacity numbers but returns the full count, so a null out asks for the
        // count alone. The cast drops the subsystem index and leaves the device's own number.
        for (uint32_t i = 0; out != nullptr && i < capacity && i < devices.size(); ++i)
            out[i] = static_cast<uint32_t>(devices[i]->record.definition.deviceId);
        return static_cast<uint32_t>(devices.size());
    }
    const XRInputDeviceRecord* GetDeviceRecord(uint64_t deviceId) override
    {
        for (auto& device : devices)
            if (device->record.definition.deviceId == deviceId)
                return &device->record;
        return nullptr;
    }
    uint32_t GetTrackingOriginMode() override { return 0; }
    uint32_t GetSupportedTrackingOriginModes() override { return 3; }

    uint32_t index = 0;
    uint32_t commandResult = kXRInputCommandDone;
    std::vector<std::unique_ptr<TestDevice>> devices;
    std::vector<uint32_t> updates;
    std::vector<std::pair<uint32_t, uint64_t>> commands;
};

// Records the registry's calls as text: "+<id>", "-<id>", "u<type>", "reset".
class RecordingListener : public IXRInputSubsystemListener
{
public:
    explicit RecordingListener(std::vector<std::string>* sharedLog = nullptr, const char* tag = "")
        : m_Shared(sharedLog), m_Tag(tag)
    {
        // Runs in the body, when the log, the shared pointer and the tag are all built and Log can
        // use them.
        CatchUpConnectedDevices();
    }
    void OnReset() override { Log("reset"); }
    void OnDeviceConnected(const XRInputDeviceRecord* record) override
    {
        // The mask leaves the lower 32 bits, so the device 0x200000005 is logged as "+5" whatever
        // index its subsystem got.
        Log("+" + std::to_string(record->definition.deviceId & 0xFFFFFFFFu));
    }
    void OnDeviceDisconnected(const XRInputDeviceRecord* record) override
    {
        Log("-" + std::to_string(record->definition.deviceId & 0xFFFFFFFFu));
    }
    void OnUpdate(uint32_t updateType) override { Log("u" + std::to_string(updateType)); }

    std::vector<std::string> log;

private:
    void Log(const std::string& text)
    {
        // The listener's own log has no tag. The shared one gets it in front, so the order of
        // calls across several listeners can be compared in one list.
        log.push_back(text);
        if (m_Shared != nullptr)
            m_Shared->push_back(m_Tag + text);
    }
    std::vector<std::string>* m_Shared;
    std::string m_Tag;
};
