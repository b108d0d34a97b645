#pragma once
// Game.HarvestOrder: the order that makes a harvester earn resources. It cycles through four
// states: choose the nearest reachable deposit that still holds resources, drive there, work it
// for harvestTime (drill effect and work sound playing), then drive back to a drop point beside
// its collector and raise Delivered. The load is taken from the deposit when the work ends; the
// order never touches money: whoever listens to Delivered credits the side.
#include <cstdint>
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Units/Orders/UnitOrder.h"
#include "ScriptApi/AudioModule/AudioSource.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"

namespace Game
{
struct CollectorStructure;

struct HarvestOrder : UnitOrder
{
    OSK_CLASS(UnitOrder);

    static constexpr int32_t kChoose = 0;
    static constexpr int32_t kDriveThere = 1;
    static constexpr int32_t kWork = 2;
    static constexpr int32_t kDriveBack = 3;
    // How near a goal counts as reached.
    static constexpr float kArrivalRadius = 0.5f;
    // How near the source's position a harvester may work it. Every harvester drives to the same
    // point, and two navigation agents keep their radii apart: with the arrival radius alone, two
    // harvesters at one deposit hold each other off it for good.
    static constexpr float kSourceReach = 1.5f;

    osk::Event<HarvestOrder*> Delivered;
    osk::Ref<TevraEngine::GameObject> cargoDisplay;    // shown while carrying a load
    osk::Ref<TevraEngine::ParticleSystem> drillEffect; // or null
    osk::Ref<TevraEngine::AudioSource> workSound;      // or null
    int32_t state;
    float harvestTime;
    int32_t loadSize;
    osk::Ref<CollectorStructure> depot;
    float elapsed;
    osk::Ref<osk::Array> sources; // ResourceDeposit[], fetched once
    osk::Ref<ResourceDeposit> source;
    TevraEngine::Vector3 dropPoint;
    TevraEngine::Vector3 sourcePoint;

    void Ctor();
    void OnEnable();
    void Reset();
    // Virtual override.
    bool Update(float dt);
    // The deposit with resources left at the shortest positive path length; null when none.
    ResourceDeposit* FindNearestSource();
    // The harvest order on the unit or its children, inactive ones included (a unit that left
    // play is inactive); null when the unit is no harvester.
    static HarvestOrder* FindOn(TevraEngine::Component* unit);

private:
    void ShowCargo(bool shown);
};
} // namespace Game
