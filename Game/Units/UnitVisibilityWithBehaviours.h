#pragma once
// Game.UnitVisibilityWithBehaviours: the unit follower (see UnitVisibility) that also switches a
// list of behaviours off while the unit is hidden and on again when it shows.
#include "Game/Interface/AreaSet.h"
#include "Game/Units/BehaviourBase.h"
#include "Game/Units/CombatUnit.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/PhysicsModule/Collider.h"

namespace Game
{
struct UnitVisibilityWithBehaviours : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<CombatUnit> unit;
    osk::Ref<osk::Array> objects;    // GameObject[]
    osk::Ref<osk::Array> behaviours; // Behaviour[]
    osk::Ref<TevraEngine::Collider> unitCollider;
    bool visible;
    osk::Ref<AreaSet> areaSet;

    void Ctor();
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
