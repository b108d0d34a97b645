/*
 * Gives target-taking orders a common virtual SetTarget, which here ignores the unit it is handed.
 */
#include "Game/Units/Orders/TargetOrder.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
void TargetOrder::Ctor()
{
    UnitOrder::Ctor();
}

void TargetOrder::SetTarget(CombatUnit*) {}

OSK_DEFINE_CLASS(TargetOrder, kGameImageName, kGameNamespace)
{
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(SetTarget, "target", osk::kVirtual);
}
} // namespace Game
