#pragma once
// Game.IconSwitchLook: a button look that shows one of the icons of a switch (a sound button's
// loudspeaker on or off); the button's owner selects which.
#include <cstdint>
#include "Game/Interface/Widgets/ButtonLook.h"
#include "Game/Interface/Elements/UiSwitch.h"

namespace Game
{
struct IconSwitchLook : ButtonLook
{
    OSK_CLASS(ButtonLook);

    osk::Ref<UiSwitch> icons;

    void Ctor();
    // Override.
    void SetVisible(bool visible);
    void Select(int32_t index);
    // The selected icon; -1 without a switch.
    int32_t GetSelected();
};
} // namespace Game
