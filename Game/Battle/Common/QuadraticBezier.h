#pragma once
// Game.QuadraticBezier: a curve through p0 and p2 pulled toward p1.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct QuadraticBezier : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 p0;
    TevraEngine::Vector3 p1;
    TevraEngine::Vector3 p2;

    void Ctor(TevraEngine::Vector3 start, TevraEngine::Vector3 control, TevraEngine::Vector3 end);
    // t is not clamped: outside 0..1 the curve goes on.
    TevraEngine::Vector3 Evaluate(float t);
};
} // namespace Game
