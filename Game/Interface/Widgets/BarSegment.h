#pragma once
// Game.BarSegment: one segment of a stepped bar: one renderer per step, of which exactly one is
// shown, and a background shown while the segment is not empty.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct BarSegment : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> stepRenderers; // Renderer[], one per step
    osk::Ref<TevraEngine::Renderer> backRenderer;

    void Ctor();
    // level 0..1 (clamped): shows step (count - 1) * level, truncated toward zero.
    void SetLevel(float level);
};
} // namespace Game
