/*
 * Keeps one state number per item and turns it into which of the item's label and button is shown.
 * SetItemState stores and applies a state, and SetVisible applies all the stored ones again after
 * showing the children. Bars, texts and numbers are set separately and are not stored in the
 * panel. Clicks on the buttons come back as ItemClicked with the item's index, so the button list
 * and the arrays must share one order.
 */
#include "Game/Screens/Build/ItemStatePanel.h"
#include "Game/Screens/Build/ListItems.h"
#include <string>
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/UiWidget.h"
#include "Game/Units/Common/GameImage.h"
#include "Game/Units/Common/PatternText.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ButtonListClass()
{
    return osk::GetListClass(UiButton::GetClass());
}
osk::Class* BarArrayClass()
{
    return osk::GetArrayClass(UiPipBar::GetClass(), 1);
}
osk::Class* LabelArrayClass()
{
    return osk::GetArrayClass(UiLabel::GetClass(), 1);
}
osk::Class* StateArrayClass()
{
    return osk::GetArrayClass(osk::Corlib().int32, 1);
}

// Items past the panel's arrays are a fault of the scene: reported, nothing touched.
bool CheckItem(ItemStatePanel* panel, int32_t item)
{
    // Tests run in this order so that a null array is never read and a negative item is refused
    // before the cast to unsigned. The length of itemStates alone decides which items exist.
    const bool ok = panel->itemStates != nullptr && item >= 0 && static_cast<uint64_t>(item) < panel->itemStates->length;
    if (!ok)
        te::Debug::LogError(osk::NewString("ItemStatePanel " + osk::ToUtf8(te::Object::get_name(panel)) +
                                           " has no item " + std::to_string(item)));
    return ok;
}
} // namespace

void ItemStatePanel::Ctor()
{
    UiPanel::Ctor();
    itemButtons = osk::NewList(ButtonListClass());
}

void ItemStatePanel::Start()
{
    Setup();
}

void ItemStatePanel::Setup()
{
    for (int32_t i = 0; itemButtons != nullptr && i < itemButtons->size; ++i)
        if (UiButton* button = LiveItemAt<UiButton>(itemButtons, i))
            button->Clicked.Subscribe<&ItemStatePanel::OnItemButtonClicked>(this);
}

void ItemStatePanel::OnItemButtonClicked(UiButton* button)
{
    // Without listeners the search for the button's position is skipped.
    if (!ItemClicked.HasHandlers())
        return;
    const int32_t position = LiveIndexOf(itemButtons, button);
    // A button that is not found in the list raises nothing, so listeners do not receive a
    // negative item.
    if (position >= 0)
        ItemClicked.Raise(this, position);
}

bool ItemStatePanel::IsVisible()
{
    // Names UiElement's version directly, so an override in UiPanel would not take part in the
    // answer.
    return UiElement::IsVisible();
}

void ItemStatePanel::SetVisible(bool visible)
{
    // The children must be switched first: showing spreads to labels and buttons alike, and the
    // states applied below then hide the one that does not belong. In the reverse order both could
    // end up visible.
    SetVisibleWithChildren(this, visible);
    if (!visible || itemStates == nullptr)
        return;
    for (int32_t i = 0; static_cast<uint64_t>(i) < itemStates->length; ++i)
        SetItemState(i, osk::ArrayElements<int32_t>(itemStates)[i]);
}

void ItemStatePanel::SetItemState(int32_t item, int32_t state)
{
    if (!CheckItem(this, item))
        return;
    // Stored before the parts are looked up, so an item with no label or button still remembers
    // its state.
    osk::ArrayElements<int32_t>(itemStates)[item] = state;
    UiLabel* label = LiveArrayItemAt<UiLabel>(itemLabels, item);
    UiButton* button = LiveItemAt<UiButton>(itemButtons, item);
    const bool known = state >= 0 && state <= 3;
    // State 2 shows the label and hides the button, and state 3 does the opposite with the button
    // disabled. A value outside 0 to 3, such as 7, hides both.
    ShowIfPresent(label, state == 1 || state == 2);
    ShowIfPresent(button, state == 0 || state == 3);
    if (button != nullptr)
        button->SetDisabled(state == 3);
    // Only state 2 writes the text. A later change to state 1 shows the label with this text still
    // in it until SetItemText replaces it.
    if (state == 2 && label != nullptr)
        label->SetText(osk::NewString(kTopLevelText));
    if (!known && button != nullptr)
        button->SetDisabled(false);
}

void ItemStatePanel::SetItemBar(int32_t item, int32_t lit)
{
    // A missing bar is passed over without a report, unlike an unknown item in SetItemState, so a
    // panel may leave out parts it does not use.
    if (UiPipBar* bar = LiveArrayItemAt<UiPipBar>(itemBars, item))
        bar->SetValue(lit);
}

void ItemStatePanel::SetItemText(int32_t item, osk::String* text)
{
    // Writes to the same label that state 2 fills, so a text set earlier is lost when that state
    // is applied, also when the panel is shown again.
    if (UiLabel* label = LiveArrayItemAt<UiLabel>(itemLabels, item))
        label->SetText(text);
}

void ItemStatePanel::SetItemNumber(int32_t item, int32_t value)
{
    UiLabel* label = LiveArrayItemAt<UiLabel>(itemNumberLabels, item);
    if (label == nullptr)
        return;
    // If no text comes back from the pattern, the label keeps its previous number.
    if (osk::String* text = FillPattern(this, "ItemStatePanel", osk::NewString(kNumberFormat), value))
        label->SetText(text);
}

OSK_DEFINE_CLASS(ItemStatePanel, kGameImageName, kGameNamespace)
{
    OSK_FIELD(ItemClicked);
    OSK_FIELD(itemButtons, osk::TypeIs(&ButtonListClass));
    OSK_FIELD(itemBars, osk::TypeIs(&BarArrayClass));
    OSK_FIELD(itemLabels, osk::TypeIs(&LabelArrayClass));
    OSK_FIELD(itemNumberLabels, osk::TypeIs(&LabelArrayClass));
    OSK_FIELD(itemStates, osk::TypeIs(&StateArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnItemButtonClicked, "button");
    OSK_METHOD(IsVisible, osk::kVirtual);
    OSK_METHOD(SetVisible, "visible", osk::kVirtual);
    OSK_METHOD(SetItemState, "item", "state");
    OSK_METHOD(SetItemBar, "item", "lit");
    OSK_METHOD(SetItemText, "item", "text");
    OSK_METHOD(SetItemNumber, "item", "value");
}
} // namespace Game
