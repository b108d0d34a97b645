#pragma once
// Game.UiPip: an element with an off look and an on look (either may be missing). Hidden, it
// keeps its value and shows it again when shown.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct UiPip : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<UiElement> offElement;
    osk::Ref<UiElement> onElement;
    bool on;

    bool IsOn();
    // Stores the value only.
    void SetOnRaw(bool value);
    // Stores the value and, while the pip is shown, shows the matching look.
    void SetOn(bool value);

    // Override: the element's own, then the looks: the stored value when shown, none when hidden.
    void SetVisible(bool visible);
};
} // namespace Game
