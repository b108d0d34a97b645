/*
 * Gives battlefield units their shared identity, health reading and picking answers, and announces
 * hits and removal through events. The virtual methods are defaults for the unit kinds to replace.
 * The pick methods mostly forward to the general getters, so the picker gets the same layer and
 * tag as other callers.
 */
#include "Game/Units/Mechs/CombatUnit.h"
#include "Game/Interface/Touch/IPickable.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/IDamageable.h"
#include "Game/Units/Common/ITarget.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game
{
void CombatUnit::Ctor()
{
    BehaviourBase::Ctor();
}

bool CombatUnit::IsInPlay()
{
    // Reads the object's own active switch, so an inactive parent alone does not take the unit out
    // of play.
    return TevraEngine::GameObject::get_activeSelf(TevraEngine::Component::get_gameObject(this));
}

int32_t CombatUnit::GetStrengthValue()
{
    // A kind that does not override this adds nothing to its side's strength.
    return 0;
}

float CombatUnit::GetRating()
{
    return 0.0f;
}

void CombatUnit::TakeDamage(int32_t sourceSerial, float, TevraEngine::Vector3)
{
    // The amount and point go unused and health is untouched here. An override has to lower the
    // health before it raises Changed, or listeners would read the old value.
    Changed.Raise(this, sourceSerial);
}

void CombatUnit::RemoveFromPlay()
{
    // Nothing is deactivated here, so listeners are called before this method changes any state of
    // the unit.
    Removed.Raise(this);
}

void CombatUnit::SetSerial(int32_t value)
{
    serial = value;
}

float CombatUnit::GetHealthFraction()
{
    // A unit without a health object reports 0, which callers cannot tell apart from a fraction of
    // 0.
    return health != nullptr ? health->GetFraction() : 0.0f;
}

int32_t CombatUnit::GetLayer()
{
    return TevraEngine::GameObject::get_layer(TevraEngine::Component::get_gameObject(this));
}

osk::String* CombatUnit::GetTag()
{
    return TevraEngine::Component::get_tag(this);
}

int32_t CombatUnit::GetSubKind()
{
    return subKind;
}

int32_t CombatUnit::GetPickPriority()
{
    // Picking and targeting share this one field, so changing it affects both.
    return targetPriority;
}

TevraEngine::Transform* CombatUnit::GetPickTransform()
{
    return GetTransform();
}

int32_t CombatUnit::GetPickLayer()
{
    return GetLayer();
}

osk::String* CombatUnit::GetPickTag()
{
    return GetTag();
}

OSK_DEFINE_CLASS(CombatUnit, kGameImageName, kGameNamespace)
{
    d.Implements<IDamageable>();
    d.Implements<ITarget>();
    d.Implements<IPickable>();
    OSK_FIELD(Changed);
    OSK_FIELD(Removed);
    OSK_FIELD(targetPriority);
    OSK_FIELD(health);
    OSK_FIELD(kind);
    OSK_FIELD(subKind);
    OSK_FIELD(serial, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(IsInPlay, osk::kVirtual);
    OSK_METHOD(GetStrengthValue, osk::kVirtual);
    OSK_METHOD(GetRating, osk::kVirtual);
    OSK_METHOD(TakeDamage, "sourceSerial", "amount", "point", osk::kVirtual);
    OSK_METHOD(RemoveFromPlay, osk::kVirtual);
    OSK_METHOD(SetSerial, "serial", osk::kVirtual);
    OSK_METHOD(GetHealthFraction);
    OSK_METHOD(GetLayer);
    OSK_METHOD(GetTag);
    OSK_METHOD(GetSubKind);
    OSK_METHOD(GetPickPriority);
    OSK_METHOD(GetPickTransform);
    OSK_METHOD(GetPickLayer);
    OSK_METHOD(GetPickTag);
}
} // namespace Game
