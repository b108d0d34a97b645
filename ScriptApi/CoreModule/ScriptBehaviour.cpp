#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/CoreObjectClasses.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
constexpr uint16_t kPrivateStatic = osk::kMethodAttributePrivate | osk::kMethodAttributeStatic;

// The metadata texts of the argument tests.
constexpr const char* kRepeatRateMessage = "Invoke repeat rate has to be larger than 0.00001F";
constexpr const char* kMethodNameMessage = "methodName is null or empty";
constexpr const char* kRoutineMessage = "routine is null";
constexpr const char* kNotABehaviourMessage =
    "Coroutines can only be stopped on a ScriptBehaviour. Use ScriptBehaviour.StartCoroutine and "
    "ScriptBehaviour.StopCoroutine";

InternalCall<void (*)(osk::Object*, osk::String*, float, float)>
    s_InvokeDelayed("TevraEngine.ScriptBehaviour::InvokeDelayed(TevraEngine.ScriptBehaviour,System.String,System."
                    "Single,System.Single)");
InternalCall<void (*)(osk::Object*, osk::String*)>
    s_CancelInvoke("TevraEngine.ScriptBehaviour::CancelInvoke(TevraEngine.ScriptBehaviour,System.String)");
InternalCall<void (*)(osk::Object*)>
    s_CancelInvokeAll("TevraEngine.ScriptBehaviour::Internal_CancelInvokeAll(TevraEngine.ScriptBehaviour)");
InternalCall<InternalBool (*)(osk::Object*, osk::String*)>
    s_IsInvoking("TevraEngine.ScriptBehaviour::IsInvoking(TevraEngine.ScriptBehaviour,System.String)");
InternalCall<InternalBool (*)(osk::Object*)>
    s_IsInvokingAll("TevraEngine.ScriptBehaviour::Internal_IsInvokingAll(TevraEngine.ScriptBehaviour)");
InternalCall<osk::Object* (*)(osk::Object*, osk::String*, osk::Object*)>
    s_StartCoroutineManaged("TevraEngine.ScriptBehaviour::StartCoroutineManaged(System.String,System.Object)");
InternalCall<osk::Object* (*)(osk::Object*, osk::Object*)>
    s_StartCoroutineManaged2("TevraEngine.ScriptBehaviour::StartCoroutineManaged2(System.Collections.IEnumerator)");
InternalCall<void (*)(osk::Object*, osk::Object*)> s_StopCoroutineFromEnumerator(
    "TevraEngine.ScriptBehaviour::StopCoroutineFromEnumeratorManaged(System.Collections.IEnumerator)");
InternalCall<void (*)(osk::Object*, osk::Object*)>
    s_StopCoroutineManaged("TevraEngine.ScriptBehaviour::StopCoroutineManaged(TevraEngine.Coroutine)");
InternalCall<void (*)(osk::Object*, osk::String*)>
    s_StopCoroutine("TevraEngine.ScriptBehaviour::StopCoroutine(System.String)");
InternalCall<void (*)(osk::Object*)> s_StopAllCoroutines("TevraEngine.ScriptBehaviour::StopAllCoroutines()");
InternalCall<InternalBool (*)(osk::Object*)> s_GetUseGUILayout("TevraEngine.ScriptBehaviour::get_useGUILayout()");
InternalCall<void (*)(osk::Object*, InternalBool)>
    s_SetUseGUILayout("TevraEngine.ScriptBehaviour::set_useGUILayout(System.Boolean)");
InternalCall<osk::String* (*)(osk::Object*)> s_GetScriptClassName("TevraEngine.ScriptBehaviour::GetScriptClassName()");
InternalCall<InternalBool (*)(osk::Object*)>
    s_IsObjectScriptBehaviour("TevraEngine.ScriptBehaviour::IsObjectScriptBehaviour(TevraEngine.Object)");

osk::Class* s_DebugClass = nullptr;
const ClassUsage kPrintUsages[] = {{kCoreModuleImageName, "TevraEngine", "Debug", &s_DebugClass}};
MethodMetadata s_PrintMetadata(kPrintUsages, 1);

bool IsNullOrEmpty(const osk::String* text)
{
    return text == nullptr || text->length == 0;
}

// The test shared by every start and stop form: the engine must know `this` as a scripted
// behaviour (a destroyed one makes the engine raise the null-reference exception first).
void CheckIsScriptBehaviour(ScriptBehaviour* self)
{
    if (!ScriptBehaviour::IsObjectScriptBehaviour(self))
        RaiseArgumentException(kNotABehaviourMessage);
}

void CheckMethodName(osk::String* methodName)
{
    if (IsNullOrEmpty(methodName))
        RaiseNullReferenceExceptionWithMessage(kMethodNameMessage);
}

void CheckRoutine(osk::Object* routine)
{
    if (routine == nullptr)
        RaiseNullReferenceExceptionWithMessage(kRoutineMessage);
}
} // namespace

osk::Class* ScriptBehaviour::GetClass()
{
    return GetCoreObjectClasses().scriptBehaviour;
}

void ScriptBehaviour::Ctor(ScriptBehaviour* self)
{
    RunClassConstructorCheck(Object::GetClass());
    Behaviour::Ctor(self);
}

void ScriptBehaviour::Invoke(ScriptBehaviour* self, osk::String* methodName, float time)
{
    InvokeDelayed(self, methodName, time, 0.0f);
}

void ScriptBehaviour::InvokeRepeating(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate)
{
    // Written as the refusing test so that NaN passes, as 0 does (a single call).
    if (repeatRate <= 1e-5f && repeatRate != 0.0f)
        RaiseTevraException(kRepeatRateMessage);
    InvokeDelayed(self, methodName, time, repeatRate);
}

void ScriptBehaviour::CancelInvoke(ScriptBehaviour* self)
{
    Internal_CancelInvokeAll(self);
}

void ScriptBehaviour::CancelInvoke(ScriptBehaviour* self, osk::String* methodName)
{
    CancelInvoke_Extern(self, methodName);
}

bool ScriptBehaviour::IsInvoking(ScriptBehaviour* self)
{
    return Internal_IsInvokingAll(self);
}

bool ScriptBehaviour::IsInvoking(ScriptBehaviour* self, osk::String* methodName)
{
    return IsInvoking_Extern(self, methodName);
}

osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::String* methodName)
{
    return StartCoroutine(self, methodName, nullptr);
}

osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::String* methodName, osk::Object* value)
{
    CheckMethodName(methodName);
    CheckIsScriptBehaviour(self);
    return StartCoroutineManaged(self, methodName, value);
}

osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::Object* routine)
{
    CheckRoutine(routine);
    CheckIsScriptBehaviour(self);
    return StartCoroutineManaged2(self, routine);
}

osk::Object* ScriptBehaviour::StartCoroutine_Auto(ScriptBehaviour* self, osk::Object* routine)
{
    return StartCoroutine(self, routine);
}

void ScriptBehaviour::StopCoroutine(ScriptBehaviour* self, osk::Object* routine)
{
    CheckRoutine(routine);
    CheckIsScriptBehaviour(self);
    StopCoroutineFromEnumeratorManaged(self, routine);
}

void ScriptBehaviour::StopCoroutineByCoroutine(ScriptBehaviour* self, osk::Object* routine)
{
    CheckRoutine(routine);
    CheckIsScriptBehaviour(self);
    StopCoroutineManaged(self, routine);
}

void ScriptBehaviour::StopCoroutine(ScriptBehaviour* self, osk::String* methodName)
{
    s_StopCoroutine.Resolve()(self, methodName);
}

void ScriptBehaviour::StopAllCoroutines(ScriptBehaviour* self)
{
    s_StopAllCoroutines.Resolve()(self);
}

bool ScriptBehaviour::get_useGUILayout(ScriptBehaviour* self)
{
    return s_GetUseGUILayout.Resolve()(self) != 0;
}

void ScriptBehaviour::set_useGUILayout(ScriptBehaviour* self, bool value)
{
    s_SetUseGUILayout.Resolve()(self, ToInternalBool(value));
}

osk::String* ScriptBehaviour::GetScriptClassName(ScriptBehaviour* self)
{
    return s_GetScriptClassName.Resolve()(self);
}

bool ScriptBehaviour::IsObjectScriptBehaviour(Object* object)
{
    return s_IsObjectScriptBehaviour.Resolve()(object) != 0;
}

void ScriptBehaviour::InvokeDelayed(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate)
{
    s_InvokeDelayed.Resolve()(self, methodName, time, repeatRate);
}

void ScriptBehaviour::CancelInvoke_Extern(ScriptBehaviour* self, osk::String* methodName)
{
    s_CancelInvoke.Resolve()(self, methodName);
}

void ScriptBehaviour::Internal_CancelInvokeAll(ScriptBehaviour* self)
{
    s_CancelInvokeAll.Resolve()(self);
}

bool ScriptBehaviour::IsInvoking_Extern(ScriptBehaviour* self, osk::String* methodName)
{
    return s_IsInvoking.Resolve()(self, methodName) != 0;
}

bool ScriptBehaviour::Internal_IsInvokingAll(ScriptBehaviour* self)
{
    return s_IsInvokingAll.Resolve()(self) != 0;
}

osk::Object* ScriptBehaviour::StartCoroutineManaged(ScriptBehaviour* self, osk::String* methodName, osk::Object* value)
{
    return s_StartCoroutineManaged.Resolve()(self, methodName, value);
}

osk::Object* ScriptBehaviour::StartCoroutineManaged2(ScriptBehaviour* self, osk::Object* enumerator)
{
    return s_StartCoroutineManaged2.Resolve()(self, enumerator);
}

void ScriptBehaviour::StopCoroutineFromEnumeratorManaged(ScriptBehaviour* self, osk::Object* routine)
{
    s_StopCoroutineFromEnumerator.Resolve()(self, routine);
}

void ScriptBehaviour::StopCoroutineManaged(ScriptBehaviour* self, osk::Object* routine)
{
    s_StopCoroutineManaged.Resolve()(self, routine);
}

void ScriptBehaviour::Print(osk::Object* message)
{
    s_PrintMetadata.Initialize();
    Debug::Log(message);
}

void DefineScriptBehaviourMembers(osk::ClassBuilder& builder, const CoreObjectClasses& classes)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* boolean = osk::ByVal(c.boolean);
    const osk::Type* string = osk::ByVal(c.string);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    const osk::Type* single = osk::ByVal(c.single);
    const osk::Type* object = osk::ByVal(c.object);
    osk::Class* enumeratorClass =
        osk::FindClass(osk::FindImage(osk::kCorlibImageName), "System.Collections", "IEnumerator");
    const osk::Type* enumerator = osk::ByVal(enumeratorClass != nullptr ? enumeratorClass : c.object);
    // The coroutine class is defined just before the object classes.
    const osk::Type* coroutine = osk::ByVal(Coroutine::GetClass());
    const osk::Type* behaviour = osk::ByVal(classes.scriptBehaviour);
    typedef ScriptBehaviour S;
    builder.Method(".ctor", &osk::InstanceInvoker<&S::Ctor>::Invoke, voidType, {})
        .Method("Invoke", &osk::InstanceInvoker<&S::Invoke>::Invoke, voidType,
                {{"methodName", string}, {"time", single}})
        .Method("InvokeRepeating", &osk::InstanceInvoker<&S::InvokeRepeating>::Invoke, voidType,
                {{"methodName", string}, {"time", single}, {"repeatRate", single}})
        .Method("CancelInvoke", &osk::InstanceInvoker<static_cast<void (*)(S*)>(&S::CancelInvoke)>::Invoke, voidType,
                {})
        .Method("CancelInvoke",
                &osk::InstanceInvoker<static_cast<void (*)(S*, osk::String*)>(&S::CancelInvoke)>::Invoke, voidType,
                {{"methodName", string}})
        .Method("IsInvoking", &osk::InstanceInvoker<static_cast<bool (*)(S*)>(&S::IsInvoking)>::Invoke, boolean, {})
        .Method("IsInvoking", &osk::InstanceInvoker<static_cast<bool (*)(S*, osk::String*)>(&S::IsInvoking)>::Invoke,
                boolean, {{"methodName", string}})
        .Method("StartCoroutine",
                &osk::InstanceInvoker<static_cast<osk::Object* (*)(S*, osk::String*)>(&S::StartCoroutine)>::Invoke,
                coroutine, {{"methodName", string}})
        .Method("StartCoroutine",
                &osk::InstanceInvoker<static_cast<osk::Object* (*)(S*, osk::String*, osk::Object*)>(
                    &S::StartCoroutine)>::Invoke,
                coroutine, {{"methodName", string}, {"value", object}})
        .Method("StartCoroutine",
                &osk::InstanceInvoker<static_cast<osk::Object* (*)(S*, osk::Object*)>(&S::StartCoroutine)>::Invoke,
                coroutine, {{"routine", enumerator}})
        .Method("StartCoroutine_Auto", &osk::InstanceInvoker<&S::StartCoroutine_Auto>::Invoke, coroutine,
                {{"routine", enumerator}})
        .Method("StopCoroutine",
                &osk::InstanceInvoker<static_cast<void (*)(S*, osk::Object*)>(&S::StopCoroutine)>::Invoke, voidType,
                {{"routine", enumerator}})
        .Method("StopCoroutine", &osk::InstanceInvoker<&S::StopCoroutineByCoroutine>::Invoke, voidType,
                {{"routine", coroutine}})
        .Method("StopCoroutine",
                &osk::InstanceInvoker<static_cast<void (*)(S*, osk::String*)>(&S::StopCoroutine)>::Invoke, voidType,
                {{"methodName", string}})
        .Method("StopAllCoroutines", &osk::InstanceInvoker<&S::StopAllCoroutines>::Invoke, voidType, {})
        .Method("get_useGUILayout", &osk::InstanceInvoker<&S::get_useGUILayout>::Invoke, boolean, {})
        .Method("set_useGUILayout", &osk::InstanceInvoker<&S::set_useGUILayout>::Invoke, voidType, {{"value", boolean}})
        .Method("GetScriptClassName", &osk::InstanceInvoker<&S::GetScriptClassName>::Invoke, string, {},
                osk::kMethodAttributePrivate)
        .Method("IsObjectScriptBehaviour", &osk::StaticInvoker<&S::IsObjectScriptBehaviour>::Invoke, boolean,
                {{"obj", osk::ByVal(classes.object)}}, kPrivateStatic)
        .Method("Print", &osk::StaticInvoker<&S::Print>::Invoke, voidType, {{"message", object}}, kPublicStatic)
        .Method("InvokeDelayed", &osk::StaticInvoker<&S::InvokeDelayed>::Invoke, voidType,
                {{"self", behaviour}, {"methodName", string}, {"time", single}, {"repeatRate", single}}, kPrivateStatic)
        .Method("CancelInvoke", &osk::StaticInvoker<&S::CancelInvoke_Extern>::Invoke, voidType,
                {{"self", behaviour}, {"methodName", string}}, kPrivateStatic)
        .Method("Internal_CancelInvokeAll", &osk::StaticInvoker<&S::Internal_CancelInvokeAll>::Invoke, voidType,
                {{"self", behaviour}}, kPrivateStatic)
        .Method("IsInvoking", &osk::StaticInvoker<&S::IsInvoking_Extern>::Invoke, boolean,
                {{"self", behaviour}, {"methodName", string}}, kPrivateStatic)
        .Method("Internal_IsInvokingAll", &osk::StaticInvoker<&S::Internal_IsInvokingAll>::Invoke, boolean,
                {{"self", behaviour}}, kPrivateStatic)
        .Method("StartCoroutineManaged", &osk::InstanceInvoker<&S::StartCoroutineManaged>::Invoke, coroutine,
                {{"methodName", string}, {"value", object}}, osk::kMethodAttributePrivate)
        .Method("StartCoroutineManaged2", &osk::InstanceInvoker<&S::StartCoroutineManaged2>::Invoke, coroutine,
                {{"enumerator", enumerator}}, osk::kMethodAttributePrivate)
        .Method("StopCoroutineFromEnumeratorManaged",
                &osk::InstanceInvoker<&S::StopCoroutineFromEnumeratorManaged>::Invoke, voidType,
                {{"routine", enumerator}}, osk::kMethodAttributePrivate)
        .Method("StopCoroutineManaged", &osk::InstanceInvoker<&S::StopCoroutineManaged>::Invoke, voidType,
                {{"routine", coroutine}}, osk::kMethodAttributePrivate);
}
} // namespace TevraEngine
