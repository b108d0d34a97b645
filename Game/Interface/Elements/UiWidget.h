#pragma once
// Game.UiWidget: an element whose visibility spreads to the elements on its direct children,
// and through their own overrides further down.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct UiWidget : UiElement
{
    OSK_CLASS(UiElement);

    void SetVisible(bool visible);
};

// What a widget's visibility does, for element kinds that spread theirs the same way: the
// element's own layer, then each element on its direct children through their own overrides.
void SetVisibleWithChildren(UiElement* element, bool visible);
} // namespace Game
