#pragma once
// Game.SpinningBarrels: on each shot of its gun, a muzzle effect at the current muzzle and a spin
// of the rotor parts for spinTime seconds, with a looping sound that plays while they spin. Shots
// closer together than spinTime keep the spin and the sound going without restarting it.
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
struct SpinningBarrels : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<HitscanGun> weapon;
    osk::Ref<PooledEffect> muzzleEffect;
    osk::Ref<osk::Array> rotors; // Transform[]
    TevraEngine::Vector3 spinSpeed; // Euler degrees per second
    float spinTime;                 // seconds of spin per shot
    osk::Ref<TevraEngine::AudioSource> sound;
    float spinLeft;

    void Ctor();
    void StopSpin();
    void Prepare();
    void OnShot(WeaponBase* shooter);
    void Tick();

    // Engine messages.
    void OnEnable();
    void Start();
    void Update();
};
} // namespace Game
