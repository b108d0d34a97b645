/*
 * Delivers a named message to the scripts on one game object. The sender first gathers the IDs of
 * the components that host scripts, then resolves each again and hands its script object to the
 * current message call. By default that call finds the method by name and invokes it, fitting the
 * value to its parameter.
 */
#include "Runtime/Scripting/ScriptingSendMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

// True means the message counts as received, even when its value was refused; false means no such
// method, or one with more than one parameter.
bool CallScriptMessageByName(Component& behaviour, ScriptingObjectPtr instance, const char* methodName,
                             ScriptingObjectPtr value)
{
    ScriptingMethodPtr method = Scripting::FindMethodInHierarchy(Scripting::GetObjectClass(instance), methodName,
                                                                 Scripting::kFindMethodInstanceOnly);
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(instance, method);
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();
    // A method without parameters still runs, and the value is dropped.
    if (Scripting::GetMethodParameterCount(method) == 1)
    {
        ScriptingClassPtr parameterClass =
            Scripting::GetTypeClassOrElementClass(Scripting::GetMethodParameterType(method, 0));
        // A value-type parameter takes the boxed value's data; a mismatched or missing value is
        // not passed as something else's bytes.
        if (parameterClass != nullptr && Scripting::IsValueType(parameterClass))
        {
            // The classes must be identical, as nothing is converted: a boxed int sent to a float
            // parameter ends in the error below.
            if (value == nullptr || Scripting::GetObjectClass(value) != parameterClass)
            {
                TEVRA_LOG_ERROR_OBJECT(behaviour.GetInstanceID(),
                                       "Failed to call function %s: the message value "
                                       "does not match its parameter",
                                       methodName);
                return true;
            }
            invocation.AddStruct(Scripting::UnboxObject(value));
        }
        else
            invocation.AddObject(value);
    }
    else if (Scripting::GetMethodParameterCount(method) > 1)
        return false;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
    return true;
}

namespace
{
ScriptMessageCall s_MessageCall = &CallScriptMessageByName;
} // namespace

void SetScriptMessageCall(ScriptMessageCall call)
{
    // Null brings back the default, so the sender can call through the pointer unchecked.
    s_MessageCall = call != nullptr ? call : &CallScriptMessageByName;
}

namespace Scripting
{
bool SendScriptingMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    if (!gameObject.IsActive())
        return false;
    // This only warns; the message is still sent.
    if ((GetDestroyImmediateForbidden() & kInsideAwakeOrValidate) != 0)
        TEVRA_LOG_WARNING("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    if (methodName == nullptr)
        methodName = "";

    // Instance IDs, not pointers: a receiver may destroy the components that follow it.
    const int32_t gameObjectID = gameObject.GetInstanceID();
    dynamic_array<int32_t> components(MemLabelId{kMemTempAllocId});
    components.reserve(static_cast<size_t>(gameObject.GetComponentCount()));
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && HostsScript(component->GetType()))
            components.push_back(component->GetInstanceID());
    }

    bool received = false;
    for (int32_t componentID : components)
    {
        // Resolved just before its call, since an earlier receiver may have destroyed it.
        // Components added during the sending are not in the list and get nothing.
        Component* component = static_cast<Component*>(Object::IDToPointer(componentID));
        if (component == nullptr || component->GetGameObjectPtr() != &gameObject)
            continue;
        ScriptingObjectPtr instance = component->GetCachedScriptingObject();
        if (instance == nullptr)
            continue;
        if (!s_MessageCall(*component, instance, methodName, value))
            continue;
        // Once a receiver has destroyed the game object, the reference to it dangles, so the loop
        // must end before the next pass uses it. The call just made took the message, hence true.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return true;
        received = true;
    }
    return received;
}
} // namespace Scripting
