#pragma once
// Game.UnitVisibility: shows a unit only inside the revealed areas. Hidden, its objects go to the
// hidden layer and its collider is switched off so that picking and touch pass it by. It tests
// the unit's position each time it is enabled and every fifth frame, applying only changes, and
// hides the unit when the unit leaves play (a pooled unit thus comes back hidden).
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
struct UnitVisibility : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<CombatUnit> unit;
    osk::Ref<osk::Array> objects; // GameObject[]
    osk::Ref<TevraEngine::Collider> unitCollider;
    bool visible;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
    // Virtual: shows or hides the unit's objects and switches its collider.
    void SetVisible(bool value);
    // Tests the unit's position (the behaviour's own without a unit) and applies the answer.
    void Refresh();
    void Poll();
    TevraEngine::Vector3 UnitPosition();
    void OnUnitRemoved(CombatUnit* removed);
    // Debug command: objects = the game objects of the active renderers below.
    void CollectRenderers();

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();
};
} // namespace Game
