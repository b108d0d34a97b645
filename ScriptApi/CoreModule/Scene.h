#pragma once
// TevraEngine.SceneManagement.Scene: a value holding the handle the engine's scene manager gave a
// scene. Handles compare as integers; script code gives them no other meaning.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace osk
{
struct Class;
}

namespace TevraEngine
{
struct Scene
{
    int32_t m_Handle;

    static osk::Class* GetClass();
    // The scene's name; null when the engine has no scene with this handle.
    static osk::String* get_name(const Scene* self);
    // True only for a boxed scene with the same handle.
    static bool Equals(const Scene* self, osk::Object* other);
    static int32_t GetHashCode(const Scene* self);
    static osk::String* GetNameInternal(int32_t sceneHandle);
};
static_assert(sizeof(Scene) == 4, "a scene is its 32-bit handle");
} // namespace TevraEngine
