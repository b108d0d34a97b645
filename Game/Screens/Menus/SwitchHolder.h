#pragma once
// Game.SwitchHolder: holds a switch for scene wiring that can only reach components.
#include <cstdint>
#include "Game/Interface/Elements/UiSwitch.h"

namespace Game
{
struct SwitchHolder : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    osk::Ref<UiSwitch> target;

    void Ctor();
    void Select(int32_t index);
};
} // namespace Game
