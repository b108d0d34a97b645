#pragma once
// Game.SnapPoint: where a touch on the minimap sends the battle camera. A point near some of one
// side's mobile units snaps to their mean position; otherwise it snaps to the first control area
// close to it; otherwise it stays where it is. The last snapped point is kept.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct SnapPoint : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<osk::String> teamTag; // the side whose mobile units attract the point
    float radius;
    TevraEngine::Vector3 point;
    osk::Ref<osk::Array> anchors; // ControlArea[], found at start
    osk::Ref<TeamInfo> team;      // found at start

    void Ctor();
    TevraEngine::Vector3 GetPoint();
    void SetPoint(TevraEngine::Vector3 value);
    void Initialise();
    TevraEngine::Vector3 Snap(TevraEngine::Vector3 p);

    // Engine message.
    void Start();
};
} // namespace Game
