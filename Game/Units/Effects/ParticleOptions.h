#pragma once
// The small option records of the particle spawners: a float and a colour that are either fixed or
// drawn at random each time they are read, and the spread that places a particle round a point.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
// Game.FloatOption: Random.Range(value, max) when random, else value.
struct FloatOption
{
    OSK_STRUCT;
    float value; // the minimum when random
    float max;
    bool random;

    float GetValue();
};

// Game.ColourOption: a random blend of colourA and colourB when random, else colourA.
struct ColourOption
{
    OSK_STRUCT;
    TevraEngine::Color colourA;
    TevraEngine::Color colourB;
    bool random;

    TevraEngine::Color GetValue();
};

// Game.PositionSpread: mode 2 spreads within a sphere of radius, mode 1 within a horizontal disc,
// both then moved by offset; any other mode leaves the point (and ignores the offset).
struct PositionSpread
{
    OSK_STRUCT;
    int32_t mode;
    float radius;
    TevraEngine::Vector3 offset;

    TevraEngine::Vector3 Apply(TevraEngine::Vector3 point);
};
} // namespace Game
