#pragma once
// Game.TunedBehaviour: the base of every structure a side places and builds: collectors, turrets,
// research and upgrade buildings. Placed, a structure starts at startFraction of its health and
// is repaired to full over buildTime while its construction display shows the progress; OnBuilt
// runs once when construction ends and Tick every frame. It joins its side (found by its tag)
// each time it becomes active, is worth refundRatio of its cost when sold (less the damage it
// took), and leaves play back into the object pool, whole again.
#include <cstdint>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Cards/PreviewModel.h"
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Units/Structures/ConstructionDisplay.h"

namespace Game
{
struct TunedBehaviour : CombatUnit
{
    OSK_CLASS(CombatUnit);

    osk::Ref<ConstructionDisplay> constructionDisplay;
    bool joinSideOnStart;
    int32_t productId;
    osk::Ref<osk::String> caption;
    int32_t cost;
    float refundRatio;
    float startFraction;
    float buildTime;
    // What the build menu reads of a product: whether only one may stand per side, the structure
    // that must stand first (or none), and the model its card spins.
    bool singleInstance;
    osk::Ref<TunedBehaviour> requiredBuilding;
    osk::Ref<PreviewModel> previewPrefab;
    // Which camera of the unit screen's switcher shows the structure.
    int32_t cameraIndex;
    osk::Ref<TeamInfo> side;
    float buildRemaining;

    void Ctor();

    // An active copy of the prefab from the object pool at the pose; null without a prefab.
    static TunedBehaviour* Spawn(TunedBehaviour* prefab, TevraEngine::Vector3 position,
                                 TevraEngine::Quaternion rotation);
    // The same, the copy carrying the side's tag before it becomes active, so that it joins that
    // side (a copy used before by another side forgets that side first).
    static TunedBehaviour* SpawnForSide(TunedBehaviour* prefab, TevraEngine::Vector3 position,
                                        TevraEngine::Quaternion rotation, osk::String* tag);
    TeamInfo* GetSide();
    void OnEnable();
    void JoinSide();
    // A structure without build time is complete at once, as if instant.
    void StartConstruction(bool instant);
    void Update();
    void Repair(float fraction);
    void OnDestroyed();
    void Despawn();
    int32_t GetSaleValue();
    bool IsUnderConstruction();

    // Virtual overrides of CombatUnit. Hits on a structure out of play are ignored.
    void TakeDamage(int32_t sourceSerial, float amount, TevraEngine::Vector3 point);
    void RemoveFromPlay();

    // Virtual, in this order after those of CombatUnit.
    // Nothing in the base.
    void OnBuilt();
    // Nothing in the base; runs every frame, under construction too.
    void Tick(float dt);
    // Placing on a build site: the kinds register where they must, then start construction.
    void Place(bool instant);
};
} // namespace Game
