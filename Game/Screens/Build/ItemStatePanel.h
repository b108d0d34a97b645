#pragma once
// Game.ItemStatePanel: a panel of items, each with a button, a bar, a label and a number, shown in
// one of four states: 0 the button, 1 the label, 2 the label with the top-level text, 3 the button
// disabled. States set while the panel is hidden take effect when it shows.
#include <cstdint>
#include "Game/Interface/Widgets/UiButton.h"
#include "Game/Interface/Text/UiLabel.h"
#include "Game/Interface/Elements/UiPanel.h"
#include "Game/Interface/Widgets/UiPipBar.h"
#include "Platform/ScriptRuntime/Collections.h"

namespace Game
{
struct ItemStatePanel : UiPanel
{
    OSK_CLASS(UiPanel);

    static constexpr const char* kTopLevelText = "Max";
    static constexpr const char* kNumberFormat = "{0}";

    osk::Event<ItemStatePanel*, int32_t> ItemClicked; // (panel, item)
    osk::Ref<osk::ListObject> itemButtons;            // List<UiButton>
    osk::Ref<osk::Array> itemBars;                    // UiPipBar[]
    osk::Ref<osk::Array> itemLabels;                  // UiLabel[]
    osk::Ref<osk::Array> itemNumberLabels;            // UiLabel[]
    osk::Ref<osk::Array> itemStates;                  // int[]

    void Ctor();
    void Start();
    void Setup();
    void OnItemButtonClicked(UiButton* button);
    // Overrides: the panel's own visibility; showing spreads to the children and applies every
    // stored state again.
    bool IsVisible();
    void SetVisible(bool visible);
    void SetItemState(int32_t item, int32_t state);
    void SetItemBar(int32_t item, int32_t lit);
    void SetItemText(int32_t item, osk::String* text);
    void SetItemNumber(int32_t item, int32_t value);
};
} // namespace Game
