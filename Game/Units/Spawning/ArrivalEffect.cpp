/*
 * Runs an arrival from activation to its return to the pool. Enabling the object starts the part,
 * the part's report raises Finished, and a delayed call then deactivates the object and hands it
 * back. The playing flag ties these steps together, letting one report through per activation.
 */
#include "Game/Units/Spawning/ArrivalEffect.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
// Invoke finds the method by this text, so it must match the name under which Despawn is
// registered below.
constexpr const char* kDespawn = "Despawn";
} // namespace

void ArrivalEffect::Ctor()
{
    BehaviourBase::Ctor();
}

ArrivalEffect* ArrivalEffect::Spawn(ArrivalEffect* prefab, te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<ArrivalEffect>(prefab, position, rotation);
}

void ArrivalEffect::Prepare()
{
    // A missing part is passed over silently here because Play logs it.
    if (te::Object::op_Implicit(part))
        part->Finished.Subscribe<&ArrivalEffect::OnPartFinished>(this);
}

void ArrivalEffect::Play()
{
    if (!te::Object::op_Implicit(part))
    {
        te::Debug::LogError(osk::NewString(osk::ToUtf8(te::Object::get_name(this)) +
                                           ": an arrival effect has no part to play"));
        return;
    }
    // Set before the part is activated, so a part that finishes within that very call is still
    // heard.
    playing = true;
    osk::CallVirtual<&AnimatedPart::Activate>(part.Get());
}

void ArrivalEffect::OnPartFinished(AnimatedPart*)
{
    // A part may report again (or after the effect went back to the pool); the spawner waits for
    // one arrival per play.
    if (!playing)
        return;
    // Cleared before the event is raised, so a report arriving while listeners run is ignored.
    playing = false;
    Finished.Raise(this);
    te::ScriptBehaviour::Invoke(this, osk::NewString(kDespawn), despawnDelay);
}

void ArrivalEffect::Despawn()
{
    te::GameObject* object = te::Component::get_gameObject(this);
    // Being inactive in the pool matters: the next activation sends OnEnable, which is what plays
    // the effect again.
    te::GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

void ArrivalEffect::OnEnable()
{
    Play();
}

void ArrivalEffect::Start()
{
    Prepare();
}

OSK_DEFINE_CLASS(ArrivalEffect, kGameImageName, kGameNamespace)
{
    OSK_FIELD(Finished);
    OSK_FIELD(part);
    OSK_FIELD(despawnDelay);
    OSK_FIELD(playing, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(Prepare);
    OSK_METHOD(Play);
    OSK_METHOD(OnPartFinished, "part");
    OSK_METHOD(Despawn);
    OSK_MESSAGE(OnEnable);
    OSK_MESSAGE(Start);
}
} // namespace Game
