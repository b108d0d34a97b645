#pragma once
// Game.UiSwitch: an element of which only the selected child is shown. The selection is kept
// across hiding: hidden, every child is hidden; shown again, the selected one comes back.
#include <cstdint>
#include "Game/Interface/Elements/UiElement.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct UiSwitch : UiElement
{
    OSK_CLASS(UiElement);

    osk::Ref<osk::ListObject> children; // List<UiElement>, set in the scene; entries may be empty
    int32_t selected;

    void SetVisible(bool visible);
    // Shows child index (while the switch is shown) and hides the others; an index outside the
    // list hides them all and is still stored.
    void Select(int32_t index);
    void HideAll();
};
} // namespace Game
