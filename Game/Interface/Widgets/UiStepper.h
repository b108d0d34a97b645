#pragma once
// Game.UiStepper: a panel with a minus and a plus button reporting steps of -1 and +1.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Elements/UiPanel.h"

namespace Game
{
struct UiStepper : UiPanel
{
    OSK_CLASS(UiPanel);

    osk::Event<UiStepper*, int32_t> Stepped;
    osk::Ref<UiButton> minusButton;
    osk::Ref<UiButton> plusButton;

    void Ctor();
    // Minus first; a button that is not set is skipped.
    void SetDisabled(bool value);
    void Start();
    void OnMinusClicked(UiButton* button);
    void OnPlusClicked(UiButton* button);
};
} // namespace Game
