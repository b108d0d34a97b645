/*
 * Keeps one heap-allocated XRToISXDevice for each accepted record, from its connect call until its
 * disconnect call or the destructor. Find serves both calls: it rejects duplicates on connect and
 * gives the index to remove on disconnect, returning the list's size when nothing matches.
 */
#include "Modules/XR/Subsystems/Input/XRInputToISX.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRToISXDevice.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/PlayerSettings.h"

XRInputToISX::XRInputToISX() : m_Devices(kMemDynamicArray)
{
    CatchUpConnectedDevices();
}

XRInputToISX::~XRInputToISX()
{
    for (XRToISXDevice* device : m_Devices)
        TEVRA_DELETE(device, kMemVR);
    m_Devices.clear();
}

size_t XRInputToISX::Find(const XRInputDeviceRecord& record) const
{
    for (size_t i = 0; i < m_Devices.size(); ++i)
        if (m_Devices[i]->GetXRDeviceId() == record.definition.deviceId &&
            m_Devices[i]->GetSerialNumber() == record.definition.serialNumber)
            return i;
    return m_Devices.size();
}

void XRInputToISX::OnDeviceConnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    const PlayerSettings* settings = GetPlayerSettings();
    // Checked only on connect, so turning the setting off later leaves devices already in the list
    // running until they disconnect.
    if (settings == nullptr || !settings->enableNativePlatformBackendsForNewInputSystem)
        return;
    if (Find(*record) != m_Devices.size())
        return;
    m_Devices.push_back(TEVRA_NEW(XRToISXDevice, kMemVR)(*record));
}

void XRInputToISX::OnDeviceDisconnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    const size_t index = Find(*record);
    if (index == m_Devices.size())
        return;
    // The list holds plain pointers, so erase alone would leak the device.
    TEVRA_DELETE(m_Devices[index], kMemVR);
    m_Devices.erase(m_Devices.begin() + index);
}

void XRInputToISX::OnUpdate(uint32_t)
{
    for (XRToISXDevice* device : m_Devices)
        device->SendState();
}
