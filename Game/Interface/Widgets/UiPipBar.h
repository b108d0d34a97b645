#pragma once
// Game.UiPipBar: a row of pips showing a count: the first value pips are on. The value survives
// hiding and showing the bar.
#include <cstdint>
#include "Game/Interface/Widgets/UiPip.h"
#include "Game/Interface/Elements/UiWidget.h"

namespace Game
{
struct UiPipBar : UiWidget
{
    OSK_CLASS(UiWidget);

    osk::Ref<osk::Array> pips; // UiPip[], set in the scene
    int32_t value;

    void SetValue(int32_t count);
    // Override: the widget's, which reaches the child elements, then the value again.
    void SetVisible(bool visible);
};

// The UiPip[] class, for declaring pip array fields.
osk::Class* PipArrayClass();
} // namespace Game
