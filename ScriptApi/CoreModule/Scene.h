#pragma once
// TevraEngine.SceneManagement.Scene: a value holding the handle the engine's scene manager gave a
// scene. Handles compare as integers; script code gives them no other meaning.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Scene
{
    OSK_STRUCT;
    int32_t m_Handle;

    // The scene's name; null when the engine has no scene with this handle.
    osk::String* get_name() const;
    // True only for a boxed scene with the same handle.
    bool Equals(osk::Object* other) const;
    int32_t GetHashCode() const;
    static osk::String* GetNameInternal(int32_t sceneHandle);
};
static_assert(sizeof(Scene) == 4, "a scene is its 32-bit handle");
} // namespace TevraEngine
