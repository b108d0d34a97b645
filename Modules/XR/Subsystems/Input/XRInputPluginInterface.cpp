/*
 * Implements the functions behind the plug-in table and files that table in the interface
 * registry. A plug-in registers a subsystem, creates records under its index, fills in their
 * definition and state, and then announces them; the work on subsystems and connections is
 * forwarded to XRInputRegistry. Records made here are kept in a set, and the functions that take a
 * record look it up there before touching it.
 */
#include "Modules/XR/Subsystems/Input/XRInputPluginInterface.h"
#include <unordered_set>
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"
#include "Modules/XR/XRLog.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"

namespace
{
const char kPluginInterfaceSourceFile[] = "Modules/XR/Subsystems/Input/XRInputPluginInterface";

// The records handed out and not destroyed yet: a pointer the engine did not make is refused
// instead of being read.
std::unordered_set<const XRInputDeviceRecord*>& LivePluginRecords()
{
    static std::unordered_set<const XRInputDeviceRecord*> records;
    return records;
}

bool IsLivePluginRecord(const XRInputDeviceRecord* record, const char* operation)
{
    // The set is searched by pointer value, so the record itself is not read before it is known.
    if (record != nullptr && LivePluginRecords().count(record) != 0)
        return true;
    LogXRMessage(kPluginInterfaceSourceFile, "XRInput Plugin SDK: %s Failed. The device record was invalid.", operation);
    return false;
}

uint32_t RegisterInputSubsystem(IXRInputSubsystem* subsystem)
{
    const uint32_t index = XRInputRegistry::Get().AddSubsystem(subsystem);
    if (index == XRInputRegistry::kInvalidIndex)
    {
        LogXRMessage(kPluginInterfaceSourceFile, "XRInput Plugin SDK: RegisterInputSubsystem Failed. The subsystem was null.");
        return index;
    }
    XRSubsystemManager::Get().AddInputSubsystemInstance(index);
    return index;
}

uint32_t UnregisterInputSubsystem(uint32_t index)
{
    return XRInputRegistry::Get().RemoveSubsystem(index) ? 0 : 1;
}

XRInputDeviceRecord* CreateDeviceRecord(uint32_t subsystemIndex, uint32_t deviceNumber)
{
    if (XRInputRegistry::Get().GetSubsystem(subsystemIndex) == nullptr)
    {
        LogXRMessage(kPluginInterfaceSourceFile, "XRInput Plugin SDK: CreateDeviceRecord Failed. No subsystem has index %u.",
                     subsystemIndex);
        return nullptr;
    }
    XRInputDeviceRecord* record = TEVRA_NEW(XRInputDeviceRecord, kMemVR)();
    // The subsystem index goes in the high half: index 2 and device 5 give 0x0000000200000005. The
    // cast comes first because shifting a 32-bit value by 32 is undefined.
    record->definition.deviceId = (static_cast<uint64_t>(subsystemIndex) << 32) | deviceNumber;
    LivePluginRecords().insert(record);
    return record;
}

void DestroyDeviceRecord(XRInputDeviceRecord* record)
{
    // Null is let through silently; another unknown pointer is logged by the check.
    if (record == nullptr || !IsLivePluginRecord(record, "DestroyDeviceRecord"))
        return;
    // Listeners keep the record of a connected device: they let go of it first.
    XRInputRegistry& registry = XRInputRegistry::Get();
    if (registry.IsDeviceConnected(record->definition.deviceId))
        registry.RemoveDevice(record);
    // The set drops the record before its memory goes, so it holds no freed record.
    LivePluginRecords().erase(record);
    TEVRA_DELETE(record, kMemVR);
}

ITevraXRInputDeviceDefinition* GetDeviceDefinition(XRInputDeviceRecord* record)
{
    if (!IsLivePluginRecord(record, "GetDeviceDefinition"))
        return nullptr;
    return &record->definition;
}

uint32_t SetDeviceState(XRInputDeviceRecord* record, const uint32_t* offsets, uint32_t offsetCount, void* block,
                        uint32_t size)
{
    if (!IsLivePluginRecord(record, "SetDeviceState"))
        return 1;
    record->featureOffsets = offsets;
    // A null array or block forces its count or size to 0, so each pair stays consistent. The
    // pointers are kept and the data is not copied; the layout is checked against the features
    // when AddDevice lists the device.
    record->featureOffsetCount = offsets != nullptr ? offsetCount : 0;
    record->stateBlock = static_cast<const uint8_t*>(block);
    record->stateSize = block != nullptr ? size : 0;
    return 0;
}

uint32_t DeviceConnected(XRInputDeviceRecord* record)
{
    if (!IsLivePluginRecord(record, "DeviceConnected"))
        return 1;
    // Also 0 for a device that is already connected, since AddDevice then returns true.
    return XRInputRegistry::Get().AddDevice(record) ? 0 : 1;
}

uint32_t DeviceDisconnected(XRInputDeviceRecord* record)
{
    if (!IsLivePluginRecord(record, "DeviceDisconnected"))
        return 1;
    // RemoveDevice ignores a device that is not listed, so this still reports success.
    XRInputRegistry::Get().RemoveDevice(record);
    return 0;
}
} // namespace

void RegisterXRInputPluginInterface()
{
    // The static pointer makes a second call return early and keeps hold of the one table, which
    // the interface registry goes on referring to.
    static XRInputPluginInterface* table = nullptr;
    if (table != nullptr)
        return;
    table = TEVRA_NEW(XRInputPluginInterface, kMemVR)();
    table->RegisterInputSubsystem = &RegisterInputSubsystem;
    table->UnregisterInputSubsystem = &UnregisterInputSubsystem;
    table->CreateDeviceRecord = &CreateDeviceRecord;
    table->DestroyDeviceRecord = &DestroyDeviceRecord;
    table->GetDeviceDefinition = &GetDeviceDefinition;
    table->SetDeviceState = &SetDeviceState;
    table->DeviceConnected = &DeviceConnected;
    table->DeviceDisconnected = &DeviceDisconnected;
    GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRInputPluginInterfaceGUIDHigh, kXRInputPluginInterfaceGUIDLow,
                                                       table);
}
