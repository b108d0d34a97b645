/*
 * Keeps copied definitions of disconnected devices in a flat list, searched by device id.
 */
#include "Modules/XR/Subsystems/Input/XRDisconnectedDeviceInfo.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"

XRDisconnectedDeviceInfo::XRDisconnectedDeviceInfo() : m_Definitions(kMemDynamicArray)
{
    CatchUpConnectedDevices();
}

void XRDisconnectedDeviceInfo::Forget(uint64_t deviceId)
{
    for (size_t i = 0; i < m_Definitions.size(); ++i)
    {
        if (m_Definitions[i].deviceId == deviceId)
        {
            m_Definitions.erase(m_Definitions.begin() + i);
            // One match is enough: OnDeviceDisconnected clears the id before adding it, so no id
            // occurs twice.
            return;
        }
    }
}

void XRDisconnectedDeviceInfo::OnDeviceConnected(const XRInputDeviceRecord* record)
{
    if (record != nullptr)
        Forget(record->definition.deviceId);
}

void XRDisconnectedDeviceInfo::OnDeviceDisconnected(const XRInputDeviceRecord* record)
{
    if (record == nullptr)
        return;
    Forget(record->definition.deviceId);
    // The copy owns its texts and features, so it stays usable whatever becomes of the record.
    m_Definitions.push_back(TevraXRInputDeviceDefinition(*record));
}

// The pointer leads into the list, so use it before the next connect or disconnect, which may move
// or erase entries.
const TevraXRInputDeviceDefinition* XRDisconnectedDeviceInfo::Find(uint64_t deviceId) const
{
    for (const TevraXRInputDeviceDefinition& definition : m_Definitions)
        if (definition.deviceId == deviceId)
            return &definition;
    return nullptr;
}
