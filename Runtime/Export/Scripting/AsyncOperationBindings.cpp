/*
 * Gives script code its view of a running operation: each instance call finds the native
 * AsyncOperation through OperationOf and forwards one read or write. The address it reads is the
 * one SceneManagerScripting::LoadSceneAsync stores behind the object header. Release goes another
 * way, taking the address itself and no script object.
 */
#include "Runtime/Export/Scripting/AsyncOperationBindings.h"
#include "Runtime/Export/Scripting/AsyncOperationScripting.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// The operation behind the script object's first field.
AsyncOperation& OperationOf(osk::Object* self)
{
    AsyncOperation* operation =
        self != nullptr ? *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(self) + osk::kObjectHeaderSize)
                        : nullptr;
    // A null object and a null first field both end here; the dereference below relies on the
    // raise not returning.
    if (operation == nullptr)
        Scripting::RaiseNullReferenceException();
    return *operation;
}
} // namespace

void AsyncOperation_InternalDestroy(void* operation)
{
    AsyncOperationScripting::Release(static_cast<AsyncOperation*>(operation));
}

ScriptingBool AsyncOperation_get_isDone(osk::Object* self)
{
    return OperationOf(self).IsDone() ? 1 : 0;
}

float AsyncOperation_get_progress(osk::Object* self)
{
    return OperationOf(self).GetProgress();
}

int32_t AsyncOperation_get_priority(osk::Object* self)
{
    return OperationOf(self).GetPriority();
}

void AsyncOperation_set_priority(osk::Object* self, int32_t priority)
{
    OperationOf(self).SetPriority(priority);
}

ScriptingBool AsyncOperation_get_allowSceneActivation(osk::Object* self)
{
    return OperationOf(self).GetAllowSceneActivation() ? 1 : 0;
}

void AsyncOperation_set_allowSceneActivation(osk::Object* self, ScriptingBool allow)
{
    OperationOf(self).SetAllowSceneActivation(allow != 0);
}
