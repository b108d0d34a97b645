#pragma once
// Game.VisibleSpinner: spins a set of transforms, each at its own rate of game time, only while a
// given renderer is visible to some camera; off screen the parts keep their pose.
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct VisibleSpinner : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> spinParts;  // Transform[]
    osk::Ref<osk::Array> spinSpeeds; // Vector3[], Euler degrees per second, one per part
    osk::Ref<TevraEngine::Renderer> visibilityRenderer;

    void Ctor();
    void Tick();

    // Engine messages.
    void Update();
};
} // namespace Game
