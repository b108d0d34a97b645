#pragma once
// TevraEngine.ScriptBehaviour: the script base class of every scripted behaviour. Delayed calls
// by method name, coroutines started and stopped by name, enumerator or coroutine object, the
// immediate-mode layout switch, the script class name and a print method; all of it forwards to
// the behaviour's invoke list and coroutine machinery in the engine, after argument tests.
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
struct ScriptBehaviour : Behaviour
{
    OSK_CLASS(Behaviour);

    static void Ctor(ScriptBehaviour* self);
    static void Invoke(ScriptBehaviour* self, osk::String* methodName, float time);
    static void InvokeRepeating(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate);
    static void CancelInvoke(ScriptBehaviour* self);
    static void CancelInvoke(ScriptBehaviour* self, osk::String* methodName);
    static bool IsInvoking(ScriptBehaviour* self);
    static bool IsInvoking(ScriptBehaviour* self, osk::String* methodName);
    static osk::Object* StartCoroutine(ScriptBehaviour* self, osk::String* methodName);
    static osk::Object* StartCoroutine(ScriptBehaviour* self, osk::String* methodName, osk::Object* value);
    static osk::Object* StartCoroutine(ScriptBehaviour* self, osk::Object* routine);
    // The second public entry of the enumerator form.
    static osk::Object* StartCoroutine_Auto(ScriptBehaviour* self, osk::Object* routine);
    static void StopCoroutine(ScriptBehaviour* self, osk::Object* routine);
    static void StopCoroutineByCoroutine(ScriptBehaviour* self, osk::Object* routine);
    static void StopCoroutine(ScriptBehaviour* self, osk::String* methodName);
    static void StopAllCoroutines(ScriptBehaviour* self);
    static bool get_useGUILayout(ScriptBehaviour* self);
    static void set_useGUILayout(ScriptBehaviour* self, bool value);
    static osk::String* GetScriptClassName(ScriptBehaviour* self);
    static bool IsObjectScriptBehaviour(Object* object);

    // The bare externs of the engine's calls.
    static void InvokeDelayed(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate);
    static void CancelInvoke_Extern(ScriptBehaviour* self, osk::String* methodName);
    static void Internal_CancelInvokeAll(ScriptBehaviour* self);
    static bool IsInvoking_Extern(ScriptBehaviour* self, osk::String* methodName);
    static bool Internal_IsInvokingAll(ScriptBehaviour* self);
    static osk::Object* StartCoroutineManaged(ScriptBehaviour* self, osk::String* methodName, osk::Object* value);
    static osk::Object* StartCoroutineManaged2(ScriptBehaviour* self, osk::Object* enumerator);
    static void StopCoroutineFromEnumeratorManaged(ScriptBehaviour* self, osk::Object* routine);
    static void StopCoroutineManaged(ScriptBehaviour* self, osk::Object* routine);
    static void Print(osk::Object* message);
};
} // namespace TevraEngine
