#pragma once
// Game.PickSlot: what the world picker remembers of one finger index. Resetting it ends the
// touch (start and last positions back to (0,0), no pinch) but keeps the pick and its tap count,
// so a quick second touch on the same object is a repeat.
#include <cstdint>
#include "Game/Interface/Touch/IPickable.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct PickSlot : osk::Object
{
    OSK_CLASS(osk::Object);

    // 1 on every active slot once a further finger has gone down.
    int32_t pinching;
    TevraEngine::Vector2 startPosition;
    TevraEngine::Vector2 lastPosition;
    osk::Ref<IPickable> tracked;
    // 1 after a fresh pick, 2 after a repeat (never more).
    int32_t tapCount;
    float tapTimer;

    void Reset();
};
} // namespace Game
