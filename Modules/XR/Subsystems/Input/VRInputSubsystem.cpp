/*
 * Serves a shim's devices to the registry and turns device commands into calls on the haptics
 * object or the shim. Devices are created by AddDevice and owned here, while the registry is
 * handed pointers to their records. Update compares the registry's enabled flag with the last one
 * seen and adds or removes all records when it flips. DeviceCommand takes the device number from
 * the low half of the id, checks the buffer where the command has one, and reads or writes its
 * fields by byte offset. The haptics and shim pointers are optional, and commands that need a null
 * one fail.
 */
#include "Modules/XR/Subsystems/Input/VRInputSubsystem.h"
#include <cstring>
#include "Modules/XR/Subsystems/Input/VRHaptics.h"
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<VRInputSubsystem, true> s_VRInputSubsystem(kMemVR, alignof(VRInputSubsystem), "XR", "VRInputSubsystem");

// "XHC0" becomes 0x58484330. The array parameter of five admits four characters plus the NUL, and
// constexpr lets the result serve as a case label.
constexpr uint32_t HapticCommandCode(const char (&code)[5])
{
    return (static_cast<uint32_t>(code[0]) << 24) | (static_cast<uint32_t>(code[1]) << 16) |
           (static_cast<uint32_t>(code[2]) << 8) | static_cast<uint32_t>(code[3]);
}

constexpr uint32_t kShimRecenterRequest = 15;
// Channel at byte 0, length at byte 4, then the full 4096 data bytes whatever the length: 4104 in
// all.
constexpr uint32_t kHapticUploadCommandSize = 8 + VRHaptics::kMaxBufferSize;

// Copied with memcpy because a command buffer arrives as void* and need not be aligned for the
// type read.
uint32_t ReadCommandU32(const void* buffer, size_t offset)
{
    uint32_t value;
    memcpy(&value, static_cast<const uint8_t*>(buffer) + offset, sizeof(value));
    return value;
}

float ReadCommandFloat(const void* buffer, size_t offset)
{
    float value;
    memcpy(&value, static_cast<const uint8_t*>(buffer) + offset, sizeof(value));
    return value;
}

void WriteCommandU32(void* buffer, size_t offset, uint32_t value)
{
    memcpy(static_cast<uint8_t*>(buffer) + offset, &value, sizeof(value));
}
} // namespace

VRInputSubsystem::VRInputSubsystem() : m_Devices(kMemVR) {}

VRInputSubsystem::~VRInputSubsystem()
{
    for (Device* device : m_Devices)
        TEVRA_DELETE(device, kMemVR);
}

// Index 2 and number 5 give the id 0x0000000200000005. SetRegistryIndex has to run first, since
// the id is built once, here. Each device is its own allocation, so the record pointers given to
// the registry stay valid when m_Devices grows.
VRInputSubsystem::Device& VRInputSubsystem::AddDevice(uint32_t number)
{
    Device* device = TEVRA_NEW(Device, kMemVR)();
    device->number = number;
    device->record.definition.deviceId = (static_cast<uint64_t>(m_Index) << 32) | number;
    m_Devices.push_back(device);
    return *device;
}

void VRInputSubsystem::Update(uint32_t)
{
    XRInputRegistry& registry = XRInputRegistry::Get();
    // Acting only on a change keeps repeated updates from adding or removing the same records
    // again.
    if (registry.IsEnabled() == m_Enabled)
        return;
    const bool enabled = registry.IsEnabled();
    for (Device* device : m_Devices)
    {
        if (enabled)
            registry.AddDevice(&device->record);
        else
            registry.RemoveDevice(&device->record);
    }
    m_Enabled = enabled;
}

// Returns the total even when capacity is smaller, so a caller can detect that the list was cut
// short.
uint32_t VRInputSubsystem::GetDeviceNumbers(uint64_t* out, uint32_t capacity)
{
    for (uint32_t i = 0; out != nullptr && i < capacity && i < m_Devices.size(); ++i)
        out[i] = m_Devices[i]->number;
    return static_cast<uint32_t>(m_Devices.size());
}

const XRInputDeviceRecord* VRInputSubsystem::GetDeviceRecord(uint64_t deviceId)
{
    // The high half is dropped, so the subsystem index in the id plays no part in the match.
    const uint32_t number = static_cast<uint32_t>(deviceId);
    for (Device* device : m_Devices)
        if (device->number == number)
            return &device->record;
    return nullptr;
}

uint32_t VRInputSubsystem::DeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize)
{
    const uint32_t number = static_cast<uint32_t>(deviceId);
    // A command of a fixed size with another size, or without its buffer, is malformed.
    auto sized = [&](uint32_t size) { return buffer != nullptr && bufferSize == size; };
    switch (command)
    {
        case HapticCommandCode("XHC0"):
        {
            if (!sized(sizeof(VRHapticCapabilities)) || m_Haptics == nullptr)
                return kXRInputCommandFailed;
            VRHapticDevice* device = m_Haptics->FindDevice(number);
            if (device == nullptr || !device->hasCapabilities)
                return kXRInputCommandFailed;
            memcpy(buffer, &device->capabilities, sizeof(VRHapticCapabilities));
            // Byte 12 is bufferMaxSize. The reply gives the limit that Buffer enforces in place of
            // the device's own figure; the stored capabilities are left alone.
            WriteCommandU32(buffer, 12, VRHaptics::kMaxBufferSize);
            return kXRInputCommandDone;
        }
        case HapticCommandCode("XHI0"):
        {
            if (!sized(12) || m_Haptics == nullptr)
                return kXRInputCommandFailed;
            VRHapticDevice* device = m_Haptics->FindDevice(number);
            if (device == nullptr || !device->hasCapabilities || device->capabilities.supportsImpulse == 0)
                return kXRInputCommandFailed;
            // The 12 bytes are channel, amplitude and duration, four bytes each.
            m_Haptics->Impulse(number, ReadCommandU32(buffer, 0), ReadCommandFloat(buffer, 4), ReadCommandFloat(buffer, 8));
            return kXRInputCommandDone;
        }
        case HapticCommandCode("XHS0"):
        {
            if (!sized(12) || m_Haptics == nullptr)
                return kXRInputCommandFailed;
            VRHapticDevice* device = m_Haptics->FindDevice(number);
            const uint32_t channel = ReadCommandU32(buffer, 0);
            if (device == nullptr || channel >= device->channels.size())
                return kXRInputCommandFailed;
            // The channel number at byte 0 is input and stays as it was; the two answers fill the
            // remaining eight bytes.
            WriteCommandU32(buffer, 4, device->channels[channel].position);
            WriteCommandU32(buffer, 8, static_cast<uint32_t>(device->channels[channel].buffer.size()));
            return kXRInputCommandDone;
        }
        case HapticCommandCode("XHST"):
            if (m_Haptics == nullptr)
                return kXRInputCommandFailed;
            // Takes no buffer, and an unknown number still counts as done because Stop ignores it.
            m_Haptics->Stop(number);
            return kXRInputCommandDone;
        case HapticCommandCode("XHU0"):
        {
            if (!sized(kHapticUploadCommandSize) || m_Haptics == nullptr)
                return kXRInputCommandFailed;
            VRHapticDevice* device = m_Haptics->FindDevice(number);
            if (device == nullptr || !device->hasCapabilities || device->capabilities.supportsBuffer == 0)
                return kXRInputCommandFailed;
            // The size check above guarantees 4096 bytes after the header, so every length that
            // passes here can be read in full; 4097 is refused.
            const uint32_t length = ReadCommandU32(buffer, 4);
            if (length > VRHaptics::kMaxBufferSize)
                return kXRInputCommandInvalidBuffer;
            m_Haptics->Buffer(number, ReadCommandU32(buffer, 0), static_cast<const uint8_t*>(buffer) + 8, length);
            return kXRInputCommandDone;
        }
        case HapticCommandCode("XRC0"):
            if (m_Shim == nullptr || m_Shim->request == nullptr)
                return kXRInputCommandFailed;
            // The shim gets the whole 64-bit id, not just the device number.
            m_Shim->request(kShimRecenterRequest, deviceId);
            return kXRInputCommandDone;
        default: return kXRInputCommandFailed;
    }
}

VRInputSubsystem* GetVRInputSubsystem()
{
    return s_VRInputSubsystem.Get();
}
