#pragma once
// TevraEngine.Resources: loading an asset of the build's resources by its path.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Object;

struct Resources : osk::Object
{
    OSK_CLASS(osk::Object);
    // The first object at the path whose class is the type's or derives from it (a component of
    // that class on a game object at the path counts), or null. The path is matched without
    // regard to ASCII case, with backslashes read as slashes. A null type raises
    // ArgumentNullException for "systemTypeInstance".
    static TevraEngine::Object* Load(osk::String* path, osk::Object* systemTypeInstance);
    // Any engine object at the path, or null.
    static TevraEngine::Object* Load(osk::String* path);
};
} // namespace TevraEngine
