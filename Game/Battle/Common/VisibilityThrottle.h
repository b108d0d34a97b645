#pragma once
// Game.VisibilityThrottle: lets an animation advance in coarser steps while its renderer is off
// screen: the same total time in one step of divisor x step on every divisor-th call.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct VisibilityThrottle : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t divisor;
    osk::Ref<TevraEngine::Renderer> watchedRenderer;
    int32_t counter;

    void Ctor(TevraEngine::Renderer* renderer);
    // step while the renderer is seen; otherwise divisor x step on the 1st, (divisor+1)th, ...
    // unseen call and 0 on the others. A divisor below 1 counts as 1.
    float ScaleStep(float step);
};
} // namespace Game
