#pragma once
// Game.FrontSpawnPoint: units appear in the zone of the owner's side nearest to a target (the
// first of equally near zones), turned to face it. The owner object's tag names the side.
#include "Game/Units/Spawning/SpawnPoint.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
struct FrontSpawnPoint : SpawnPoint
{
    OSK_CLASS(SpawnPoint);

    osk::Ref<TevraEngine::Component> ownerObject; // its tag selects the zones
    osk::Ref<TevraEngine::Component> target;
    osk::Ref<osk::Array> zones; // SpawnZone[], every zone of the scene

    void Ctor();
    // At start: every zone of the scene, and the view's centre (ScreenLayout) as the target when
    // the scene has one; otherwise the target stays as the scene set it.
    void FindWorld();
    // Override: a random spot of the nearest zone carrying the owner's tag, facing the target on
    // the ground plane; null (logged) without an owner, a target or such a zone.
    TevraEngine::Transform* GetSpawnTransform();

    // Engine message.
    void Start();
};
} // namespace Game
