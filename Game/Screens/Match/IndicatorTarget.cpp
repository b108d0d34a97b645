/*
 * Gives followed objects their pooling and a default tracked position, and leaves the marker calls
 * empty for derived kinds to fill in. The manager reaches those calls by virtual dispatch, so an
 * override takes effect without the manager knowing the kind.
 */
#include "Game/Screens/Match/IndicatorTarget.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Game/Units/Common/SceneLookups.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

void IndicatorTarget::Ctor()
{
    BehaviourBase::Ctor();
}

IndicatorTarget* IndicatorTarget::Spawn(IndicatorTarget* prefab, te::Vector3 position, te::Quaternion rotation)
{
    return SpawnPooled<IndicatorTarget>(prefab, position, rotation);
}

void IndicatorTarget::Despawn()
{
    DespawnInactive(this);
}

// Called for each update in which the target is off screen, right after SetOnScreen(false).
void IndicatorTarget::Place(te::Vector3, te::Vector3)
{
}

void IndicatorTarget::SetOnScreen(bool)
{
}

te::Vector3 IndicatorTarget::GetTrackedPosition()
{
    return GetPosition();
}

OSK_DEFINE_CLASS(IndicatorTarget, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Spawn, "prefab", "position", "rotation");
    // The virtual methods are registered in the order the header declares them; keep the two in
    // step.
    OSK_METHOD(Despawn, osk::kVirtual);
    OSK_METHOD(Place, "offset", "direction", osk::kVirtual);
    OSK_METHOD(SetOnScreen, "onScreen", osk::kVirtual);
    OSK_METHOD(GetTrackedPosition, osk::kVirtual);
}
} // namespace Game
