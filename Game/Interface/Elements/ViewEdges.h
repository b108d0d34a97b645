#pragma once
// Game.ViewEdges: the left, right, top and bottom edges of a view or a safe area, in interface
// units; Game.LimitRange: a float range that clamps.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game
{
struct ViewEdges
{
    OSK_STRUCT;
    float left;
    float right;
    float top;
    float bottom;

    float Width() const;
    float Height() const;
};

struct LimitRange
{
    OSK_STRUCT;
    float minimum;
    float maximum;

    float Clamp(float value) const;
};
} // namespace Game
