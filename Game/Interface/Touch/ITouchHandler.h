#pragma once
// Game.ITouchHandler: an interface element that takes touch records. Containers ask handlers in
// ascending touch depth; a handler whose HitTest passes gets the record, and taking it (true)
// captures the finger for that handler until the finger's ended record.
#include <cstdint>
#include "Game/Interface/Touch/TouchRecord.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"

namespace Game
{
struct ITouchHandler : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t GetTouchDepth();
    // Whether the ray origin's x and y (the pointer in the interface plane) concern the handler.
    bool HitTest(TevraEngine::Ray ray);
    bool HandleTouch(TouchRecord record);
};
} // namespace Game
