/*
 * Passes script reads and writes of preferences to native functions, named by the signature text
 * in their InternalCall slots, and keeps no copy of a value on this side. The setters do more than
 * forward: they first prepare the metadata that holds the exception class, then turn a zero result
 * from the native call into a raised PreferencesException. The getters, the key test and the
 * deletion go straight through and raise nothing themselves. The class definitions at the end
 * publish both types to the script runtime by name.
 */
#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"

namespace TevraEngine
{
namespace
{
// The long and short forms of a getter share its slot.
InternalCall<InternalBool (*)(osk::String*, int32_t)>
    s_TrySetInt("TevraEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)");
InternalCall<InternalBool (*)(osk::String*, float)>
    s_TrySetFloat("TevraEngine.PlayerPrefs::TrySetFloat(System.String,System.Single)");
InternalCall<InternalBool (*)(osk::String*, osk::String*)>
    s_TrySetString("TevraEngine.PlayerPrefs::TrySetSetString(System.String,System.String)");
InternalCall<int32_t (*)(osk::String*, int32_t)>
    s_GetInt("TevraEngine.PlayerPrefs::GetInt(System.String,System.Int32)");
InternalCall<float (*)(osk::String*, float)>
    s_GetFloat("TevraEngine.PlayerPrefs::GetFloat(System.String,System.Single)");
InternalCall<osk::String* (*)(osk::String*, osk::String*)>
    s_GetString("TevraEngine.PlayerPrefs::GetString(System.String,System.String)");
InternalCall<InternalBool (*)(osk::String*)> s_HasKey("TevraEngine.PlayerPrefs::HasKey(System.String)");
InternalCall<void (*)(osk::String*)> s_DeleteKey("TevraEngine.PlayerPrefs::DeleteKey(System.String)");

// Null until s_SetterMetadata.Initialize() has run; kSetterUsages hands the runtime this
// variable's address so that it can be filled in.
osk::Class* s_SetterExceptionClass = nullptr;
const ClassUsage kSetterUsages[] = {
    {kCoreModuleImageName, "TevraEngine", "PreferencesException", &s_SetterExceptionClass}};
// The 1 is the number of entries in kSetterUsages and has to change with the array.
MethodMetadata s_SetterMetadata(kSetterUsages, 1);

// Relies on the calling setter having initialized s_SetterMetadata, since the allocation reads
// s_SetterExceptionClass. It never returns, so a setter needs no code after it.
[[noreturn]] void RaiseWriteFailed()
{
    PreferencesException* exception = static_cast<PreferencesException*>(osk::AllocateObject(s_SetterExceptionClass));
    PreferencesException::Ctor(exception, osk::NewString(kPreferencesWriteFailedMessage));
    osk::Raise(exception);
}
} // namespace

void PreferencesException::Ctor(PreferencesException* self, osk::String* message)
{
    // The base exception constructor with the message.
    osk::StoreReference(&self->message, message);
}

void PlayerPrefs::SetInt(osk::String* key, int32_t value)
{
    // Has to come before a possible RaiseWriteFailed, which would otherwise allocate from a null
    // class. SetFloat and SetString keep the same order.
    s_SetterMetadata.Initialize();
    // Zero means the value was not stored. The script sees that as an exception, because SetInt
    // itself returns nothing.
    if (s_TrySetInt.Resolve()(key, value) == 0)
        RaiseWriteFailed();
}

void PlayerPrefs::SetFloat(osk::String* key, float value)
{
    s_SetterMetadata.Initialize();
    if (s_TrySetFloat.Resolve()(key, value) == 0)
        RaiseWriteFailed();
}

void PlayerPrefs::SetString(osk::String* key, osk::String* value)
{
    s_SetterMetadata.Initialize();
    if (s_TrySetString.Resolve()(key, value) == 0)
        RaiseWriteFailed();
}

int32_t PlayerPrefs::GetInt(osk::String* key, int32_t defaultValue)
{
    return s_GetInt.Resolve()(key, defaultValue);
}

// Uses the two-argument slot with 0 as the default, so a stored 0 and a missing key give the same
// answer. HasKey tells them apart.
int32_t PlayerPrefs::GetInt(osk::String* key)
{
    return s_GetInt.Resolve()(key, 0);
}

float PlayerPrefs::GetFloat(osk::String* key, float defaultValue)
{
    return s_GetFloat.Resolve()(key, defaultValue);
}

float PlayerPrefs::GetFloat(osk::String* key)
{
    return s_GetFloat.Resolve()(key, 0.0f);
}

osk::String* PlayerPrefs::GetString(osk::String* key, osk::String* defaultValue)
{
    return s_GetString.Resolve()(key, defaultValue);
}

osk::String* PlayerPrefs::GetString(osk::String* key)
{
    // The slot takes a script string, so the default is built as one on each call and not passed
    // as a C literal.
    return s_GetString.Resolve()(key, osk::NewString(""));
}

bool PlayerPrefs::HasKey(osk::String* key)
{
    return s_HasKey.Resolve()(key) != 0;
}

void PlayerPrefs::DeleteKey(osk::String* key)
{
    s_DeleteKey.Resolve()(key);
}

OSK_DEFINE_CLASS(PreferencesException, kCoreModuleImageName, "TevraEngine")
{
    OSK_METHOD_NAMED(".ctor", Ctor, "message", osk::kReceiverFirst);
}

OSK_DEFINE_CLASS(PlayerPrefs, kCoreModuleImageName, "TevraEngine")
{
    // Each getter name has two C++ overloads, and a bare name does not say whose address is meant.
    // These pointer types pick one: GetIntLong selects the form with a default, GetIntShort the
    // form with the key alone.
    typedef int32_t (*GetIntLong)(osk::String*, int32_t);
    typedef int32_t (*GetIntShort)(osk::String*);
    typedef float (*GetFloatLong)(osk::String*, float);
    typedef float (*GetFloatShort)(osk::String*);
    typedef osk::String* (*GetStringLong)(osk::String*, osk::String*);
    typedef osk::String* (*GetStringShort)(osk::String*);
    d.StaticClass();
    OSK_METHOD(SetInt, "key", "value");
    OSK_METHOD(SetFloat, "key", "value");
    OSK_METHOD(SetString, "key", "value");
    OSK_OVERLOAD(GetInt, GetIntLong, "key", "defaultValue");
    OSK_OVERLOAD(GetInt, GetIntShort, "key");
    OSK_OVERLOAD(GetFloat, GetFloatLong, "key", "defaultValue");
    OSK_OVERLOAD(GetFloat, GetFloatShort, "key");
    OSK_OVERLOAD(GetString, GetStringLong, "key", "defaultValue");
    OSK_OVERLOAD(GetString, GetStringShort, "key");
    OSK_METHOD(HasKey, "key");
    OSK_METHOD(DeleteKey, "key");
}
} // namespace TevraEngine
