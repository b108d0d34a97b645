#pragma once
// Game.PointRotation: turns a range of 2D points about a pivot, counter-clockwise for positive
// degrees, in place; indices outside the array are skipped.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector2.h"

namespace Game
{
struct PointRotation : osk::Object
{
    OSK_CLASS(osk::Object);

    // Through the engine's rotation.
    static osk::Array* RotateRange(osk::Array* points, int32_t first, int32_t last, TevraEngine::Vector2 pivot,
                                   float degrees);
    // The same with sine and cosine.
    static osk::Array* RotateRangeTrig(osk::Array* points, int32_t first, int32_t last, TevraEngine::Vector2 pivot,
                                       float degrees);
};
} // namespace Game
