#pragma once
// Game.MechFactory: the scene behaviour through which a side gets new mechs, one per side, found
// by the side's tag. It holds two part catalogues and takes orders for a pair of parts, which
// wait first in, first out while its production line makes one bare mech per order; each mech
// off the line takes the oldest order, is assembled from the ordered parts, sent rallyDistance
// forward and added to the side. The factory neither checks nor spends resources: whoever orders
// pays first. queuedStrength, the strength of the mechs ordered and not yet delivered, counts
// against the side's supply.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Mechs/MechPart.h"
#include "Game/Units/Spawning/MechProductionLine.h"
#include "Game/Units/Mechs/PartPair.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "ScriptApi/CoreModule/ScriptBehaviour.h"

namespace Game
{
struct MechFactory : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<TeamInfo> team;
    osk::Ref<MechProductionLine> spawner;
    osk::Ref<osk::Array> partsA; // MechPart[], the chassis catalogue
    osk::Ref<osk::Array> partsB; // MechPart[], the weapon catalogue
    float rallyDistance;
    osk::Ref<osk::ListObject> orders; // List<MechOrder>, oldest first
    int32_t queuedStrength;

    void Ctor();

    // The first factory of the loaded scenes whose game object has exactly this tag; null when none.
    static MechFactory* FindByTag(osk::String* tag);
    // Listens to the production line; once, when the behaviour starts.
    void Start();
    // Queues an order and starts a production when it is not sequential or the queue was empty.
    // Indices outside the catalogues are refused (logged) and nothing is queued.
    void Order(int32_t partA, int32_t partB, bool sequential);
    void OrderDesign(PartPair pair, bool sequential);
    // A mech off the line takes the oldest order. One that finds no order waiting (or cannot be
    // assembled) goes back to the pool instead of standing bare outside any side.
    void OnMechProduced(CombatUnit* unit);
    // A production the line could not make (no spawn point yet, the point lost, no prefab): its
    // order, the oldest, leaves the queue with its strength, and the next order starts.
    void OnProductionRefused(UnitSpawner* line);
    // A mech assembled and added to the side at once, without queue or effect; null (logged) when
    // the factory cannot make it.
    Mech* BuildNow(int32_t partA, int32_t partB, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    // Cost of partsA[partA] plus partsB[partB]; 0 (logged) for an index outside its catalogue.
    int32_t GetDesignCost(int32_t partA, int32_t partB);
    int32_t GetDesignCost(PartPair pair);
    // The design's cost over 60, rounded half to even: what the mech will count for its side.
    int32_t GetDesignStrength(int32_t partA, int32_t partB);
    // Catalogue elements; null for an index outside the catalogue.
    MechPart* GetPartA(int32_t index);
    MechPart* GetPartB(int32_t index);
    int32_t GetPartCountA();
    int32_t GetPartCountB();
    int32_t GetQueuedStrength();
    void SetQueuedStrength(int32_t value);
    int32_t GetOrderCount();

    // Gives the mech the side's tag and adds it to the side (logged without a side).
    void Enlist(Mech* mech);
    static osk::Class* PartArrayClass();
    static osk::Class* OrderListClass();
};
} // namespace Game
