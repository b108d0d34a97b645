#pragma once
// Game.TouchSlot: what the world touch area remembers of one finger index. The object a touch
// landed on and its tap count outlive the touch, so a quick second touch on it is a repeat.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct TouchSlot : osk::Object
{
    OSK_CLASS(osk::Object);

    // Screen pixels where the finger went down; (0,0) while the slot is idle.
    TevraEngine::Vector2 startPosition;
    osk::Ref<TevraEngine::GameObject> tracked;
    int32_t tapCount;
    float tapTimer;
};
} // namespace Game
