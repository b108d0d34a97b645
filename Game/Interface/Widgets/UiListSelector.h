#pragma once
// Game.UiListSelector: a panel that shows one of its items while it is shown. The selection is
// kept while hidden.
#include <cstdint>
#include "Game/Interface/Elements/UiPanel.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct UiListSelector : UiPanel
{
    OSK_CLASS(UiPanel);

    osk::Ref<osk::ListObject> items; // List<UiElement>, set in the scene; entries may be missing
    int32_t selected;

    void Ctor();
    void Select(int32_t index);
    void HideAll();
    // Override: the element's own, then the selected item when shown, none when hidden.
    void SetVisible(bool visible);
};
} // namespace Game
