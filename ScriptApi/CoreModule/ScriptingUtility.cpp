/*
 * Answers the engine's probe with a constant: reaching the method is the proof, so it depends on
 * no other state.
 */
#include "ScriptApi/CoreModule/ScriptingUtility.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

namespace TevraEngine
{
bool ScriptingUtility::IsManagedCodeWorking()
{
    return true;
}

OSK_DEFINE_CLASS(ScriptingUtility, kCoreModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(IsManagedCodeWorking, osk::kPrivate);
}
} // namespace TevraEngine
