#pragma once
// Game.AnimationSpeed: sets the playing speed of one named state of the legacy animation on its
// game object when it starts.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct AnimationSpeed : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    static constexpr const char* kDefaultStateName = "Idle";

    osk::Ref<osk::String> stateName;
    float playSpeed;

    void Ctor();
    void Apply();

    // Engine messages.
    void Start();
};
} // namespace Game
