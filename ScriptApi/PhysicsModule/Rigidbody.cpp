/*
 * Declares the sealed script class to the runtime, with no fields or methods.
 */
#include "ScriptApi/PhysicsModule/Rigidbody.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/PhysicsModule/PhysicsModuleImage.h"

namespace TevraEngine
{
OSK_DEFINE_CLASS(Rigidbody, kPhysicsModuleImageName, "TevraEngine")
{
    d.Sealed();
}
} // namespace TevraEngine
