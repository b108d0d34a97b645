#pragma once
// Game.DemoProducer: keeps every side of a scene that runs by itself supplied with mechs. Once a
// second (every 60th frame, from the first) it orders a random design, free of charge, from the
// factory of each side that has fewer than maxUnits units, counting the mechs already on order,
// so a side's queue never grows past what it may field.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Mechs/MechDesign.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct DemoProducer : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    static constexpr int32_t kOrderEvery = 60;

    int32_t maxUnits;
    osk::Ref<osk::Array> designs;              // MechDesign[], set up with the scene
    osk::Ref<osk::Array> sides;                // TeamInfo[], every side of the scene
    osk::Ref<osk::DictionaryObject> factories; // Dictionary<TeamInfo, MechFactory>
    bool missingReported;

    void Ctor();
    void Start();
    void Update();
    // One round of orders: each side below its maximum gets one.
    void OrderRound();
    // The side's units in play plus the mechs its factory has on order.
    int32_t CountFielded(TeamInfo* side, MechFactory* factory);

    static osk::Class* DesignArrayClass();
    static osk::Class* FactoryTableClass();
};
} // namespace Game
