/*
 * Sends a camera's ray tests against the 3D and the 2D physics worlds to the engine and makes both
 * callable from scripts. Each method resolves its internal call, hands over the ray by address and
 * casts the untyped object that comes back.
 */
#include "ScriptApi/InputLegacyModule/CameraRaycastHelper.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/InputLegacyModule/InputLegacyModuleImage.h"

namespace TevraEngine
{
namespace
{
// The string is what the call is looked up by, and the pointer type has to agree with it:
// TevraEngine.Ray& there is const void* here.
InternalCall<osk::Object* (*)(osk::Object*, const void*, float, int32_t)> s_RaycastTry(
    "TevraEngine.CameraRaycastHelper::RaycastTry_Injected(TevraEngine.Camera,TevraEngine.Ray&,System.Single,"
    "System.Int32)");
InternalCall<osk::Object* (*)(osk::Object*, const void*, float, int32_t)> s_RaycastTry2D(
    "TevraEngine.CameraRaycastHelper::RaycastTry2D_Injected(TevraEngine.Camera,TevraEngine.Ray&,System.Single,"
    "System.Int32)");
} // namespace

GameObject* CameraRaycastHelper::RaycastTry(Camera* camera, Ray ray, float distance, int32_t layerMask)
{
    // ray is a by-value parameter, so this address holds only until the call returns.
    return static_cast<GameObject*>(s_RaycastTry.Resolve()(camera, &ray, distance, layerMask));
}

GameObject* CameraRaycastHelper::RaycastTry2D(Camera* camera, Ray ray, float distance, int32_t layerMask)
{
    return static_cast<GameObject*>(s_RaycastTry2D.Resolve()(camera, &ray, distance, layerMask));
}

OSK_DEFINE_CLASS(CameraRaycastHelper, kInputLegacyModuleImageName, "TevraEngine")
{
    d.StaticClass();
    OSK_METHOD(RaycastTry, "cam", "ray", "distance", "layerMask");
    OSK_METHOD(RaycastTry2D, "cam", "ray", "distance", "layerMask");
}
} // namespace TevraEngine
