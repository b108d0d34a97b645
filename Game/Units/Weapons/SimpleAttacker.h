#pragma once
// Game.SimpleAttacker: what the attack orders do, for a unit without orders: every 20th frame
// (from the first) it takes the nearest enemy as its target, then chases it into weapon range
// and stops and fires there. A unit taken from the pool starts with no target and retargets on
// its first frame.
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct Mech;

struct SimpleAttacker : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kRetargetFrames = 20;

    osk::Ref<Mech> unit;
    osk::Ref<CombatUnit> target; // or null
    float weaponRange;
    osk::Ref<TeamInfo> team;

    void Ctor();
    void Start();
    void OnEnable();
    void OnAssembled(Mech* mech);
    void ClearTarget();
    void Update();
    // The nearest enemy; the current target wins ties.
    void Retarget();
};
} // namespace Game
