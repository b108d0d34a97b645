#pragma once
// Game.DistanceToPointComparer: orders units by the distance of their positions to a point,
// nearer first; equal distances compare equal.
#include <cstdint>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct UnitAI;

struct DistanceToPointComparer : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 point;

    void Ctor(TevraEngine::Vector3 value);
    static DistanceToPointComparer* New(TevraEngine::Vector3 value);
    int32_t Compare(UnitAI* a, UnitAI* b);
};
} // namespace Game
