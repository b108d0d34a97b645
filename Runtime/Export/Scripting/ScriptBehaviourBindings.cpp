/*
 * Forwards script calls on behaviours to the native ScriptBehaviour or to the delayed-call
 * functions in Scripting. Apart from the type test, every function resolves self through
 * NativeBehaviour first, so an object without a native counterpart raises before a string is
 * converted or work is started. Script strings become UTF-8 text and script booleans become C++
 * ones on the way.
 */
#include "Runtime/Export/Scripting/ScriptBehaviourBindings.h"
#include "Runtime/Managed/Coroutine.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/Scripting/ScriptingDelayedCalls.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// The dereference relies on GetNativeObjectOrThrow raising instead of returning null, so callers
// need no check of their own.
ScriptBehaviour& NativeBehaviour(osk::Object* self)
{
    return *ScriptingObjectArgument<ScriptBehaviour>(self).GetNativeObjectOrThrow();
}

// The record a TevraEngine.Coroutine object names in its first field; null for null.
Coroutine* RecordOf(osk::Object* routine)
{
    if (routine == nullptr)
        return nullptr;
    // The first field lies directly behind the object header, so the pointer is read by offset;
    // the script class has to keep that field first.
    return *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(routine) + osk::kObjectHeaderSize);
}
} // namespace

void ScriptBehaviour_StopCoroutine(osk::Object* self, osk::String* methodName)
{
    ScriptBehaviour& behaviour = NativeBehaviour(self);
    // The marshaller stays in scope until the call has returned, so the text it hands out remains
    // available to the behaviour.
    ScriptingStringMarshaller name;
    name.Init(methodName);
    behaviour.StopCoroutineByName(name.GetUtf8OrNull());
}

void ScriptBehaviour_StopAllCoroutines(osk::Object* self)
{
    NativeBehaviour(self).StopAllCoroutines();
}

ScriptingBool ScriptBehaviour_get_useGUILayout(osk::Object* self)
{
    return NativeBehaviour(self).GetUseGUILayout() ? 1 : 0;
}

void ScriptBehaviour_set_useGUILayout(osk::Object* self, ScriptingBool value)
{
    // Any nonzero script value counts as true.
    NativeBehaviour(self).SetUseGUILayout(value != 0);
}

void ScriptBehaviour_Internal_CancelInvokeAll(osk::Object* self)
{
    Scripting::CancelInvokeAll(NativeBehaviour(self));
}

ScriptingBool ScriptBehaviour_Internal_IsInvokingAll(osk::Object* self)
{
    return Scripting::IsInvokingAll(NativeBehaviour(self)) ? 1 : 0;
}

void ScriptBehaviour_InvokeDelayed(osk::Object* self, osk::String* methodName, float time, float repeatRate)
{
    ScriptBehaviour& behaviour = NativeBehaviour(self);
    ScriptingStringMarshaller name;
    name.Init(methodName);
    Scripting::InvokeDelayed(behaviour, name.GetUtf8OrNull(), time, repeatRate);
}

void ScriptBehaviour_CancelInvoke(osk::Object* self, osk::String* methodName)
{
    ScriptBehaviour& behaviour = NativeBehaviour(self);
    ScriptingStringMarshaller name;
    name.Init(methodName);
    Scripting::CancelInvoke(behaviour, name.GetUtf8OrNull());
}

ScriptingBool ScriptBehaviour_IsInvoking(osk::Object* self, osk::String* methodName)
{
    ScriptBehaviour& behaviour = NativeBehaviour(self);
    ScriptingStringMarshaller name;
    name.Init(methodName);
    return Scripting::IsInvoking(behaviour, name.GetUtf8OrNull()) ? 1 : 0;
}

ScriptingBool ScriptBehaviour_IsObjectScriptBehaviour(osk::Object* object)
{
    // Resolved as a plain Object, since whether it is a ScriptBehaviour is the question; a null or
    // destroyed object raises instead of answering false.
    return IsScriptBehaviourObject(ScriptingObjectArgument<Object>(object).GetNativeObjectOrThrow()) ? 1 : 0;
}

osk::Object* ScriptBehaviour_StartCoroutineManaged(osk::Object* self, osk::String* methodName, osk::Object* value)
{
    ScriptBehaviour& behaviour = NativeBehaviour(self);
    ScriptingStringMarshaller name;
    name.Init(methodName);
    // Only the name is converted; value is handed on as the script object it is.
    return behaviour.StartCoroutineByName(name.GetUtf8OrNull(), value).Get();
}

osk::Object* ScriptBehaviour_StartCoroutineManaged2(osk::Object* self, osk::Object* enumerator)
{
    return NativeBehaviour(self).StartCoroutineFromEnumerator(enumerator).Get();
}

// Stops a coroutine by the native record its script object names; a null routine is passed on as a
// null record.
void ScriptBehaviour_StopCoroutineManaged(osk::Object* self, osk::Object* routine)
{
    NativeBehaviour(self).StopCoroutineRecord(RecordOf(routine));
}

// Here routine is the enumerator itself and must not go through RecordOf, which would take its
// first field for a record pointer.
void ScriptBehaviour_StopCoroutineFromEnumeratorManaged(osk::Object* self, osk::Object* routine)
{
    NativeBehaviour(self).StopCoroutineFromEnumerator(routine);
}

osk::String* ScriptBehaviour_GetScriptClassName(osk::Object* self)
{
    // The local string keeps the characters alive until the script string has been made from them.
    const core::string name = NativeBehaviour(self).GetManagedReference().GetScriptClassName();
    return Scripting::NewStringUtf8(name.c_str()).Get();
}
