#pragma once
// Game.Tracer: the visible trace of an instant hit. Spawned at a muzzle with the distance to the
// hit, it flies that far along its heading (bent sideways by up to spread when it becomes active)
// and ends in its impact effect. It deals no damage: the gun already has.
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Weapons/ProjectileBase.h"

namespace Game
{
struct Tracer : ProjectileBase
{
    OSK_CLASS(ProjectileBase);

    // Null for none.
    osk::Ref<PooledEffect> impactEffect;
    // Largest sideways bend of the heading.
    float spread;

    void Ctor();
    void OnEnable();

    // Each time the tracer becomes active: forward += the world right axis in local space × a
    // random value in ±spread.
    void ApplySpread();
    void Tick(float deltaTime);
    void Impact();
};
} // namespace Game
