#pragma once
// Game.IntSetting: a leaderboard value stored under its key, which is also the leaderboard's
// identifier at the reporting service. Setting it through Set raises Changed.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct IntSetting : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Event<IntSetting*> Changed;
    osk::Ref<osk::String> key;

    void Ctor();
    // The stored value; 0 when the key has never been written (the key is not created).
    int32_t Get();
    void SetRaw(int32_t value);
    // Stores the value unclamped, then raises Changed.
    void Set(int32_t value);
    void Clear();
};
} // namespace Game
