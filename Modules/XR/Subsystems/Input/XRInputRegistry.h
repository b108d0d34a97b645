#pragma once
// The XR input registry: the input subsystems (by index; an entry may be empty), the ids of the
// connected devices and the listeners. It forwards device commands to the owning subsystem and
// runs the two per-frame updates (list 2 and list 4 of the XR frame events). Main thread only.
//
//   XRInputRegistry& registry = XRInputRegistry::Get();
//   const XRInputDeviceRecord* record = registry.GetDevice(id);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

class IXRInputSubsystem;
class IXRInputSubsystemListener;
struct XRInputDeviceRecord;

class XRInputRegistry
{
public:
    // At most this many devices are connected at once, over all subsystems.
    static constexpr uint32_t kMaxConnectedDevices = 64;
    static constexpr uint32_t kInvalidIndex = 0xFFFFFFFFu;

    XRInputRegistry();
    ~XRInputRegistry();
    XRInputRegistry(const XRInputRegistry&) = delete;
    XRInputRegistry& operator=(const XRInputRegistry&) = delete;

    // Created on first use (and at start-up, order -1).
    static XRInputRegistry& Get();
    static XRInputRegistry* GetIfCreated();

    // The subsystem's index (the high half of its device ids): the first empty entry, else a new
    // one. kInvalidIndex for null.
    uint32_t AddSubsystem(IXRInputSubsystem* subsystem);
    // Disconnects every listed device of that subsystem, then empties its entry.
    bool RemoveSubsystem(uint32_t index);
    IXRInputSubsystem* GetSubsystem(uint32_t index) const;
    uint32_t GetSubsystemCount() const { return static_cast<uint32_t>(m_Subsystems.size()); }

    // Lists the device and tells the listeners; a device already listed is left alone. Refused
    // (false, logged) for a record whose state does not cover its features or beyond the device
    // limit.
    bool AddDevice(const XRInputDeviceRecord* record);
    // Tells the listeners, then forgets the id; nothing when it is not listed.
    void RemoveDevice(const XRInputDeviceRecord* record);
    bool IsDeviceConnected(uint64_t deviceId) const;
    const dynamic_array<uint64_t>& GetConnectedDevices() const { return m_Devices; }

    // Listed once; removal keeps the order of the others.
    void AddListener(IXRInputSubsystemListener* listener);
    void RemoveListener(IXRInputSubsystemListener* listener);
    const dynamic_array<IXRInputSubsystemListener*>& GetListeners() const { return m_Listeners; }

    const XRInputDeviceRecord* GetDevice(uint64_t deviceId) const;
    uint32_t SendDeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize);

    // Every subsystem's update, in order, then every listener's.
    void Update(uint32_t updateType);
    void ResetListeners();

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

private:
    dynamic_array<IXRInputSubsystem*> m_Subsystems;
    dynamic_array<uint64_t> m_Devices;
    dynamic_array<IXRInputSubsystemListener*> m_Listeners;
    bool m_Enabled = true;
};
