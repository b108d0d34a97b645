/*
 * Carries the two modes of a scene load as plain integers and presents them to scripts as enums.
 * The accessors only copy values in and out, without a range check; the class definition at the
 * end attaches the enum classes to the fields, parameters and results.
 */
#include "ScriptApi/CoreModule/LoadSceneParameters.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
namespace
{
constexpr const char* kNamespace = "TevraEngine.SceneManagement";

osk::Class* LoadSceneModeClass()
{
    return osk::ClassOf<LoadSceneMode>();
}

osk::Class* LocalPhysicsModeClass()
{
    return osk::ClassOf<LocalPhysicsMode>();
}
} // namespace

osk::Class* GetLoadSceneModeClass()
{
    return LoadSceneModeClass();
}

osk::Class* GetLocalPhysicsModeClass()
{
    return LocalPhysicsModeClass();
}

// Only the load mode is given by the caller; the physics mode is set to 0 (None), so a script that
// wants local physics scenes has to set it afterwards.
void LoadSceneParameters::Ctor(int32_t loadSceneMode)
{
    m_LoadSceneMode = loadSceneMode;
    m_LocalPhysicsMode = 0;
}

int32_t LoadSceneParameters::get_loadSceneMode() const
{
    return m_LoadSceneMode;
}

void LoadSceneParameters::set_loadSceneMode(int32_t value)
{
    m_LoadSceneMode = value;
}

int32_t LoadSceneParameters::get_localPhysicsMode() const
{
    return m_LocalPhysicsMode;
}

void LoadSceneParameters::set_localPhysicsMode(int32_t value)
{
    m_LocalPhysicsMode = value;
}

// The C++ names of the load modes are prefixed; the script names are the plain ones.
OSK_DEFINE_ENUM(LoadSceneMode, kCoreModuleImageName, kNamespace)
{
    d.Value<kLoadSceneModeSingle>("Single");
    d.Value<kLoadSceneModeAdditive>("Additive");
}

OSK_DEFINE_ENUM(LocalPhysicsMode, kCoreModuleImageName, kNamespace)
{
    OSK_ENUM_VALUE(None);
    OSK_ENUM_VALUE(Physics2D);
    OSK_ENUM_VALUE(Physics3D);
}

OSK_DEFINE_CLASS(LoadSceneParameters, kCoreModuleImageName, kNamespace)
{
    d.Sealed();
    // The C++ member is an int32_t, so the enum class has to be named here for scripts to see
    // LoadSceneMode instead of a bare integer.
    OSK_FIELD(m_LoadSceneMode, osk::kPrivate, osk::TypeIs(LoadSceneModeClass));
    OSK_FIELD(m_LocalPhysicsMode, osk::kPrivate, osk::TypeIs(LocalPhysicsModeClass));
    OSK_METHOD_NAMED(".ctor", Ctor, osk::Param("mode", LoadSceneModeClass));
    OSK_METHOD(get_loadSceneMode, osk::TypeIs(LoadSceneModeClass));
    OSK_METHOD(set_loadSceneMode, osk::Param("value", LoadSceneModeClass));
    OSK_METHOD(get_localPhysicsMode, osk::TypeIs(LocalPhysicsModeClass));
    OSK_METHOD(set_localPhysicsMode, osk::Param("value", LocalPhysicsModeClass));
}
} // namespace TevraEngine
