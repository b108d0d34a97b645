/*
 * Turns the registry's device callbacks into calls on the script side. The connect and disconnect
 * callbacks queue a small event; a dynamic update takes the whole queue, looks the script method
 * up if needed and invokes it once per event. Other update types leave the queue waiting.
 */
#include "Modules/XR/Subsystems/Input/XRInputDevices.h"
#include "Modules/XR/Subsystems/Input/IXRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceRecord.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

XRInputDevices::XRInputDevices() : m_Queue(kMemVR)
{
    CatchUpConnectedDevices();
}

void XRInputDevices::OnDeviceConnected(const XRInputDeviceRecord* record)
{
    // The id is copied, so the queued event does not need the record to outlive this call.
    if (record != nullptr)
        m_Queue.push_back(ConnectionEvent{1, record->definition.deviceId});
}

void XRInputDevices::OnDeviceDisconnected(const XRInputDeviceRecord* record)
{
    if (record != nullptr)
        m_Queue.push_back(ConnectionEvent{0, record->definition.deviceId});
}

void XRInputDevices::OnUpdate(uint32_t updateType)
{
    if (updateType != kXRInputUpdateDynamic)
        return;
    dynamic_array<ConnectionEvent> events(kMemVR);
    // Swapping empties m_Queue before any script runs, so an event queued during the calls waits
    // for a later update.
    events.swap(m_Queue);
    if (events.empty())
        return;
    // A class that was not found is looked up again at the next flush with events; a found class
    // without the method is not, until RequestReresolve.
    if ((m_Reresolve || m_Class == nullptr) && GetManagedCodeManagerPtr() != nullptr)
    {
        m_Class = Scripting::GetClassFromName("TevraEngine.dll", "TevraEngine.XR", "InputDevices");
        m_Method = m_Class != nullptr ? Scripting::GetMethodByName(m_Class, "InvokeConnectionEvent", 2) : nullptr;
        m_Reresolve = false;
    }
    if (m_Method == nullptr)
        return;
    for (const ConnectionEvent& event : events)
    {
        ScriptingInvocation invocation(m_Method);
        invocation.AddUInt64(event.deviceId);
        invocation.AddBoolean(event.change != 0);
        ScriptingExceptionPtr exception = SCRIPTING_NULL;
        // An escaped exception is logged by the invocation; the remaining events still go.
        invocation.Invoke(&exception);
    }
}
