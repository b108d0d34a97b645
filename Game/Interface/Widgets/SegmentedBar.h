#pragma once
// Game.SegmentedBar: a bar made of stepped segments; a value 0..1 fills them in order, each
// segment taking the share of the value that falls into its part of the bar.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct SegmentedBar : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::Array> segments; // BarSegment[]

    void Ctor();
    // Segment i of n (from 0) gets clamp01(value * n - i).
    void SetValue(float value);
};
} // namespace Game
