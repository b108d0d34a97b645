/*
 * Puts the script-facing behaviour calls in front of the engine's internal calls. A public form
 * runs its argument tests, if it has some, then hands over to a bare extern, which resolves its
 * binding and passes the arguments on; a few public forms resolve the binding themselves. The
 * start forms and the two stop forms that take an object share the tests at the top. Pending calls
 * and running coroutines are not recorded here. The class table at the end supplies the script
 * names and parameter types that the C++ signatures leave out.
 */
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Coroutine.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace TevraEngine
{
namespace
{
// The metadata texts of the argument tests.
constexpr const char* kRepeatRateMessage = "Invoke repeat rate has to be larger than 0.00001F";
constexpr const char* kMethodNameMessage = "methodName is null or empty";
constexpr const char* kRoutineMessage = "routine is null";
constexpr const char* kNotABehaviourMessage =
    "Coroutines can only be stopped on a ScriptBehaviour. Use ScriptBehaviour.StartCoroutine and "
    "ScriptBehaviour.StopCoroutine";

// The function pointer type has to agree with the signature text by hand, as the compiler cannot
// compare them. This text lists the behaviour as its first parameter, so pointer and text both
// have four parameters.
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
// Here the text leaves out the receiver: it lists a string and an object, while the pointer takes
// the behaviour before them. The other coroutine bindings and the layout switch follow the same
// pattern.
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
// The count has to match the rows of kPrintUsages, one at present.
MethodMetadata s_PrintMetadata(kPrintUsages, 1);

// The null test comes first so that length is not read through a null pointer.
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

// An empty name raises the same null-reference exception as a null one, with the same message, so
// script code cannot tell the two apart.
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

// The class constructor check on Object comes before the base constructor, so that Object's static
// set-up is dealt with before any instance code of the base runs.
void ScriptBehaviour::Ctor(ScriptBehaviour* self)
{
    RunClassConstructorCheck(Object::GetClass());
    Behaviour::Ctor(self);
}

// A repeat rate of 0 asks for a single call, so one extern serves both this form and
// InvokeRepeating.
void ScriptBehaviour::Invoke(ScriptBehaviour* self, osk::String* methodName, float time)
{
    InvokeDelayed(self, methodName, time, 0.0f);
}

// The limit itself is refused: 0.00001 and -1 raise, while 0.5 and 0 go on. The test precedes the
// extern, so a refused call schedules nothing. The delay in time is passed on untested.
void ScriptBehaviour::InvokeRepeating(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate)
{
    // Written as the refusing test so that NaN passes, as 0 does (a single call).
    if (repeatRate <= 1e-5f && repeatRate != 0.0f)
        RaiseTevraException(kRepeatRateMessage);
    InvokeDelayed(self, methodName, time, repeatRate);
}

// Cancelling everything has its own engine call; it is not the named form with a null name.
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

// The missing argument becomes null, and the form with a value makes the tests, so they run once.
osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::String* methodName)
{
    return StartCoroutine(self, methodName, nullptr);
}

// The name is tested before the receiver. With an empty name on an object that is no scripted
// behaviour, the caller therefore gets the name's exception.
osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::String* methodName, osk::Object* value)
{
    CheckMethodName(methodName);
    CheckIsScriptBehaviour(self);
    return StartCoroutineManaged(self, methodName, value);
}

// C++ picks between this form and the one by name from the static type of the argument. A string
// held in an osk::Object pointer lands here and is treated as an enumerator.
osk::Object* ScriptBehaviour::StartCoroutine(ScriptBehaviour* self, osk::Object* routine)
{
    CheckRoutine(routine);
    CheckIsScriptBehaviour(self);
    return StartCoroutineManaged2(self, routine);
}

// Adds no tests of its own; those of the enumerator form apply, in the same order.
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

// Enumerators and coroutine objects are both plain osk::Object pointers in C++, so an overload of
// StopCoroutine would have the same signature as the enumerator form. Hence the separate C++ name,
// which the class table maps back to StopCoroutine.
void ScriptBehaviour::StopCoroutineByCoroutine(ScriptBehaviour* self, osk::Object* routine)
{
    CheckRoutine(routine);
    CheckIsScriptBehaviour(self);
    StopCoroutineManaged(self, routine);
}

// Unlike the forms that take an object, this one hands its arguments straight to the engine, so a
// null or empty name arrives there unchanged.
void ScriptBehaviour::StopCoroutine(ScriptBehaviour* self, osk::String* methodName)
{
    s_StopCoroutine.Resolve()(self, methodName);
}

void ScriptBehaviour::StopAllCoroutines(ScriptBehaviour* self)
{
    s_StopAllCoroutines.Resolve()(self);
}

// The engine answers with an InternalBool. Comparing it with 0 turns any nonzero value into true,
// and the other queries here do the same.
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

// Takes the general Object type, so it can be asked about objects that are not behaviours;
// CheckIsScriptBehaviour depends on its answer.
bool ScriptBehaviour::IsObjectScriptBehaviour(Object* object)
{
    return s_IsObjectScriptBehaviour.Resolve()(object) != 0;
}

void ScriptBehaviour::InvokeDelayed(ScriptBehaviour* self, osk::String* methodName, float time, float repeatRate)
{
    s_InvokeDelayed.Resolve()(self, methodName, time, repeatRate);
}

// The parameter list equals that of the public CancelInvoke with a name, so C++ needs a different
// function name. IsInvoking_Extern has its suffix for the same reason.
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

// Takes no receiver. The metadata is initialized before the Debug class is used, so the two lines
// must keep this order.
void ScriptBehaviour::Print(osk::Object* message)
{
    s_PrintMetadata.Initialize();
    Debug::Log(message);
}

// Binds the script names to the C++ functions. OSK_OVERLOAD states the full pointer type because
// the bare name of an overloaded function does not say which one is meant. A changed signature has
// to be changed here as well.
OSK_DEFINE_CLASS(ScriptBehaviour, kCoreModuleImageName, "TevraEngine")
{
    typedef ScriptBehaviour S;
    // The start functions return a plain osk::Object pointer in C++; this option declares the
    // result as a Coroutine to script code.
    const osk::MemberOption coroutine = osk::TypeIs(&Coroutine::GetClass);
    // Does the same for parameters: it names one and declares its type as IEnumerator instead of
    // the general object type.
    auto enumerator = [](const char* name) { return osk::Param(name, &osk::IEnumerator::GetClass); };
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst);
    OSK_METHOD(Invoke, "methodName", "time", osk::kReceiverFirst);
    OSK_METHOD(InvokeRepeating, "methodName", "time", "repeatRate", osk::kReceiverFirst);
    OSK_OVERLOAD(CancelInvoke, void (*)(S*), osk::kReceiverFirst);
    OSK_OVERLOAD(CancelInvoke, void (*)(S*, osk::String*), "methodName", osk::kReceiverFirst);
    OSK_OVERLOAD(IsInvoking, bool (*)(S*), osk::kReceiverFirst);
    OSK_OVERLOAD(IsInvoking, bool (*)(S*, osk::String*), "methodName", osk::kReceiverFirst);
    OSK_OVERLOAD(StartCoroutine, osk::Object* (*)(S*, osk::String*), "methodName", osk::kReceiverFirst, coroutine);
    OSK_OVERLOAD(StartCoroutine, osk::Object* (*)(S*, osk::String*, osk::Object*), "methodName", "value",
                 osk::kReceiverFirst, coroutine);
    OSK_OVERLOAD(StartCoroutine, osk::Object* (*)(S*, osk::Object*), enumerator("routine"), osk::kReceiverFirst,
                 coroutine);
    OSK_METHOD(StartCoroutine_Auto, enumerator("routine"), osk::kReceiverFirst, coroutine);
    OSK_OVERLOAD(StopCoroutine, void (*)(S*, osk::Object*), enumerator("routine"), osk::kReceiverFirst);
    // Together with the enumerator entry above, this gives script code two StopCoroutine methods
    // that differ in their declared parameter type. Without the explicit Coroutine type here they
    // could not be told apart.
    OSK_METHOD_NAMED("StopCoroutine", StopCoroutineByCoroutine, osk::Param("routine", &Coroutine::GetClass),
                     osk::kReceiverFirst);
    OSK_OVERLOAD(StopCoroutine, void (*)(S*, osk::String*), "methodName", osk::kReceiverFirst);
    OSK_METHOD(StopAllCoroutines, osk::kReceiverFirst);
    OSK_METHOD(get_useGUILayout, osk::kReceiverFirst);
    OSK_METHOD(set_useGUILayout, "value", osk::kReceiverFirst);
    OSK_METHOD(GetScriptClassName, osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(IsObjectScriptBehaviour, "obj", osk::kPrivate);
    OSK_METHOD(Print, "message");
    // From here on the externs with a "self" entry lack kReceiverFirst: the behaviour is an
    // ordinary first parameter of theirs, as in the signature texts of their bindings. The
    // coroutine externs below keep the receiver form.
    OSK_METHOD(InvokeDelayed, "self", "methodName", "time", "repeatRate", osk::kPrivate);
    // Shares its script name with the public CancelInvoke forms but takes the behaviour as a
    // declared parameter, which keeps the entries distinct.
    OSK_METHOD_NAMED("CancelInvoke", CancelInvoke_Extern, "self", "methodName", osk::kPrivate);
    OSK_METHOD(Internal_CancelInvokeAll, "self", osk::kPrivate);
    OSK_METHOD_NAMED("IsInvoking", IsInvoking_Extern, "self", "methodName", osk::kPrivate);
    OSK_METHOD(Internal_IsInvokingAll, "self", osk::kPrivate);
    OSK_METHOD(StartCoroutineManaged, "methodName", "value", osk::kReceiverFirst, osk::kPrivate, coroutine);
    OSK_METHOD(StartCoroutineManaged2, enumerator("enumerator"), osk::kReceiverFirst, osk::kPrivate, coroutine);
    OSK_METHOD(StopCoroutineFromEnumeratorManaged, enumerator("routine"), osk::kReceiverFirst, osk::kPrivate);
    OSK_METHOD(StopCoroutineManaged, osk::Param("routine", &Coroutine::GetClass), osk::kReceiverFirst, osk::kPrivate);
}
} // namespace TevraEngine
