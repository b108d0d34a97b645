#pragma once
// Game.StripSlice: one cross-section of a path strip: its centre and its two edges.
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct StripSlice : osk::Object
{
    OSK_CLASS(osk::Object);

    TevraEngine::Vector3 centre;
    TevraEngine::Vector3 edgeA;
    TevraEngine::Vector3 edgeB;

    TevraEngine::Vector3 GetCentre();
    void SetCentre(TevraEngine::Vector3 value);
    TevraEngine::Vector3 GetEdgeA();
    void SetEdgeA(TevraEngine::Vector3 value);
    TevraEngine::Vector3 GetEdgeB();
    void SetEdgeB(TevraEngine::Vector3 value);
};
} // namespace Game
