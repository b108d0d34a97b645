#include "Game/Units/Orders/UnitOrder.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void UnitOrder::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

bool UnitOrder::Update(float dt)
{
    if (!TevraEngine::Object::op_Implicit(subOrder))
        return false;
    return osk::CallVirtual<&UnitOrder::Update>(subOrder.Get(), dt);
}

void UnitOrder::Destroy(UnitOrder* order)
{
    TevraEngine::Object::Destroy(order);
}

bool UnitOrder::HasUnit()
{
    if (!TevraEngine::Object::op_Implicit(unit))
        unit = TevraEngine::Component::GetComponent<Mech>(this);
    return TevraEngine::Object::op_Implicit(unit);
}

bool UnitOrder::MoverHasPath()
{
    return HasUnit() && TevraEngine::Object::op_Implicit(unit->mover) &&
           osk::CallVirtual<&UnitMover::HasPath>(unit->mover.Get());
}

OSK_DEFINE_CLASS(UnitOrder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(subOrder);
    OSK_METHOD_NAMED(".ctor", Ctor);
    // Not "Update" for scripts: that name is the engine's per-frame message, which takes no
    // arguments, and an order is ticked by its runner with the frame's time instead.
    OSK_METHOD_NAMED("UpdateOrder", Update, "dt", osk::kVirtual);
    OSK_METHOD(Destroy, "order");
    OSK_METHOD(HasUnit);
    OSK_METHOD(MoverHasPath);
}
} // namespace Game
