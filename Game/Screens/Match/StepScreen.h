#pragma once
// Game.StepScreen: a page with minus and plus buttons and an eight-icon bar: the buttons raise
// Stepped with -1 and +1, and the bar shows a level from 0 to 1 in eighths.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Game/Interface/Elements/UiScreen.h"

namespace Game
{
struct StepScreen : UiScreen
{
    OSK_CLASS(UiScreen);

    static constexpr int32_t kBarIcons = 8;

    osk::Event<StepScreen*, int32_t> Stepped;
    osk::Ref<UiPipBar> bar;
    osk::Ref<UiButton> minusButton;
    osk::Ref<UiButton> plusButton;

    void Ctor();
    void Start();
    void Setup();
    void OnMinusClicked(UiButton* button);
    void OnPlusClicked(UiButton* button);
    // Lights the level's share of the eight icons, to the nearest (halves to even).
    void SetLevel(float level);
};
} // namespace Game
