/*
 * Describes the loop node struct to the script runtime field by field; the object references and
 * the native addresses get explicit script types, because their C++ types alone do not tell which
 * they are.
 */
#include "ScriptApi/CoreModule/PlayerLoopSystemInternal.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_CLASS(PlayerLoopSystemInternal, kCoreModuleImageName, "TevraEngine.Experimental.LowLevel")
{
    d.Sealed();
    OSK_FIELD(type, osk::TypeIs([] { return osk::Corlib().type; }));
    OSK_FIELD(updateDelegate, osk::TypeIs([] { return osk::Corlib().multicastDelegate; }));
    OSK_FIELD(updateFunction, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(loopConditionFunction, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(numSubSystems);
}
} // namespace TevraEngine
