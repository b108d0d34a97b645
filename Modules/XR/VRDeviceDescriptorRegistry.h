#pragma once
// The VR device descriptors plug-ins offer (864-byte records beginning with their identifier
// text), kept only for the devices the build settings enable (enabledVRDevices, ASCII case
// ignored) and replaced by identifier. Filed for plug-ins as VRDeviceDescriptorInterface.
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint64_t kVRDeviceDescriptorInterfaceGUIDHigh = 0x3C1FEEFF22F14E65ull;
inline constexpr uint64_t kVRDeviceDescriptorInterfaceGUIDLow = 0x80CCBA4F19682DF3ull;

struct VRDeviceDescriptor
{
    uint8_t bytes[864];
};

struct VRDeviceDescriptorInterface
{
    void (*RegisterDeviceDescriptor)(const VRDeviceDescriptor* descriptor);
    // Forwarded to the installed VR device; 0 (null) without one.
    uint64_t (*QueryDevice)();
    uint64_t (*CallDevice)(void* argument);
};

class VRDeviceDescriptorRegistry
{
public:
    VRDeviceDescriptorRegistry();
    static VRDeviceDescriptorRegistry& Get();

    // False when the descriptor's device is not enabled (dropped without a message).
    bool Register(const VRDeviceDescriptor& descriptor);
    const std::vector<VRDeviceDescriptor>& GetDescriptors() const { return m_Descriptors; }

private:
    std::vector<VRDeviceDescriptor> m_Descriptors;
};

// The identifier text of a descriptor (cut at its last byte when it has no NUL).
const char* GetVRDeviceDescriptorId(const VRDeviceDescriptor& descriptor, size_t& length);
