/*
 * Drives one root order from the engine's frame message. The call is virtual, so the order's own
 * override runs, and its result is dropped because nothing else here competes for the frame.
 */
#include "Game/Units/Orders/OrderRunner.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Mechs/Mech.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Time.h"

namespace Game
{
void OrderRunner::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void OrderRunner::Update()
{
    if (TevraEngine::Object::op_Implicit(order))
        osk::CallVirtual<&UnitOrder::Update>(order.Get(), TevraEngine::Time::get_deltaTime());
}

OSK_DEFINE_CLASS(OrderRunner, kGameImageName, kGameNamespace)
{
    OSK_FIELD(unit);
    OSK_FIELD(order);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Update);
}
} // namespace Game
