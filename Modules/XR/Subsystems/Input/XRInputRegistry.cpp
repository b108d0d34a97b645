/*
 * Keeps the lists of subsystems, connected device ids and listeners, and passes events and updates
 * between them. The high 32 bits of a device id are its subsystem's index, which is how records
 * and commands find their owner. Records are not stored here: GetDevice asks the subsystem each
 * time. The constructor hooks two static functions into the frame events, and through them each
 * update runs the subsystems before the listeners.
 */
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"
#include <algorithm>
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/XRFrameEvents.h"
#include "Modules/XR/XRLog.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRInputRegistry, true> s_Registry(kMemVR, alignof(XRInputRegistry), "XR", "XRInputRegistry",
                                                kStaticCallbackOrderEarly);

void UpdateDynamic()
{
    // Looks without creating, so a frame event cannot bring a registry into being.
    if (XRInputRegistry* registry = XRInputRegistry::GetIfCreated())
        registry->Update(kXRInputUpdateDynamic);
}

void UpdateBeforeRender()
{
    if (XRInputRegistry* registry = XRInputRegistry::GetIfCreated())
        registry->Update(kXRInputUpdateBeforeRender);
}
} // namespace

XRInputRegistry::XRInputRegistry() : m_Subsystems(kMemVR), m_Devices(kMemVR), m_Listeners(kMemVR)
{
    XRFrameEvents& events = XRFrameEvents::Get();
    if (!events.GetList(XRFrameEvents::kUpdate).Contains(&UpdateDynamic))
        events.GetList(XRFrameEvents::kUpdate).Register(&UpdateDynamic);
    if (!events.GetList(XRFrameEvents::kBeforeRender).Contains(&UpdateBeforeRender))
        events.GetList(XRFrameEvents::kBeforeRender).Register(&UpdateBeforeRender);
}

XRInputRegistry::~XRInputRegistry()
{
    // The frame events may not exist at this point; GetIfCreated avoids creating them just to
    // unregister.
    if (XRFrameEvents* events = XRFrameEvents::GetIfCreated())
    {
        events->GetList(XRFrameEvents::kUpdate).Unregister(&UpdateDynamic);
        events->GetList(XRFrameEvents::kBeforeRender).Unregister(&UpdateBeforeRender);
    }
}

XRInputRegistry& XRInputRegistry::Get()
{
    return *s_Registry.Get();
}

XRInputRegistry* XRInputRegistry::GetIfCreated()
{
    return s_Registry.GetIfCreated();
}

uint32_t XRInputRegistry::AddSubsystem(IXRInputSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return kInvalidIndex;
    // Adding a subsystem twice gives back its first index and changes nothing.
    for (size_t i = 0; i < m_Subsystems.size(); ++i)
        if (m_Subsystems[i] == subsystem)
            return static_cast<uint32_t>(i);
    // Emptied entries are reused and never erased: the index is part of the device ids, so moving
    // a subsystem would break them.
    for (size_t i = 0; i < m_Subsystems.size(); ++i)
    {
        if (m_Subsystems[i] == nullptr)
        {
            m_Subsystems[i] = subsystem;
            return static_cast<uint32_t>(i);
        }
    }
    m_Subsystems.push_back(subsystem);
    return static_cast<uint32_t>(m_Subsystems.size() - 1);
}

bool XRInputRegistry::RemoveSubsystem(uint32_t index)
{
    if (index >= m_Subsystems.size() || m_Subsystems[index] == nullptr)
        return false;
    // Listeners hold the records of connected devices: they hear of each device's end while its
    // subsystem can still answer for it.
    for (size_t i = 0; i < m_Devices.size();)
    {
        const uint64_t id = m_Devices[i];
        // For id 0x0000000300000001 the shift gives 3. The position i moves on only past other
        // subsystems' devices, as a removal brings the next id into the same place.
        if (static_cast<uint32_t>(id >> 32) != index)
        {
            ++i;
            continue;
        }
        if (const XRInputDeviceRecord* record = GetDevice(id))
            RemoveDevice(record);
        else
            m_Devices.erase(m_Devices.begin() + i);
    }
    // Emptied last, because GetDevice in the loop above goes through this entry.
    m_Subsystems[index] = nullptr;
    return true;
}

IXRInputSubsystem* XRInputRegistry::GetSubsystem(uint32_t index) const
{
    return index < m_Subsystems.size() ? m_Subsystems[index] : nullptr;
}

bool XRInputRegistry::IsDeviceConnected(uint64_t deviceId) const
{
    return std::find(m_Devices.begin(), m_Devices.end(), deviceId) != m_Devices.end();
}

bool XRInputRegistry::AddDevice(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return false;
    const uint64_t id = record->definition.deviceId;
    // Already listed counts as success, but the listeners are not told again. The test comes
    // before the limit, so it holds with 64 devices connected too.
    if (IsDeviceConnected(id))
        return true;
    if (m_Devices.size() >= kMaxConnectedDevices)
    {
        LogXRMessage("Modules/XR/Subsystems/Input/XRInputRegistry",
                     "XRInput Plugin SDK: XRInputRegistry::AddDevice Failed. Device '%s' would exceed the limit of %u "
                     "connected devices.",
                     record->definition.name.c_str(), kMaxConnectedDevices);
        return false;
    }
    // The listeners read every feature's value from the block: a layout that reaches past it is
    // refused here rather than read out of bounds later.
    if (!ValidateXRInputDeviceState(*record))
        return false;
    // The id is listed before the callbacks, so a listener that asks IsDeviceConnected gets true.
    m_Devices.push_back(id);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceConnected(record);
    return true;
}

void XRInputRegistry::RemoveDevice(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    const uint64_t id = record->definition.deviceId;
    if (!IsDeviceConnected(id))
        return;
    // Listeners are told while the id is still listed. The search comes after the callbacks, since
    // one of them could change m_Devices and an iterator taken earlier would be stale.
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnDeviceDisconnected(record);
    auto found = std::find(m_Devices.begin(), m_Devices.end(), id);
    if (found != m_Devices.end())
        m_Devices.erase(found);
}

void XRInputRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (listener == nullptr || std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
        return;
    // The pointer is not owned: a listener has to be removed before it is destroyed.
    m_Listeners.push_back(listener);
}

void XRInputRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    auto found = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
    if (found != m_Listeners.end())
        m_Listeners.erase(found);
}

const XRInputDeviceRecord* XRInputRegistry::GetDevice(uint64_t deviceId) const
{
    // An id whose high half names no subsystem gives null; otherwise the answer is the subsystem's
    // own.
    IXRInputSubsystem* subsystem = GetSubsystem(static_cast<uint32_t>(deviceId >> 32));
    return subsystem != nullptr ? subsystem->GetDeviceRecord(deviceId) : nullptr;
}

uint32_t XRInputRegistry::SendDeviceCommand(uint32_t command, uint64_t deviceId, void* buffer, uint32_t bufferSize)
{
    IXRInputSubsystem* subsystem = GetSubsystem(static_cast<uint32_t>(deviceId >> 32));
    if (subsystem == nullptr)
        return kXRInputCommandFailed;
    return subsystem->DeviceCommand(command, deviceId, buffer, bufferSize);
}

void XRInputRegistry::Update(uint32_t updateType)
{
    // Subsystems go first so that listeners read the state of this update. Empty entries are
    // skipped.
    for (size_t i = 0; i < m_Subsystems.size(); ++i)
        if (IXRInputSubsystem* subsystem = m_Subsystems[i])
            subsystem->Update(updateType);
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnUpdate(updateType);
}

void XRInputRegistry::ResetListeners()
{
    for (size_t i = 0; i < m_Listeners.size(); ++i)
        m_Listeners[i]->OnReset();
}
