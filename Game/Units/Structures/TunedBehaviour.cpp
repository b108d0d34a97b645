/*
 * Runs the life of a structure from spawning through construction to sale or removal. Place starts
 * a countdown, Update runs it down while adding health and feeding the display, and the virtual
 * OnBuilt marks its end. Damage that empties the health leads through OnDestroyed to the virtual
 * RemoveFromPlay, and Despawn hands the object back to the pool. Copies are reused, so state such
 * as health and the cached side has to be reset between two lives.
 */
#include "Game/Units/Structures/TunedBehaviour.h"
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "Game/Units/Structures/StructureDestructionSound.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
namespace te = TevraEngine;

void TunedBehaviour::Ctor()
{
    CombatUnit::Ctor();
    joinSideOnStart = true;
    caption = osk::NewString("Structure");
    cost = 100;
    refundRatio = 0.75f;
    startFraction = 0.1f;
    buildTime = 10.0f;
}

TunedBehaviour* TunedBehaviour::Spawn(TunedBehaviour* prefab, te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<TunedBehaviour>(prefab, position, rotation);
}

// The tag decides which side the structure finds, so it has to be set before JoinSide runs. An
// inactive copy joins through OnEnable when it is activated below; one that is already active gets
// a direct call instead.
TunedBehaviour* TunedBehaviour::SpawnForSide(TunedBehaviour* prefab, te::Vector3 position, te::Quaternion rotation,
                                             osk::String* tag)
{
    if (!te::Object::op_Implicit(prefab))
        return nullptr;
    te::GameObject* copy = ObjectPool::Spawn(te::Component::get_gameObject(prefab), position, rotation);
    if (copy == nullptr)
        return nullptr;
    // A new copy comes out of the pool already active, having looked for its side without the tag.
    const bool becameActive = te::GameObject::get_activeSelf(copy);
    te::GameObject::set_tag(copy, tag);
    TunedBehaviour* structure = te::GameObject::GetComponent<TunedBehaviour>(copy);
    // Drops a side cached under an earlier tag, so that the next lookup uses the new one.
    if (structure != nullptr)
        structure->side = nullptr;
    if (!becameActive)
        te::GameObject::SetActive(copy, true);
    else if (structure != nullptr)
        structure->JoinSide();
    return structure;
}

TeamInfo* TunedBehaviour::GetSide()
{
    // Joining runs whenever the structure becomes active, also where no tags are defined.
    return FindByTagCached<TeamInfo>(side, TagOrNull(this));
}

void TunedBehaviour::OnEnable()
{
    JoinSide();
}

void TunedBehaviour::JoinSide()
{
    // With joinSideOnStart off, the structure is not added to a side here, even when SpawnForSide
    // gave it a tag.
    if (!joinSideOnStart)
        return;
    if (TeamInfo* team = GetSide())
        team->AddUnit(this);
}

// An instant build, or one without build time, finishes inside this call, so a subclass must have
// its own state ready beforehand. It leaves health untouched, while a timed build lowers it to
// startFraction.
void TunedBehaviour::StartConstruction(bool instant)
{
    if (instant || buildTime <= 0.0f)
    {
        if (te::Object::op_Implicit(constructionDisplay))
            constructionDisplay->SetProgress(1.0f);
        // Cleared before OnBuilt, so that IsUnderConstruction is already false for code that runs
        // there.
        buildRemaining = 0.0f;
        osk::CallVirtual<&TunedBehaviour::OnBuilt>(this);
        return;
    }
    if (te::Object::op_Implicit(constructionDisplay))
        constructionDisplay->SetProgress(0.0f);
    if (health != nullptr)
        health->SetFraction(startFraction);
    buildRemaining = buildTime;
}

void TunedBehaviour::Update()
{
    const float dt = te::Time::get_deltaTime();
    if (buildRemaining > 0.0f && buildTime > 0.0f)
    {
        buildRemaining -= dt;
        if (te::Object::op_Implicit(constructionDisplay))
            constructionDisplay->SetProgress(1.0f - buildRemaining / buildTime);
        // Construction adds only the health missing above startFraction. With build time 10, start
        // fraction 0.1 and a frame of 0.5 seconds this is 0.5 * 0.9 / 10 = 0.045; over the whole
        // build it adds up to about 0.9. Damage taken meanwhile is not made good.
        Repair(te::Mathf::Clamp01(dt * (1.0f - startFraction) / buildTime));
        // Reached once per build: with nothing remaining, the enclosing block is not entered again
        // until construction restarts.
        if (buildRemaining <= 0.0f)
            osk::CallVirtual<&TunedBehaviour::OnBuilt>(this);
    }
    // Runs on each update, built or not, and after OnBuilt in the completing frame;
    // ResearchStructure::Tick relies on that order.
    osk::CallVirtual<&TunedBehaviour::Tick>(this, dt);
}

void TunedBehaviour::Repair(float fraction)
{
    if (health != nullptr)
        health->RepairFraction(fraction);
}

void TunedBehaviour::TakeDamage(int32_t sourceSerial, float amount, te::Vector3 point)
{
    // A structure out of play is back in the pool, whole again: a late hit must not wound it.
    if (!osk::CallVirtual<&CombatUnit::IsInPlay>(static_cast<CombatUnit*>(this)))
        return;
    if (health == nullptr || !health->ApplyDamage(amount))
        return;
    // The base class handles the hit while the structure is still in play, since OnDestroyed may
    // deactivate it.
    CombatUnit::TakeDamage(sourceSerial, amount, point);
    if (GetHealthFraction() <= 0.0f)
        OnDestroyed();
}

// The display and the sound come first because removal deactivates the object. Removal is a
// virtual call, so a research structure also resets its record here.
void TunedBehaviour::OnDestroyed()
{
    if (te::Object::op_Implicit(constructionDisplay))
        constructionDisplay->OnStructureDestroyed();
    StructureDestructionSound::PlayInScene();
    osk::CallVirtual<&CombatUnit::RemoveFromPlay>(static_cast<CombatUnit*>(this));
}

void TunedBehaviour::RemoveFromPlay()
{
    CombatUnit::RemoveFromPlay();
    Despawn();
}

void TunedBehaviour::Despawn()
{
    if (te::Object::op_Implicit(constructionDisplay))
        constructionDisplay->HideMinimapIcon();
    // Healed on the way into the pool, so that the next user of this copy does not inherit the
    // damage.
    if (health != nullptr)
        health->RepairFully();
    te::GameObject* object = te::Component::get_gameObject(this);
    te::GameObject::SetActive(object, false);
    ObjectPool::Despawn(object);
}

// The part not yet built is added back, so an undamaged site sells for the same at any stage. With
// the default settings a fresh site has 0.1 health plus 0.9 unbuilt, giving 1.0 * 0.75 * 100 = 75;
// a finished one at full health also gives 75, and at half health 37.5 before rounding.
int32_t TunedBehaviour::GetSaleValue()
{
    // Without build time nothing is left to build, so nothing is added back.
    const float unbuilt = buildTime > 0.0f ? te::Mathf::Clamp01(buildRemaining / buildTime) : 0.0f;
    const float value = (GetHealthFraction() + te::Mathf::Lerp(0.0f, 1.0f - startFraction, unbuilt)) * refundRatio *
                        static_cast<float>(cost);
    // Guarded: settings out of range (a huge refund ratio, say) must not overflow the int.
    return RoundToIntSafe(value);
}

bool TunedBehaviour::IsUnderConstruction()
{
    return buildRemaining > 0.0f;
}

// Empty hooks: subclasses override them to act on completion and on each update.
void TunedBehaviour::OnBuilt() {}

void TunedBehaviour::Tick(float) {}

// Overrides that prepare state of their own must still call StartConstruction, as
// ResearchStructure::Place does, or the countdown never begins.
void TunedBehaviour::Place(bool instant)
{
    StartConstruction(instant);
}

OSK_DEFINE_CLASS(TunedBehaviour, kGameImageName, kGameNamespace)
{
    OSK_FIELD(constructionDisplay);
    OSK_FIELD(joinSideOnStart);
    OSK_FIELD(productId);
    OSK_FIELD(caption);
    OSK_FIELD(cost);
    OSK_FIELD(refundRatio);
    OSK_FIELD(startFraction);
    OSK_FIELD(buildTime);
    OSK_FIELD(singleInstance);
    OSK_FIELD(requiredBuilding);
    OSK_FIELD(previewPrefab);
    OSK_FIELD(cameraIndex);
    // The side and the countdown belong to a running match and are not saved with the prefab.
    OSK_FIELD(side, osk::kNotSerialized);
    OSK_FIELD(buildRemaining, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    OSK_METHOD(SpawnForSide, "prefab", "position", "rotation", "tag");
    OSK_METHOD(GetSide);
    OSK_MESSAGE(OnEnable);
    OSK_METHOD(JoinSide);
    OSK_METHOD(StartConstruction, "instant");
    OSK_MESSAGE(Update);
    OSK_METHOD(Repair, "fraction");
    OSK_METHOD(OnDestroyed);
    OSK_METHOD(Despawn);
    OSK_METHOD(GetSaleValue);
    OSK_METHOD(IsUnderConstruction);
    OSK_METHOD(TakeDamage, "sourceSerial", "amount", "point", osk::kVirtual);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(OnBuilt, osk::kVirtual);
    OSK_METHOD(Tick, "dt", osk::kVirtual);
    OSK_METHOD(Place, "instant", osk::kVirtual);
}
} // namespace Game
