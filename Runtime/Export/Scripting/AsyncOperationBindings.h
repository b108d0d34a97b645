#pragma once
// Internal-call bodies of TevraEngine.AsyncOperation: the release of its native operation, and
// what script code reads and sets on a running operation.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}
class AsyncOperation;

// The operation record (an address), as scripts hold it; null does nothing (see
// AsyncOperationScripting::Release).
void AsyncOperation_InternalDestroy(void* operation);
// The instance calls raise NullReferenceException for an object bound to no operation.
ScriptingBool AsyncOperation_get_isDone(osk::Object* self);
float AsyncOperation_get_progress(osk::Object* self);
int32_t AsyncOperation_get_priority(osk::Object* self);
void AsyncOperation_set_priority(osk::Object* self, int32_t priority);
ScriptingBool AsyncOperation_get_allowSceneActivation(osk::Object* self);
void AsyncOperation_set_allowSceneActivation(osk::Object* self, ScriptingBool allow);
