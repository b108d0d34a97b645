/*
 * Takes device descriptors from plug-ins and keeps those whose identifier is among the enabled
 * device names. A plug-in's call goes from the filed table through a free function to the shared
 * registry's Register, which checks the name, drops an earlier record with the same identifier and
 * appends the new one. The table's two device calls answer 0.
 */
#include "Modules/XR/VRDeviceDescriptorRegistry.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<VRDeviceDescriptorRegistry, true> s_DescriptorRegistry(kMemVR, alignof(VRDeviceDescriptorRegistry), "XR",
                                                           "VRDeviceDescriptorRegistry");

// Works by length, so neither text needs a NUL. Only A to Z are folded, by adding 32 ('M', 77,
// becomes 'm', 109); other bytes must match exactly.
bool DescriptorIdsEqual(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
    {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

void RegisterDeviceDescriptor(const VRDeviceDescriptor* descriptor)
{
    // A null descriptor is ignored, and the result of Register is dropped, so the plug-in does not
    // learn of a refusal.
    if (descriptor != nullptr)
        VRDeviceDescriptorRegistry::Get().Register(*descriptor);
}

// No VR device shim is ever installed on this platform.
uint64_t QueryDevice()
{
    return 0;
}

uint64_t CallDevice(void*)
{
    return 0;
}
} // namespace

const char* GetVRDeviceDescriptorId(const VRDeviceDescriptor& descriptor, size_t& length)
{
    const char* text = reinterpret_cast<const char*>(descriptor.bytes);
    // Without a NUL the length is 864 and the text is unterminated, so callers must use the
    // length. The returned pointer lies inside the descriptor and lives no longer than it.
    length = strnlen(text, sizeof(descriptor.bytes));
    return text;
}

VRDeviceDescriptorRegistry::VRDeviceDescriptorRegistry()
{
    static VRDeviceDescriptorInterface* table = nullptr;
    if (table != nullptr)
        return;
    table = TEVRA_NEW(VRDeviceDescriptorInterface, kMemVR)();
    table->RegisterDeviceDescriptor = &RegisterDeviceDescriptor;
    table->QueryDevice = &QueryDevice;
    table->CallDevice = &CallDevice;
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kVRDeviceDescriptorInterfaceGUIDHigh,
                                                       kVRDeviceDescriptorInterfaceGUIDLow, table);
}

VRDeviceDescriptorRegistry& VRDeviceDescriptorRegistry::Get()
{
    return *s_DescriptorRegistry.Get();
}

bool VRDeviceDescriptorRegistry::Register(const VRDeviceDescriptor& descriptor)
{
    size_t length = 0;
    const char* id = GetVRDeviceDescriptorId(descriptor, length);
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return false;
    bool enabled = false;
    for (const core::string& name : build->enabledVRDevices)
        enabled = enabled || DescriptorIdsEqual(id, length, name.c_str(), name.size());
    if (!enabled)
        return false;
    // Every addition passes this loop, so at most one stored record can match and the search may
    // stop there. A replacement moves to the end: A, B followed by a new A gives B, A.
    for (size_t i = 0; i < m_Descriptors.size(); ++i)
    {
        size_t storedLength = 0;
        const char* stored = GetVRDeviceDescriptorId(m_Descriptors[i], storedLength);
        if (DescriptorIdsEqual(stored, storedLength, id, length))
        {
            m_Descriptors.erase(m_Descriptors.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_Descriptors.push_back(descriptor);
    return true;
}
