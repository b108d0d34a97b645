#pragma once
// Game.MechVisibility: shows a mech only inside the revealed areas: its weapon and chassis parts
// (their own show switches), its objects and its collider. Each assembly tests the mech's position
// again, so parts fitted while the mech is out of sight are hidden at once.
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/Mech.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
struct MechVisibility : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<Mech> unit;
    osk::Ref<TevraEngine::Collider> unitCollider;
    osk::Ref<osk::Array> objects; // GameObject[]
    bool visible;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    void SetVisible(bool value);
    // Tests the mech's position and applies the answer; the mech's Assembled handler.
    void Refresh(Mech* mech);
    void Poll();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
