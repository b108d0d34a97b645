/*
 * Takes effects from the object pool and gives them back. Kinds with a fixed duration call
 * AdvanceLifetime each frame, which ends in Despawn; others call Despawn themselves.
 */
#include "Game/Units/Effects/PooledEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
using TevraEngine::GameObject;

void PooledEffect::Ctor()
{
    BehaviourBase::Ctor();
}

PooledEffect* PooledEffect::Spawn(PooledEffect* prefab, TevraEngine::Vector3 position, TevraEngine::Quaternion rotation)
{
    return SpawnPooled<PooledEffect>(prefab, position, rotation);
}

void PooledEffect::Despawn()
{
    GameObject* object = TevraEngine::Component::get_gameObject(this);
    // Deactivated before it is queued, so the pool does not receive an object that is still
    // running.
    GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

bool PooledEffect::AdvanceLifetime(float& elapsed, float lifetime)
{
    // The counter belongs to the calling kind, which must zero it on enable. With a lifetime of 1
    // and frames of 0.4 s it reads 0.4, 0.8, then 1.2, and the third frame despawns.
    elapsed += TevraEngine::Time::get_deltaTime();
    if (elapsed <= lifetime)
        return false;
    Despawn();
    return true;
}

OSK_DEFINE_CLASS(PooledEffect, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(Despawn);
}
} // namespace Game
