#pragma once
// Monitors of script objects: a recursive lock with wait and pulse per object. The monitor
// record lives outside the collector's heap and is installed in the object's monitor word on
// first use; records are kept until the runtime shuts down.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
void MonitorEnter(Object* object);
// false when the lock was not taken within the timeout (milliseconds; 0 tries once).
bool MonitorTryEnter(Object* object, uint32_t timeoutMs);
// Raises SynchronizationLockException when the calling thread does not hold the lock.
void MonitorExit(Object* object);
// Releases the lock fully, waits for a pulse (or the timeout, -1 for none), and takes it back;
// false on timeout.
bool MonitorWait(Object* object, int32_t timeoutMs);
void MonitorPulse(Object* object);
void MonitorPulseAll(Object* object);
bool MonitorIsEnteredByCurrentThread(Object* object);
void FreeMonitors();

// Atomic compare-and-swap of a reference field: stores value when the field holds comparand,
// and returns what the field held.
Object* CompareExchangeReference(Object** location, Object* value, Object* comparand);
} // namespace osk
