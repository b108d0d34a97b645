#pragma once
// Game.PooledEffect: the base of short-lived visual objects (flashes, explosions, impacts, wrecks,
// trails) that are taken from the object pool and given back when they are done. Spawn takes a
// pooled copy of a prefab at a pose and activates it; Despawn deactivates it and queues it for
// reuse. The kinds decide when they end.
#include "Game/Units/Common/BehaviourBase.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Vector3.h"

namespace Game
{
struct PooledEffect : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    void Ctor();

    // A pooled copy of the prefab's game object at the pose, active; its PooledEffect component
    // (of the prefab's kind), null when prefab is null.
    static PooledEffect* Spawn(PooledEffect* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation);
    void Despawn();

    // The timed kinds' frame step: elapsed += delta time, and Despawn once it passes lifetime.
    // True when the effect was despawned.
    bool AdvanceLifetime(float& elapsed, float lifetime);
};
} // namespace Game
