#pragma once
// TevraEngine.CameraRaycastHelper: the two ray tests of a camera that the mouse-event dispatch
// makes, against the 3D and the 2D physics worlds. Each answers the game object hit, or null;
// the engine casts with the camera's own masks (the mask given is not used).
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Ray.h"

namespace TevraEngine
{
struct CameraRaycastHelper : osk::Object
{
    OSK_CLASS(osk::Object);

    static GameObject* RaycastTry(Camera* camera, Ray ray, float distance, int32_t layerMask);
    static GameObject* RaycastTry2D(Camera* camera, Ray ray, float distance, int32_t layerMask);
};
} // namespace TevraEngine
