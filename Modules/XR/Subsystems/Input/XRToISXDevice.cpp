/*
 * Wraps a device record in a single reusable event buffer: a 24-byte header followed by a copy of
 * the state block. The constructor writes the fixed header fields and registers the device with
 * its JSON description; after that, SendState and the sync command only stamp the time and queue
 * the same buffer. The record is kept by pointer and read on every SendState, so it must outlive
 * this object.
 */
#include "Modules/XR/Subsystems/Input/XRToISXDevice.h"
#include <cstring>
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"
#include "Runtime/Input/InputEvents.h"
#include "Runtime/Input/NativeInputRuntime.h"

namespace
{
// The first letter is the highest byte. WriteEventU32 stores the low byte first, so "STAT" lies in
// the buffer as T, A, T, S.
constexpr uint32_t kStateEventType = 0x53544154u;   // "STAT"
constexpr uint32_t kStateFormat = 0x58525330u;      // "XRS0"
constexpr uint32_t kQueryRunInBackground = 0x51524942u; // "QRIB"
constexpr uint32_t kSyncCommand = 0x53594E43u;      // "SYNC"

struct UsageHint
{
    core::string content;
    uint32_t id = 0;
    // The strings passed here and in the two types below become the JSON keys, so changing one
    // changes the text a reader has to match.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(content, "content");
        transfer.Transfer(id, "id");
    }
};

struct InputFeature
{
    core::string name;
    dynamic_array<UsageHint> usageHints;
    int32_t featureType = 0;
    uint32_t customSize = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(usageHints, "usageHints");
        transfer.Transfer(featureType, "featureType");
        transfer.Transfer(customSize, "customSize");
    }
};

struct Capabilities
{
    core::string deviceName;
    core::string manufacturer;
    core::string serialNumber;
    int32_t deviceRole = 0;
    int64_t deviceId = 0;
    dynamic_array<InputFeature> inputFeatures;
    bool canQuery = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(deviceName, "deviceName");
        transfer.Transfer(manufacturer, "manufacturer");
        transfer.Transfer(serialNumber, "serialNumber");
        transfer.Transfer(deviceRole, "deviceRole");
        transfer.Transfer(deviceId, "deviceId");
        transfer.Transfer(inputFeatures, "inputFeatures");
        // Unlike the other keys this one starts with a capital letter; the spelling is part of the
        // output.
        transfer.Transfer(canQuery, "CanQueryForDeviceStateAtTime");
    }
};

// Stores the low byte first whatever the host's byte order: 0x58525330 becomes 30 53 52 58.
void WriteEventU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void WriteEventU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
} // namespace

core::string WriteXRDeviceCapabilities(const XRInputDeviceRecord& record)
{
    const TevraXRInputDeviceDefinition& definition = record.definition;
    Capabilities capabilities;
    capabilities.deviceName = definition.name;
    capabilities.manufacturer = definition.manufacturer;
    capabilities.serialNumber = definition.serialNumber;
    capabilities.deviceRole = static_cast<int32_t>(definition.role);
    // Keeps all 64 bits, but an id with the top bit set is written as a negative number.
    capabilities.deviceId = static_cast<int64_t>(definition.deviceId);
    capabilities.canQuery = definition.canQueryForDeviceStateAtTime;
    for (const XRInputFeature& source : definition.features)
    {
        // This reference holds only until the next emplace_back on inputFeatures; the inner loop
        // grows a different array, so it stays valid there.
        InputFeature& feature = capabilities.inputFeatures.emplace_back();
        feature.name = source.name;
        feature.featureType = static_cast<int32_t>(source.featureType);
        feature.customSize = source.customSize;
        for (const XRInputFeatureUsage& usage : source.usages)
        {
            UsageHint& hint = feature.usageHints.emplace_back();
            hint.content = usage.name;
            hint.id = usage.id;
        }
    }
    JSONWrite writer;
    capabilities.Transfer(writer);
    core::string text;
    writer.OutputToString(text);
    return text;
}

core::string WriteXRDeviceDescription(const XRInputDeviceRecord& record)
{
    const TevraXRInputDeviceDefinition& definition = record.definition;
    core::string interfaceName("XRInputV1");
    core::string empty;
    core::string product = definition.name;
    core::string manufacturer = definition.manufacturer;
    core::string serial = definition.serialNumber;
    // The capabilities are finished JSON text and go in as one string value, not as a nested
    // object, so a reader has to parse that string a second time.
    core::string capabilities = WriteXRDeviceCapabilities(record);
    JSONWrite writer;
    writer.Transfer(interfaceName, "interface");
    writer.Transfer(empty, "type");
    writer.Transfer(product, "product");
    writer.Transfer(manufacturer, "manufacturer");
    writer.Transfer(serial, "serial");
    writer.Transfer(empty, "version");
    writer.Transfer(capabilities, "capabilities");
    core::string text;
    writer.OutputToString(text);
    return text;
}

XRToISXDevice::XRToISXDevice(const XRInputDeviceRecord& record)
    : m_DeviceId(record.definition.deviceId), m_Record(&record), m_Buffer(kMemVR),
      m_SerialNumber(record.definition.serialNumber, kMemVR)
{
    // The buffer is sized once, from the state size at connect: a 44-byte state gives 24 + 44 = 68
    // bytes. SendState later refuses a record whose size no longer matches.
    const uint32_t eventSize = kXRStateEventHeaderSize + record.stateSize;
    m_Buffer.resize_initialized(static_cast<size_t>(eventSize), static_cast<uint8_t>(0));
    WriteEventU32(&m_Buffer[0], kStateEventType);
    // An event larger than 16 bits can count is cut into deltas by the input system.
    WriteEventU16(&m_Buffer[4], static_cast<uint16_t>(eventSize > 0xFFFF ? 0xFFFF : eventSize));
    // The id is unknown until registration returns. Everything else in the header except the time
    // is in place before "this" is handed out, so a command arriving during registration would
    // find an allocated buffer.
    WriteEventU16(&m_Buffer[6], 0);
    WriteEventU32(&m_Buffer[20], kStateFormat);
    const core::string description = WriteXRDeviceDescription(record);
    m_InputDeviceId = RegisterInputDevice(std::string(description.c_str(), description.size()), this);
    WriteEventU16(&m_Buffer[6], static_cast<uint16_t>(m_InputDeviceId));
}

XRToISXDevice::~XRToISXDevice()
{
    // An id of 0 means there is no registration to undo.
    if (m_InputDeviceId != 0)
        RemoveInputDevice(m_InputDeviceId, -1.0);
}

// Answers 1 for success and -1 for failure. The registry reports success as 0, so its result is
// translated in the last line.
int64_t XRToISXDevice::DeviceCommand(uint32_t command, void* buffer, uint32_t bufferSize)
{
    if (command == kQueryRunInBackground)
    {
        // The answer is a single byte, so any other buffer size is refused.
        if (bufferSize != 1 || buffer == nullptr)
            return -1;
        *static_cast<uint8_t*>(buffer) = 1;
        return 1;
    }
    if (command == kSyncCommand)
    {
        // Repeats the event with a new time but does not look at the record: the state bytes are
        // those copied by the last SendState, or zeros before the first.
        const double time = GetInputEventTime();
        memcpy(&m_Buffer[8], &time, sizeof(time));
        QueueInputEvent(reinterpret_cast<const InputEventHeader*>(m_Buffer.data()));
        return 1;
    }
    return XRInputRegistry::Get().SendDeviceCommand(command, m_DeviceId, buffer, bufferSize) == 0 ? 1 : -1;
}

void XRToISXDevice::SendState()
{
    if (m_Record == nullptr || m_Record->stateBlock == nullptr)
        return;
    // Recovers the state size fixed at construction. Comparing it with the record's current size
    // keeps the memcmp and memcpy below inside both blocks.
    const uint32_t stateSize = m_Buffer.size() > kXRStateEventHeaderSize
                                   ? static_cast<uint32_t>(m_Buffer.size() - kXRStateEventHeaderSize)
                                   : 0;
    // The event's 16-bit size field cannot describe a larger block.
    if (m_Record->stateSize != stateSize || m_Buffer.size() > 0xFFFF)
        return;
    uint8_t* state = m_Buffer.data() + kXRStateEventHeaderSize;
    // The buffer starts as zeros, so without m_StateSent a device whose first state is all zero
    // would compare equal and never send its first event.
    if (m_StateSent && memcmp(state, m_Record->stateBlock, stateSize) == 0)
        return;
    const double time = GetInputEventTime();
    memcpy(&m_Buffer[8], &time, sizeof(time));
    // The copy is both the event's payload and the reference for the next comparison, so it must
    // be made before queueing.
    memcpy(state, m_Record->stateBlock, stateSize);
    m_StateSent = true;
    QueueInputEvent(reinterpret_cast<const InputEventHeader*>(m_Buffer.data()));
}
