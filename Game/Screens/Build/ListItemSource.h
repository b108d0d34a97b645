#pragma once
// Game.ListItemSource: what a paged list shows: how many items there are, and how to fill an item
// button for an absolute index (which may lie past the last item on the last page). The base has
// no items.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"

namespace Game
{
struct ListItemSource : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);

    void Ctor();
    // Virtual, in this order.
    int32_t GetCount();
    void Fill(UiButton* element, int32_t index);
};
} // namespace Game
