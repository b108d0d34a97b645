#pragma once
// Game.UiToggleIcon: a two-state icon: one element shows the off state, another the on state,
// while the icon is shown.
#include "Game/Interface/Elements/UiElement.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiToggleIcon : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<UiElement> offElement;
    osk::Ref<UiElement> onElement;
    bool state;
    bool shown;

    void SetShown(bool value);
    void SetState(bool value);

private:
    void ShowParts();
};
} // namespace Game
