#pragma once
// Game.SideSetup: how one side of a scenario starts: the control areas it owns, the structures it
// receives on given build sites, and the mechs built for it at given places, each optionally sent
// on a first move. Apply sets it all up at once, in that order; a setup without a side does
// nothing. Game.UnitEntry and Game.MechEntry are its entries.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct ControlArea;

struct UnitEntry : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t productId; // the side's unit factory's product
    osk::Ref<BuildSite> site;
    int32_t flag; // handed to the factory: non-zero places the structure built

    void Ctor();
};

struct MechEntry : osk::Object
{
    OSK_CLASS(osk::Object);

    int32_t partB; // index into the mech factory's second part catalogue
    int32_t partA; // index into the first part catalogue
    osk::Ref<TevraEngine::Transform> place;
    bool move; // send the mech to place + offset once built
    TevraEngine::Vector3 offset;

    void Ctor();
};

struct SideSetup : osk::Object
{
    OSK_CLASS(osk::Object);

    osk::Ref<TeamInfo> side; // its object also carries the side's unit and mech factories
    osk::Ref<osk::Array> areas;       // ControlArea[]
    osk::Ref<osk::Array> unitEntries; // UnitEntry[]
    osk::Ref<osk::Array> mechEntries; // MechEntry[]

    void Ctor();
    // The first of areas; null without one.
    ControlArea* FirstArea();
    void Apply();

    static osk::Class* AreaArrayClass();
    static osk::Class* UnitEntryArrayClass();
    static osk::Class* MechEntryArrayClass();
};
} // namespace Game
