/*
 * Dispatches one animation event to the script behaviours of a game object. FireAnimationEvent
 * walks the components, looks up the named method on each live behaviour's class and lends the
 * event its sender pointers for that one call. AddEventArgument then chooses the argument from the
 * method's parameter type. The pointers must be set before the argument is built, because a script
 * event object copies from them. Handlers can destroy objects, so identity is checked again by
 * instance ID after a call.
 */
#include "Modules/Animation/AnimationEvent.h"
#include <cstring>
#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/ScriptBindings/AnimationBindings.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/LazyScriptCache.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapperCreation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Writes the value straight into the object's memory at the field's offset, and does nothing when
// the class lacks the field. No type is checked, so T must have the size of the script field, as
// with the 4-byte float and int32_t used here.
template <class T>
void StoreField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    if (field != nullptr)
        std::memcpy(reinterpret_cast<char*>(object.Get()) + Scripting::GetFieldOffset(field), &value, sizeof(T));
}

void StoreReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, ScriptingObjectPtr value)
{
    ScriptingFieldPtr field = Scripting::GetFieldByName(klass, name);
    if (field == nullptr)
        return;
    void** slot = reinterpret_cast<void**>(reinterpret_cast<char*>(object.Get()) + Scripting::GetFieldOffset(field));
    *slot = value.Get();
    // The direct store bypasses the runtime, so the collector is told of the new reference;
    // without this it could miss a value held only by this field.
    osk::WriteBarrier(slot, value.Get());
}

ScriptingObjectPtr WrapperOf(const PPtr<Object>& reference)
{
    Object* object = reference;
    return object != nullptr ? Scripting::GetOrCreateScriptingWrapper(object) : SCRIPTING_NULL;
}

// The script AnimationEvent object of the event (see the header for its fields).
ScriptingObjectPtr MakeScriptEvent(ScriptingClassPtr klass, const AnimationEvent& event)
{
    ScriptingObjectPtr object = Scripting::NewObject(klass);
    if (object == SCRIPTING_NULL)
        return object;
    StoreField(object, klass, "m_Time", event.time);
    StoreReference(object, klass, "m_FunctionName",
                   ScriptingObjectPtr(reinterpret_cast<osk::Object*>(
                       Scripting::NewStringUtf8WithLength(event.functionName.c_str(),
                                                          static_cast<int32_t>(event.functionName.size()))
                           .Get())));
    StoreReference(object, klass, "m_StringParameter",
                   ScriptingObjectPtr(reinterpret_cast<osk::Object*>(
                       Scripting::NewStringUtf8WithLength(event.data.c_str(), static_cast<int32_t>(event.data.size()))
                           .Get())));
    StoreReference(object, klass, "m_ObjectReferenceParameter", WrapperOf(event.objectReferenceParameter));
    StoreField(object, klass, "m_FloatParameter", event.floatParameter);
    StoreField(object, klass, "m_IntParameter", event.intParameter);
    StoreField(object, klass, "m_MessageOptions", event.messageOptions);
    // A state takes precedence: with both pointers set the source is 1, with clip info alone 2,
    // with neither 0.
    const int32_t source = event.stateSender != nullptr ? 1 : (event.clipInfo != nullptr ? 2 : 0);
    StoreField(object, klass, "m_Source", source);
    StoreReference(object, klass, "m_StateSender",
                   event.stateSender != nullptr ? GetAnimationStateWrapper(*event.stateSender) : SCRIPTING_NULL);
    return object;
}

// Whether the object fits a parameter of that script class.
bool FitsParameter(Object& object, ScriptingClassPtr parameterClass)
{
    // A script behaviour is judged by its script class, because its engine type does not tell
    // which script it runs. One without a class fits nothing.
    if (ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(&object))
    {
        ScriptingClassPtr scriptClass = behaviour->GetManagedReference().GetClass();
        return scriptClass != nullptr && Scripting::IsSubclassOf(scriptClass, parameterClass);
    }
    ScriptingClassPtr engineClass = Scripting::GetScriptingClassForType(object.GetType());
    return engineClass != nullptr && Scripting::IsSubclassOf(engineClass, parameterClass);
}

// Adds the argument the method's parameters ask for; false when the method cannot take the event.
bool AddEventArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, const AnimationEvent& event)
{
    const int32_t count = Scripting::GetMethodParameterCount(method);
    if (count == 0)
        return true;
    if (count != 1)
        return false;
    ScriptingTypePtr type = Scripting::GetMethodParameterType(method, 0);
    const int32_t code = Scripting::GetTypeCode(type);
    ScriptingClassPtr parameterClass = Scripting::GetTypeClassOrElementClass(type);
    // Type codes must match exactly: a double or bool parameter has a code of its own and ends in
    // the default, with no conversion.
    switch (code)
    {
        case osk::kTypeR4: invocation.AddFloat(event.floatParameter); return true;
        case osk::kTypeI4: invocation.AddInt(event.intParameter); return true;
        case osk::kTypeString: invocation.AddString(event.data); return true;
        case osk::kTypeValueType:
            // An enum arrives as a value type and takes the int parameter as its value, so 2
            // passes the member numbered 2. Other structs are refused.
            if (parameterClass != nullptr && Scripting::IsEnum(parameterClass))
            {
                invocation.AddEnum(event.intParameter);
                return true;
            }
            return false;
        case osk::kTypeClass:
        {
            if (parameterClass == nullptr)
                return false;
            ScriptingClassPtr eventClass = GetAnimationScriptingClasses().animationEvent;
            if (eventClass != nullptr && parameterClass == eventClass)
            {
                invocation.AddObject(MakeScriptEvent(eventClass, event));
                return true;
            }
            ScriptingClassPtr objectClass = GetCoreScriptingClasses().object;
            if (objectClass == nullptr || !Scripting::IsSubclassOf(parameterClass, objectClass))
                return false;
            Object* referenced = event.objectReferenceParameter;
            // A missing object is no mismatch: the method still runs, with null. The type check
            // below applies only to an object that exists.
            if (event.objectReferenceParameter.GetInstanceID() == 0 || referenced == nullptr)
            {
                invocation.AddObject(SCRIPTING_NULL);
                return true;
            }
            if (!FitsParameter(*referenced, parameterClass))
                return false;
            invocation.AddObject(Scripting::GetOrCreateScriptingWrapper(referenced));
            return true;
        }
        default: return false;
    }
}
} // namespace

bool FireAnimationEvent(AnimationEvent& event, Animation& component, AnimationState* stateSender,
                        const void* stateInfo, const void* clipInfo)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    const int32_t componentCount = gameObject->GetComponentCount();
    // The count from before the walk keeps components added by a handler out of it, while the live
    // count keeps the index in range after removals. Starting with 4, adding one still stops at 4,
    // removing one stops at 3.
    for (int32_t i = 0; i < gameObject->GetComponentCount() && i < componentCount; ++i)
    {
        ScriptBehaviour* behaviour = DynamicObjectCast<ScriptBehaviour>(gameObject->GetComponentAtIndex(i));
        if (behaviour == nullptr || !behaviour->IsInstanceAlive())
            continue;
        ScriptingClassPtr klass = behaviour->GetManagedReference().GetClass();
        ScriptingMethodPtr method = GetLazyScriptCache().FindMethod(klass, event.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        // Taken before the call, since the behaviour may be gone afterwards and its pointer could
        // then not be read.
        const int32_t instanceID = behaviour->GetInstanceID();
        event.stateSender = stateSender;
        event.stateInfo = stateInfo;
        event.clipInfo = clipInfo;
        ScriptingInvocation invocation(instance, method);
        invocation.objectInstanceIDContextForException = instanceID;
        if (!AddEventArgument(invocation, method, event))
        {
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or "
                                   "1 parameters and the parameter can only be: string, float, int, enum, Object and "
                                   "AnimationEvent.",
                                   event.functionName.c_str(), Scripting::GetClassName(klass));
        }
        else
        {
            // The bit is added to the current flags and the former value put back after the call,
            // so a nested dispatch does not lift the outer ban.
            const int32_t guard = SetDestroyImmediateForbidden(GetDestroyImmediateForbidden() | kDestroyImmediateForbidden);
            ScriptingExceptionPtr exception = SCRIPTING_NULL;
            ScriptingObjectPtr result = invocation.Invoke(&exception);
            SetDestroyImmediateForbidden(guard);
            // A coroutine starts only if the call raised no exception, returned something and the
            // ID still leads to the same behaviour. The pointer is compared, not followed, so a
            // destroyed behaviour is not touched.
            if (exception == SCRIPTING_NULL && result != SCRIPTING_NULL && behaviour == DynamicObjectCast<ScriptBehaviour>(
                                                                                              Object::IDToPointer(instanceID)))
                behaviour->StartCoroutineIfEnumerator(method, result);
        }
        // Cleared on the refused path too, as the pointers are borrowed from the caller for this
        // one behaviour.
        event.stateSender = nullptr;
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
        // A handler may have destroyed the game object: stop walking a list that is gone.
        if (Object::IDToPointer(component.GetInstanceID()) != &component)
            break;
    }
    // True tells only that the game object was active: it also covers no matching method, a
    // refused parameter and a script exception.
    return true;
}
