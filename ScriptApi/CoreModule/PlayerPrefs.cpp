#include "ScriptApi/CoreModule/PlayerPrefs.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/MathConstants.h"
#include "ScriptApi/CoreModule/StaticClass.h"

namespace TevraEngine
{
namespace
{
osk::Class* s_PreferencesExceptionClass = nullptr;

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

osk::Class* s_SetterExceptionClass = nullptr;
const ClassUsage kSetterUsages[] = {
    {kCoreModuleImageName, "TevraEngine", "PreferencesException", &s_SetterExceptionClass}};
MethodMetadata s_SetterMetadata(kSetterUsages, 1);

[[noreturn]] void RaiseWriteFailed()
{
    PreferencesException* exception = static_cast<PreferencesException*>(osk::AllocateObject(s_SetterExceptionClass));
    PreferencesException::Ctor(exception, osk::NewString(kPreferencesWriteFailedMessage));
    osk::Raise(exception);
}

void DefinePreferences(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_PreferencesExceptionClass =
        osk::ClassBuilder(image, "TevraEngine", "PreferencesException", sizeof(PreferencesException))
            .Parent(c.exception)
            .Method(".ctor", &osk::InstanceInvoker<&PreferencesException::Ctor>::Invoke, osk::ByVal(c.voidClass),
                    {{"message", osk::ByVal(c.string)}})
            .Done();
    PlayerPrefs::Define(image);
}
osk::ImageRegistration s_PreferencesPart(kCoreModuleImageName, &DefinePreferences, kCoreModuleServicesPart);
} // namespace

osk::Class* PreferencesException::GetClass()
{
    return s_PreferencesExceptionClass;
}

void PreferencesException::Ctor(PreferencesException* self, osk::String* message)
{
    // The base exception constructor with the message.
    osk::StoreReference(&self->message, message);
}

void PlayerPrefs::SetInt(osk::String* key, int32_t value)
{
    s_SetterMetadata.Initialize();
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

void PlayerPrefs::Define(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const osk::Type* s = osk::ByVal(c.string);
    const osk::Type* i = osk::ByVal(c.int32);
    const osk::Type* f = osk::ByVal(c.single);
    const osk::Type* v = osk::ByVal(c.voidClass);
    typedef int32_t (*GetIntLong)(osk::String*, int32_t);
    typedef int32_t (*GetIntShort)(osk::String*);
    typedef float (*GetFloatLong)(osk::String*, float);
    typedef float (*GetFloatShort)(osk::String*);
    typedef osk::String* (*GetStringLong)(osk::String*, osk::String*);
    typedef osk::String* (*GetStringShort)(osk::String*);
    StaticClassBuilder(image, "PlayerPrefs")
        .Method("SetInt", &osk::StaticInvoker<&SetInt>::Invoke, v, {{"key", s}, {"value", i}}, kPublicStatic)
        .Method("SetFloat", &osk::StaticInvoker<&SetFloat>::Invoke, v, {{"key", s}, {"value", f}}, kPublicStatic)
        .Method("SetString", &osk::StaticInvoker<&SetString>::Invoke, v, {{"key", s}, {"value", s}}, kPublicStatic)
        .Method("GetInt", &osk::StaticInvoker<static_cast<GetIntLong>(&GetInt)>::Invoke, i,
                {{"key", s}, {"defaultValue", i}}, kPublicStatic)
        .Method("GetInt", &osk::StaticInvoker<static_cast<GetIntShort>(&GetInt)>::Invoke, i, {{"key", s}},
                kPublicStatic)
        .Method("GetFloat", &osk::StaticInvoker<static_cast<GetFloatLong>(&GetFloat)>::Invoke, f,
                {{"key", s}, {"defaultValue", f}}, kPublicStatic)
        .Method("GetFloat", &osk::StaticInvoker<static_cast<GetFloatShort>(&GetFloat)>::Invoke, f, {{"key", s}},
                kPublicStatic)
        .Method("GetString", &osk::StaticInvoker<static_cast<GetStringLong>(&GetString)>::Invoke, s,
                {{"key", s}, {"defaultValue", s}}, kPublicStatic)
        .Method("GetString", &osk::StaticInvoker<static_cast<GetStringShort>(&GetString)>::Invoke, s, {{"key", s}},
                kPublicStatic)
        .Method("HasKey", &osk::StaticInvoker<&HasKey>::Invoke, osk::ByVal(c.boolean), {{"key", s}}, kPublicStatic)
        .Method("DeleteKey", &osk::StaticInvoker<&DeleteKey>::Invoke, v, {{"key", s}}, kPublicStatic)
        .Done();
}
} // namespace TevraEngine
