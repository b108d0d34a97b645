/*
 * Declares the path status enum and its three value names to the script runtime, under the
 * navigation module.
 */
#include "ScriptApi/AIModule/NavMeshPathStatus.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/AIModule/AIModuleImage.h"

namespace TevraEngine::AI
{
OSK_DEFINE_ENUM(NavMeshPathStatus, kAIModuleImageName, kAINamespace)
{
    OSK_ENUM_VALUE(PathComplete);
    OSK_ENUM_VALUE(PathPartial);
    OSK_ENUM_VALUE(PathInvalid);
}
} // namespace TevraEngine::AI
