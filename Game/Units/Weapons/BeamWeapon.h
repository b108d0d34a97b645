#pragma once
// Game.BeamWeapon: an instant-hit weapon drawn as beams. Each hit (the same ray test against the
// target's collider as the hitscan gun) shows every beam segment out to the hit for beamDuration
// seconds, with a looping sound that stops when the beams go.
#include "Game/Units/Weapons/BeamSegment.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
struct BeamWeapon : WeaponBase
{
    OSK_CLASS(WeaponBase);

    osk::Ref<osk::Array> beams; // BeamSegment[]
    osk::Ref<TevraEngine::AudioSource> sound;
    float beamDuration;
    // Seconds until the beams are hidden.
    float beamLeft;

    void Ctor();
    void OnEnable();
    void Update();

    void ResetBeam();
    void Fire(CombatUnit* target);
    // The beams' countdown, then the cooldown's.
    void Tick();
};
} // namespace Game
