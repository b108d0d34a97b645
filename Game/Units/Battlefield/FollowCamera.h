#pragma once
// Game.FollowCamera: moves its object (a camera rig) after one unit at the front of the fighting:
// every switchInterval seconds it picks, on a random side, the unit nearest to the centre of the
// enemy force, and glides to the point one unit ahead of it.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct FollowCamera : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    float followSpeed;
    float switchInterval;
    TevraEngine::Vector3 velocity;
    osk::Ref<osk::Array> sides; // TeamInfo[], every side of the scene
    osk::Ref<CombatUnit> target;
    float switchTimer;

    void Ctor();
    void Start();
    void Update();
    void LateUpdate();
    // One frame of each half, with the frame's time step.
    void Follow(float deltaTime);
    void Tick(float deltaTime);
    CombatUnit* PickFrontUnit();
};
} // namespace Game
