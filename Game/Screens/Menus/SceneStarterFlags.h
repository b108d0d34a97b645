#pragma once
// Game.SceneStarterFlags: the two stored flags (0 or 1) that the scene starter writes before it
// loads the next scene, for that scene to read.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct SceneStarterFlags : osk::Object
{
    OSK_CLASS(osk::Object);

    static constexpr const char* kFirstKey = "SceneStarterFirst";
    static constexpr const char* kSecondKey = "SceneStarterSecond";

    static void Store(bool first, bool second);
    // 0 when never stored.
    static int32_t GetFirst();
    static int32_t GetSecond();
};
} // namespace Game
