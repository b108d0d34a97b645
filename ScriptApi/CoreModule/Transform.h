#pragma once
// TevraEngine.Transform: the position, rotation and scale of a game object and its place in the
// hierarchy. Adds no field: the native transform is reached through the object's native pointer.
#include "ScriptApi/CoreModule/Component.h"

namespace TevraEngine
{
struct Transform : Component
{
    static osk::Class* GetClass();
};
OSK_SCRIPT_CLASS(Transform);
} // namespace TevraEngine
