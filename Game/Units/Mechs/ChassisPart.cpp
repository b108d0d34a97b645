/*
 * Derives the chassis speed from its upgrade level, and shows or hides the chassis by switching
 * its listed objects and then its listed behaviours.
 */
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Component.h"

namespace Game
{
namespace
{
osk::Class* GameObjectArrayClass()
{
    return osk::GetArrayClass(TevraEngine::GameObject::GetClass(), 1);
}

osk::Class* BehaviourArrayClass()
{
    return osk::GetArrayClass(TevraEngine::Behaviour::GetClass(), 1);
}
} // namespace

void ChassisPart::Ctor()
{
    MechPart::Ctor();
}

float ChassisPart::GetSpeed()
{
    // The bonus is linear, not compounded: a base of 4 at level 3 gives 4 + 4 * 3 * 0.05 = 4.6,
    // and level 0 gives the base itself.
    return baseSpeed + baseSpeed * static_cast<float>(level) * 0.05f;
}

void ChassisPart::SetShown(bool shown)
{
    SetObjectsShown(shownObjects, shown);
    // Comes after the objects, so a chassis without a behaviour list still has its objects
    // switched.
    if (shownBehaviours == nullptr)
        return;
    for (uint64_t i = 0; i < shownBehaviours->length; ++i)
    {
        TevraEngine::Behaviour* behaviour = osk::ArrayElements<TevraEngine::Behaviour*>(shownBehaviours)[i];
        // Skips empty entries so that the rest of the list is still switched.
        if (TevraEngine::Object::op_Implicit(behaviour))
            TevraEngine::Behaviour::set_enabled(behaviour, shown);
    }
}

OSK_DEFINE_CLASS(ChassisPart, kGameImageName, kGameNamespace)
{
    OSK_FIELD(healthShare);
    OSK_FIELD(baseSpeed);
    OSK_FIELD(areaMode);
    OSK_FIELD(shownObjects, osk::TypeIs(&GameObjectArrayClass));
    OSK_FIELD(shownBehaviours, osk::TypeIs(&BehaviourArrayClass));
    OSK_FIELD(level);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(GetSpeed);
    OSK_METHOD(SetShown, "shown", osk::kVirtual);
}
} // namespace Game
