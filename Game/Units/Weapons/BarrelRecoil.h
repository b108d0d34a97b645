#pragma once
// Game.BarrelRecoil: on each shot of its gun, a muzzle effect at the current muzzle, a sound, and
// the next barrel in turn kicked back by an offset, from which it eases home over recoilTime.
#include <cstdint>
#include "Game/Units/Common/BehaviourBase.h"
#include "Game/Units/Weapons/HitscanGun.h"
#include "Game/Units/Weapons/MuzzleEffect.h"
#include "Game/Units/Effects/PooledEffect.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/AudioModule/AudioSource.h"

namespace Game
{
struct BarrelRecoil : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<HitscanGun> weapon;
    osk::Ref<PooledEffect> muzzleEffect;
    osk::Ref<osk::Array> barrels; // Transform[]
    TevraEngine::Vector3 recoilOffset;
    float recoilTime;
    osk::Ref<TevraEngine::AudioSource> sound;
    osk::Ref<osk::Array> restPositions; // Vector3[], one per barrel
    osk::Ref<osk::Array> recoilTimers;  // float[], time left per barrel
    int32_t nextBarrel;

    void Ctor();
    void Prepare();
    void OnShot(WeaponBase* shooter);
    void Tick();

    // Engine messages.
    void Start();
    void Update();
};
} // namespace Game
