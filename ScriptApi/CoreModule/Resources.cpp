/*
 * Loads assets by path through a single engine call; the overload without a type supplies one and
 * forwards to the overload with a type.
 */
#include "ScriptApi/CoreModule/Resources.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace
{
InternalCall<osk::Object* (*)(osk::String*, osk::Object*)>
    s_Load("TevraEngine.Resources::Load(System.String,System.Type)");
} // namespace

Object* Resources::Load(osk::String* path, osk::Object* systemTypeInstance)
{
    return static_cast<TevraEngine::Object*>(s_Load.Resolve()(path, systemTypeInstance));
}

Object* Resources::Load(osk::String* path)
{
    // TevraEngine::Object is the base type asked for, so the class filter lets any engine object
    // through.
    return Load(path, TypeObjectFromHandle(TevraEngine::Object::GetClass()));
}

OSK_DEFINE_CLASS(Resources, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_OVERLOAD(Load, TevraEngine::Object* (*)(osk::String*), "path");
    // In C++ the type argument is a plain osk::Object*, so its script type is named here
    // explicitly.
    OSK_OVERLOAD(Load, TevraEngine::Object* (*)(osk::String*, osk::Object*), "path",
                 osk::Param("systemTypeInstance", [] { return osk::Corlib().type; }));
}
} // namespace TevraEngine
