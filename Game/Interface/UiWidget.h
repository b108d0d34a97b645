#pragma once
// Game.UiWidget: an element whose visibility spreads to the elements on its direct children,
// and through their own overrides further down.
#include "Game/Interface/UiElement.h"

namespace Game
{
struct UiWidget : UiElement
{
    OSK_CLASS(UiElement);

    void SetVisible(bool visible);
};
} // namespace Game
