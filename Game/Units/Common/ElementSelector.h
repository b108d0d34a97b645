#pragma once
// Game.ElementSelector: an element that shows exactly one of its child elements. Unlike a
// switch, selecting does not ask whether the selector itself is shown: selecting while hidden
// shows the chosen child.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"

namespace Game
{
struct ElementSelector : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<osk::Array> children; // UiElement[], set in the scene; entries may be empty
    int32_t selected;

    // Override: the element's own, then the selected child when shown, every child hidden when
    // not.
    void SetVisible(bool visible);
    // Child k is shown iff k == index; an index outside the children hides them all and is
    // still stored.
    void Select(int32_t index);
};
} // namespace Game
