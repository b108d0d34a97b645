#pragma once
// Internal-call bodies of TevraEngine.ScriptBehaviour: coroutines, delayed calls by method name,
// the layout flag, the script class name and the type test for scripted behaviours. They only
// marshal; a null or destroyed behaviour raises NullReferenceException with an empty message.
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
struct String;
} // namespace osk

void ScriptBehaviour_StopCoroutine(osk::Object* self, osk::String* methodName);
void ScriptBehaviour_StopAllCoroutines(osk::Object* self);
ScriptingBool ScriptBehaviour_get_useGUILayout(osk::Object* self);
void ScriptBehaviour_set_useGUILayout(osk::Object* self, ScriptingBool value);
void ScriptBehaviour_Internal_CancelInvokeAll(osk::Object* self);
ScriptingBool ScriptBehaviour_Internal_IsInvokingAll(osk::Object* self);
void ScriptBehaviour_InvokeDelayed(osk::Object* self, osk::String* methodName, float time, float repeatRate);
void ScriptBehaviour_CancelInvoke(osk::Object* self, osk::String* methodName);
ScriptingBool ScriptBehaviour_IsInvoking(osk::Object* self, osk::String* methodName);
ScriptingBool ScriptBehaviour_IsObjectScriptBehaviour(osk::Object* object);
osk::Object* ScriptBehaviour_StartCoroutineManaged(osk::Object* self, osk::String* methodName, osk::Object* value);
osk::Object* ScriptBehaviour_StartCoroutineManaged2(osk::Object* self, osk::Object* enumerator);
void ScriptBehaviour_StopCoroutineManaged(osk::Object* self, osk::Object* routine);
void ScriptBehaviour_StopCoroutineFromEnumeratorManaged(osk::Object* self, osk::Object* routine);
osk::String* ScriptBehaviour_GetScriptClassName(osk::Object* self);
