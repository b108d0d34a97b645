#pragma once
// Game.UiActiveElement: an element whose game object is active exactly while it is shown, so
// its behaviours and renderers stop with it.
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct UiActiveElement : UiElement
{
    OSK_CLASS(UiElement);

    // Override: the element's own, then the game object's active flag.
    void SetVisible(bool visible);
};
} // namespace Game
