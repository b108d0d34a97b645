#pragma once
// Game.PageDots: one dot per page of a paged list, the current page's lit.
#include <cstdint>
#include "Game/Interface/Widgets/UiPip.h"
#include "Game/Interface/Elements/UiWidget.h"

namespace Game
{
struct PageDots : UiWidget
{
    OSK_CLASS(UiWidget);

    osk::Ref<osk::Array> dots; // UiPip[]
    int32_t selectedIndex;

    void Ctor();
    int32_t GetSelectedIndex();
    void SetSelectedIndex(int32_t index);
    void Select(int32_t index);
};
} // namespace Game
