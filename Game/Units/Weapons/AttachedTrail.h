#pragma once
// Game.AttachedTrail: a trail that follows its parent (a projectile) while attached; once
// detached it stays where it is until its last segment has faded (the trail's time and 0.2 s),
// then goes back to the pool. A trail that is never detached stays as long as its parent.
#include "Game/Units/Effects/PooledEffect.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game
{
struct AttachedTrail : PooledEffect
{
    OSK_CLASS(PooledEffect);

    osk::Ref<TevraEngine::TrailRenderer> trail;
    float elapsed;

    void Ctor();
    void Update();
    // A pooled copy at the parent's pose, parented under it keeping its world pose, its trail on.
    static AttachedTrail* SpawnAttached(AttachedTrail* prefab, TevraEngine::Transform* parent);
    void Detach();
};
} // namespace Game
