/*
 * Declares the enum to the script runtime under the physics module's image, listing the names that
 * scripts can use.
 */
#include "ScriptApi/PhysicsModule/QueryTriggerInteraction.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_ENUM(QueryTriggerInteraction, kPhysicsModuleImageName, "TevraEngine")
{
    OSK_ENUM_VALUE(UseGlobal);
    OSK_ENUM_VALUE(Ignore);
    OSK_ENUM_VALUE(Collide);
}
} // namespace TevraEngine
