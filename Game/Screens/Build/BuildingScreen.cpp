/*
 * Routes input and change events to the list provider of the selected tab. Setup subscribes to the
 * resources, tabs, item buttons and back button. A tapped tab goes through SelectTab, which stores
 * the index, marks the tabs, attaches the provider and has it configure every item button. The
 * stored index is the shared state: clicks and refreshes look up the provider from it each time,
 * so tabs and providers must be in the same order.
 */
#include "Game/Screens/Build/BuildingScreen.h"
#include "Game/Screens/Build/ListItems.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* TabListClass()
{
    return osk::GetListClass(UiTapButton::GetClass());
}
osk::Class* ButtonListClass()
{
    return osk::GetListClass(UiButton::GetClass());
}
osk::Class* ProviderArrayClass()
{
    return osk::GetArrayClass(BuildingListProvider::GetClass(), 1);
}
} // namespace

void BuildingScreen::Ctor()
{
    UiScreen::Ctor();
    // The lists start empty, not null, because the loops below read their size without a null
    // test.
    tabs = osk::NewList(TabListClass());
    itemButtons = osk::NewList(ButtonListClass());
    selectedTab = 0;
}

void BuildingScreen::Start()
{
    Setup();
}

void BuildingScreen::Setup()
{
    resources = PlayerResources::Instance();
    if (te::Object::op_Implicit(resources.Get()))
        resources->ValueChanged.Subscribe<&BuildingScreen::OnAmountChanged>(this);
    // Empty or destroyed entries are skipped but keep their place, so a gap does not shift the
    // later tabs against their providers.
    for (int32_t i = 0; i < tabs->size; ++i)
        if (UiTapButton* tab = LiveItemAt<UiTapButton>(tabs, i))
            tab->Tapped.Subscribe<&BuildingScreen::OnTabTapped>(this);
    for (int32_t i = 0; i < itemButtons->size; ++i)
        if (UiButton* button = LiveItemAt<UiButton>(itemButtons, i))
            button->Clicked.Subscribe<&BuildingScreen::OnItemClicked>(this);
    if (te::Object::op_Implicit(backButton.Get()))
        backButton->Clicked.Subscribe<&BuildingScreen::OnBackClicked>(this);
}

BuildingListProvider* BuildingScreen::GetSelectedProvider()
{
    // An index without a provider is a normal case, answered with null. Callers test for it and
    // then do nothing with the provider.
    if (providers == nullptr || selectedTab < 0 || static_cast<uint64_t>(selectedTab) >= providers->length)
        return nullptr;
    BuildingListProvider* provider = osk::ArrayElements<BuildingListProvider*>(providers)[selectedTab];
    return te::Object::op_Implicit(provider) ? provider : nullptr;
}

void BuildingScreen::OnTabTapped(UiTapButton* tab)
{
    // The position in the list is the tab's identity, and it is also the index used for the
    // provider.
    SelectTab(LiveIndexOf(tabs, tab));
}

void BuildingScreen::SelectTab(int32_t index)
{
    // Set first, because GetSelectedProvider and RefreshItems below both read it.
    selectedTab = index;
    // Every tab is set, not just the new one: with three tabs and index 1 they get false, true,
    // false. This clears the old selection and makes that tab tappable again.
    for (int32_t i = 0; i < tabs->size; ++i)
        if (UiTapButton* tab = LiveItemAt<UiTapButton>(tabs, i))
            tab->SetSelected(i == index);
    // Attach lets the provider switch the no-building message before the items are filled.
    if (BuildingListProvider* provider = GetSelectedProvider())
        osk::CallVirtual<&BuildingListProvider::Attach>(provider, this);
    RefreshItems();
}

void BuildingScreen::OnItemClicked(UiButton* button)
{
    // The provider receives the button's position in itemButtons, the same index that RefreshItem
    // passes to ConfigureItem.
    if (BuildingListProvider* provider = GetSelectedProvider())
        osk::CallVirtual<&BuildingListProvider::OnItemClicked>(provider, LiveIndexOf(itemButtons, button));
}

void BuildingScreen::RefreshItems()
{
    for (int32_t i = 0; i < itemButtons->size; ++i)
        RefreshItem(i);
}

void BuildingScreen::RefreshItem(int32_t index)
{
    BuildingListProvider* provider = GetSelectedProvider();
    UiButton* button = LiveItemAt<UiButton>(itemButtons, index);
    // Without a provider or a live button nothing is configured, and the button keeps its last
    // look.
    if (provider != nullptr && button != nullptr)
        osk::CallVirtual<&BuildingListProvider::ConfigureItem>(provider, index, button);
}

void BuildingScreen::RefreshIfShown()
{
    if (IsShown())
        RefreshItems();
}

void BuildingScreen::OnAmountChanged(ResourceCounterBase*, int32_t)
{
    // The new amount is not used: each item's affordability is asked again through the provider,
    // which also takes a spending lock into account.
    RefreshIfShown();
}

void BuildingScreen::ShowMessage(bool show, osk::String* text)
{
    if (!te::Object::op_Implicit(message.Get()))
        return;
    // The text is left alone when hiding, so callers may pass null with false, as
    // BuildingListProvider::Attach does.
    if (show)
        message->SetText(text);
    ShowIfPresent(message, show);
}

void BuildingScreen::OnShown()
{
    if (te::Object::op_Implicit(activeWhileShown.Get()))
        te::Behaviour::set_enabled(activeWhileShown, true);
    // Selecting the same tab again brings everything up to date, since resource and item changes
    // are not drawn while the screen is hidden. On first showing this selects tab 0, set in the
    // constructor.
    SelectTab(selectedTab);
}

void BuildingScreen::OnHidden()
{
    if (te::Object::op_Implicit(activeWhileShown.Get()))
        te::Behaviour::set_enabled(activeWhileShown, false);
}

void BuildingScreen::OnBackClicked(UiButton*)
{
    GoBack(this);
}

void BuildingScreen::Open()
{
    OpenPage(this, kPageName);
}

OSK_DEFINE_CLASS(BuildingScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(backButton);
    OSK_FIELD(tabs, osk::TypeIs(&TabListClass));
    OSK_FIELD(itemButtons, osk::TypeIs(&ButtonListClass));
    OSK_FIELD(message);
    OSK_FIELD(providers, osk::TypeIs(&ProviderArrayClass));
    OSK_FIELD(activeWhileShown);
    OSK_FIELD(resources, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(selectedTab, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(OnTabTapped, "tab");
    OSK_METHOD(SelectTab, "index");
    OSK_METHOD(OnItemClicked, "button");
    OSK_METHOD(RefreshItems);
    OSK_METHOD(RefreshItem, "index");
    OSK_METHOD(RefreshIfShown);
    OSK_METHOD(OnAmountChanged, "counter", "value");
    OSK_METHOD(ShowMessage, "show", "text");
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
    OSK_METHOD(OnBackClicked, "button");
    OSK_METHOD(Open);
    OSK_METHOD(GetSelectedProvider);
}
} // namespace Game
