#pragma once
// Game.UiIconRow: a row of icons of which the first count are shown, spaced evenly and centred
// on the row's origin; one of them can be highlighted.
#include <cstdint>
#include "Game/Interface/Widgets/UiPip.h"
#include "Game/Units/Common/BehaviourBase.h"

namespace Game
{
struct UiIconRow : BehaviourBase
{
    OSK_CLASS(BehaviourBase);

    osk::Ref<osk::Array> icons; // UiPip[], set in the scene
    float spacing;
    int32_t count;

    void SetCount(int32_t shownCount);
    // Icon k is on, the others off.
    void Highlight(int32_t index);
};
} // namespace Game
