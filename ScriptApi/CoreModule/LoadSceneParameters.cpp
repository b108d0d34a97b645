#include "ScriptApi/CoreModule/LoadSceneParameters.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/EnumUtilities.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kNamespace = "TevraEngine.SceneManagement";

osk::Class* s_LoadSceneModeClass = nullptr;
osk::Class* s_LocalPhysicsModeClass = nullptr;
osk::Class* s_ParametersClass = nullptr;

const int32_t kLoadSceneModeValues[] = {0, 1};
const char* const kLoadSceneModeNames[] = {"Single", "Additive"};
const int32_t kLocalPhysicsModeValues[] = {0, 1, 2};
const char* const kLocalPhysicsModeNames[] = {"None", "Physics2D", "Physics3D"};

template <size_t N>
osk::Class* DefineEnum(osk::Image& image, const char* name, const int32_t (&values)[N], const char* const (&names)[N])
{
    osk::ClassBuilder builder(image, kNamespace, name, sizeof(osk::Object) + 4);
    builder.Enum(osk::Corlib().int32).Sealed();
    const osk::Type* type = osk::ByVal(builder.GetClass());
    for (size_t i = 0; i < N; ++i)
        builder.StaticField(names[i], type, const_cast<int32_t*>(&values[i]), osk::kEnumValueAttributes);
    return builder.Done();
}

void DefineLoadSceneParameters(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    s_LoadSceneModeClass = DefineEnum(image, "LoadSceneMode", kLoadSceneModeValues, kLoadSceneModeNames);
    s_LocalPhysicsModeClass = DefineEnum(image, "LocalPhysicsMode", kLocalPhysicsModeValues, kLocalPhysicsModeNames);
    const osk::Type* mode = osk::ByVal(s_LoadSceneModeClass);
    const osk::Type* physics = osk::ByVal(s_LocalPhysicsModeClass);
    const osk::Type* voidType = osk::ByVal(c.voidClass);
    typedef LoadSceneParameters P;
    constexpr int32_t kFirstField = static_cast<int32_t>(osk::kObjectHeaderSize);
    s_ParametersClass =
        osk::ClassBuilder(image, kNamespace, "LoadSceneParameters", sizeof(osk::Object) + sizeof(P))
            .ValueType(sizeof(P))
            .PointerFree()
            .Sealed()
            .Field("m_LoadSceneMode", mode, kFirstField, osk::kFieldAttributePrivate)
            .Field("m_LocalPhysicsMode", physics, kFirstField + 4, osk::kFieldAttributePrivate)
            .Method(".ctor", &osk::InstanceInvoker<&P::Ctor>::Invoke, voidType, {{"mode", mode}})
            .Method("get_loadSceneMode", &osk::InstanceInvoker<&P::get_loadSceneMode>::Invoke, mode, {})
            .Method("set_loadSceneMode", &osk::InstanceInvoker<&P::set_loadSceneMode>::Invoke, voidType,
                    {{"value", mode}})
            .Method("get_localPhysicsMode", &osk::InstanceInvoker<&P::get_localPhysicsMode>::Invoke, physics, {})
            .Method("set_localPhysicsMode", &osk::InstanceInvoker<&P::set_localPhysicsMode>::Invoke, voidType,
                    {{"value", physics}})
            .Done();
}
osk::ImageRegistration s_LoadSceneParametersPart(kCoreModuleImageName, &DefineLoadSceneParameters,
                                                 kCoreModuleValueTypesPart);
} // namespace

osk::Class* LoadSceneParameters::GetClass()
{
    return s_ParametersClass;
}

osk::Class* GetLoadSceneModeClass()
{
    return s_LoadSceneModeClass;
}

osk::Class* GetLocalPhysicsModeClass()
{
    return s_LocalPhysicsModeClass;
}

void LoadSceneParameters::Ctor(LoadSceneParameters* self, int32_t loadSceneMode)
{
    self->m_LoadSceneMode = loadSceneMode;
    self->m_LocalPhysicsMode = 0;
}

int32_t LoadSceneParameters::get_loadSceneMode(const LoadSceneParameters* self)
{
    return self->m_LoadSceneMode;
}

void LoadSceneParameters::set_loadSceneMode(LoadSceneParameters* self, int32_t value)
{
    self->m_LoadSceneMode = value;
}

int32_t LoadSceneParameters::get_localPhysicsMode(const LoadSceneParameters* self)
{
    return self->m_LocalPhysicsMode;
}

void LoadSceneParameters::set_localPhysicsMode(LoadSceneParameters* self, int32_t value)
{
    self->m_LocalPhysicsMode = value;
}
} // namespace TevraEngine
