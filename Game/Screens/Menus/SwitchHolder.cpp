/*
 * Passes a Select call on to the held switch with the index unchanged and unchecked; without a
 * live target the call does nothing.
 */
#include "Game/Screens/Menus/SwitchHolder.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
void SwitchHolder::Ctor()
{
    TevraEngine::ScriptBehaviour::Ctor(this);
}

void SwitchHolder::Select(int32_t index)
{
    if (TevraEngine::Object::op_Implicit(target.Get()))
        target->Select(index);
}

OSK_DEFINE_CLASS(SwitchHolder, kGameImageName, kGameNamespace)
{
    OSK_FIELD(target);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(Select, "index");
}
} // namespace Game
