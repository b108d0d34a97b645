#pragma once
// Game.UiSwitchBadge: a badge of two looks, plain and highlighted, over a switch that shows one
// of its children.
#include <cstdint>
#include "Game/Interface/Elements/UiSwitch.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiSwitchBadge : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> first;
    osk::Ref<UiElement> second;
    osk::Ref<UiSwitch> switchElement; // stored as "switch"

    // Shows or hides the plain look and the switch; the highlighted look is hidden either way.
    void Show(bool visible);
    void SetHighlighted(bool highlighted);
    void Select(int32_t index);
};
} // namespace Game
