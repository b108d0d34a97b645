/*
 * Turns the two toggle choices into a preview, stats, a price and a build order. Start runs Setup,
 * which finds the side's resources, factory and registry and subscribes to events; a tap then goes
 * through SelectFirst or SelectSecond to Refresh, which works out what is shown and whether
 * building is allowed. Toggle positions double as catalogue indexes, so both toggle lists must
 * keep the factory's order. Resource and registry events are ignored while the screen is hidden,
 * and OnShown catches up.
 */
#include "Game/Screens/Build/MechBuildScreen.h"
#include "Game/Screens/Build/ListItems.h"
#include "Game/Interface/Elements/ElementParts.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace Game
{
namespace te = TevraEngine;

namespace
{
osk::Class* ToggleListClass()
{
    return osk::GetListClass(UiTapButton::GetClass());
}

osk::Class* LabelMapClass()
{
    return osk::GetDictionaryClass(osk::Corlib().string, ResearchItemButton::GetClass());
}

// The toggle's label: a ResearchItemButton on the toggle's own object.
ResearchItemButton* LabelOf(UiTapButton* toggle)
{
    if (toggle == nullptr)
        return nullptr;
    ResearchItemButton* label = te::Component::GetComponent<ResearchItemButton>(toggle);
    return te::Object::op_Implicit(label) ? label : nullptr;
}

// An index that matches no position, such as the -1 a tap handler gets for an unknown toggle,
// clears the mark on every live toggle.
void MarkSelected(osk::ListObject* toggles, int32_t index)
{
    for (int32_t i = 0; i < ListCount(toggles); ++i)
        if (UiTapButton* toggle = LiveItemAt<UiTapButton>(toggles, i))
            toggle->SetSelected(i == index);
}
} // namespace

void MechBuildScreen::Ctor()
{
    UiScreen::Ctor();
    secondToggles = osk::NewList(ToggleListClass());
    firstToggles = osk::NewList(ToggleListClass());
    labelMap = osk::NewDictionary(LabelMapClass());
    selectedSecond = 0;
    selectedFirst = 0;
}

void MechBuildScreen::Start()
{
    Setup();
}

// The order matters: factory and registry are reached through resources, and the toggle pass at
// the end needs factory, since without it each part is null and no label gets a name or a map
// entry.
void MechBuildScreen::Setup()
{
    if (te::Object::op_Implicit(backButton.Get()))
        backButton->Clicked.Subscribe<&MechBuildScreen::OnBackClicked>(this);
    if (te::Object::op_Implicit(buildButton.Get()))
        buildButton->Clicked.Subscribe<&MechBuildScreen::OnBuildClicked>(this);
    resources = PlayerResources::Instance();
    if (resources != nullptr)
    {
        resources->Changed.Subscribe<&MechBuildScreen::OnResourcesChanged>(this);
        resources->ValueChanged.Subscribe<&MechBuildScreen::OnAmountChanged>(this);
        factory = te::Object::op_Implicit(resources->factory.Get()) ? resources->factory.Get() : nullptr;
        registry = UnitComponentRegistry::FindByTag(te::Component::get_tag(resources));
    }
    if (registry != nullptr)
    {
        registry->ResearchChanged.Subscribe<&MechBuildScreen::OnPartStateChanged>(this);
        registry->ComponentUnlocked.Subscribe<&MechBuildScreen::OnPartUpgraded>(this);
    }
    ForEachToggle(
        [this](UiTapButton* toggle, MechPart* part, bool second)
        {
            if (second)
                toggle->Tapped.Subscribe<&MechBuildScreen::OnSecondTapped>(this);
            else
                toggle->Tapped.Subscribe<&MechBuildScreen::OnFirstTapped>(this);
            // A toggle without a part is already subscribed here, so tapping it still selects it,
            // and Refresh then disables the build button.
            ResearchItemButton* label = LabelOf(toggle);
            if (label == nullptr || part == nullptr)
                return;
            label->SetName(part->displayName);
            // The key is the part's object name, not the displayName on the label, because
            // OnPartStateChanged looks labels up by the record's name.
            osk::String* name = te::Object::get_name(part);
            osk::DictionarySet(labelMap, &name, &label, false);
        });
}

// A missing or destroyed toggle is skipped but keeps its position: with toggle 1 gone, toggle 2 is
// still paired with part 2.
template <class F>
void MechBuildScreen::ForEachToggle(F&& f)
{
    for (bool second : {true, false})
    {
        osk::ListObject* toggles = second ? secondToggles.Get() : firstToggles.Get();
        for (int32_t i = 0; i < ListCount(toggles); ++i)
            if (UiTapButton* toggle = LiveItemAt<UiTapButton>(toggles, i))
                f(toggle, second ? GetSecondPart(i) : GetFirstPart(i), second);
    }
}

MechPart* MechBuildScreen::GetFirstPart(int32_t index)
{
    return factory != nullptr ? factory->GetPartA(index) : nullptr;
}

MechPart* MechBuildScreen::GetSecondPart(int32_t index)
{
    return factory != nullptr ? factory->GetPartB(index) : nullptr;
}

// Needs a non-null part. The upgrade stands in for the id and stats only; cost and the research
// check use the base part. A base part with catalogueIndex 2 whose unlocked upgrade has 7 is
// previewed and ordered as 7, but paid for at the base cost.
MechPart* MechBuildScreen::GetEffectivePart(MechPart* part)
{
    if (te::Object::op_Implicit(part->upgradedVersion.Get()) && registry != nullptr && registry->IsUnlocked(part))
        return part->upgradedVersion;
    return part;
}

int32_t MechBuildScreen::GetEffectiveId(MechPart* part)
{
    return GetEffectivePart(part)->catalogueIndex;
}

int32_t MechBuildScreen::GetSecondStat(MechPart* part)
{
    return GetEffectivePart(part)->stat1;
}

int32_t MechBuildScreen::GetFirstStat1(MechPart* part)
{
    return GetEffectivePart(part)->stat1;
}

int32_t MechBuildScreen::GetFirstStat2(MechPart* part)
{
    return GetEffectivePart(part)->stat2;
}

bool MechBuildScreen::IsAvailable(MechPart* part)
{
    return registry != nullptr && registry->IsResearched(part);
}

// Also called with the current index to redraw it, since an unlock can change the model id behind
// the same index. The index is stored before Refresh, which reads both selections back.
void MechBuildScreen::SelectSecond(int32_t index)
{
    selectedSecond = index;
    MarkSelected(secondToggles, index);
    if (MechPart* part = GetSecondPart(index); part != nullptr && te::Object::op_Implicit(previewStand.Get()))
        previewStand->ShowSecond(GetEffectiveId(part));
    Refresh();
}

void MechBuildScreen::SelectFirst(int32_t index)
{
    selectedFirst = index;
    MarkSelected(firstToggles, index);
    if (MechPart* part = GetFirstPart(index); part != nullptr && te::Object::op_Implicit(previewStand.Get()))
        previewStand->ShowFirst(GetEffectiveId(part));
    Refresh();
}

void MechBuildScreen::Refresh()
{
    MechPart* first = GetFirstPart(selectedFirst);
    MechPart* second = GetSecondPart(selectedSecond);
    if (first == nullptr || second == nullptr)
    {
        // A toggle past the catalogue (or no factory): nothing can be built.
        if (te::Object::op_Implicit(buildButton.Get()))
            buildButton->SetDisabled(true);
        ShowIfPresent(message, false);
        return;
    }
    const bool hasPanel = te::Object::op_Implicit(statsPanel.Get());
    if (hasPanel)
    {
        statsPanel->SetSecondStat(GetSecondStat(second));
        statsPanel->SetFirstStat1(GetFirstStat1(first));
        statsPanel->SetFirstStat2(GetFirstStat2(first));
    }
    // Kept in a field because OnBuildClicked pays this same amount: parts at 100 and 50 give 150
    // for both the check below and the payment.
    cost = first->cost + second->cost;
    // factory is not null here, because GetFirstPart returns a part only through it. The need is
    // asked for by selected index, not by effective id.
    const int32_t supplyNeed = factory->GetDesignStrength(selectedFirst, selectedSecond);
    if (hasPanel)
    {
        statsPanel->SetSupply(supplyNeed);
        statsPanel->SetCost(cost);
    }
    const bool secondAvailable = IsAvailable(second);
    const bool firstAvailable = IsAvailable(first);
    if (te::Object::op_Implicit(previewStand.Get()))
    {
        // The lock goes on the model of the effective id, the one the Select methods show,
        // although availability was asked of the base part.
        previewStand->SetSecondLocked(GetEffectiveId(second), !secondAvailable);
        previewStand->SetFirstLocked(GetEffectiveId(first), !firstAvailable);
    }
    bool enabled = false;
    const char* reason = nullptr;
    // With an unavailable part or no resources, reason stays null: the button is disabled and no
    // message appears.
    if (secondAvailable && firstAvailable && resources != nullptr)
    {
        // Supply is tested first, so when both fall short only the supply text appears: with 3
        // free and 4 needed, money is not looked at. Passing true makes TrySpend only test whether
        // cost can be paid; OnBuildClicked passes false to pay it.
        if (resources->GetFreeSupply() < supplyNeed)
            reason = kNotEnoughSupplyText;
        else if (!osk::CallVirtual<&SideResources::TrySpend>(static_cast<SideResources*>(resources.Get()), cost, true))
            reason = kNotEnoughResourcesText;
        else
            enabled = true;
    }
    if (te::Object::op_Implicit(buildButton.Get()))
        buildButton->SetDisabled(!enabled);
    if (reason != nullptr && te::Object::op_Implicit(message.Get()))
        message->SetText(osk::NewString(reason));
    ShowIfPresent(message, reason != nullptr);
}

// The payment can still fail here, so the order is placed only once TrySpend has succeeded.
// Effective ids are ordered, so an unlocked part is built as its upgrade.
void MechBuildScreen::OnBuildClicked(UiButton*)
{
    MechPart* first = GetFirstPart(selectedFirst);
    MechPart* second = GetSecondPart(selectedSecond);
    if (first == nullptr || second == nullptr || resources == nullptr)
        return;
    if (!osk::CallVirtual<&SideResources::TrySpend>(static_cast<SideResources*>(resources.Get()), cost, false))
        return;
    // A player's orders wait their turn one after another.
    factory->Order(GetEffectiveId(first), GetEffectiveId(second), true);
    Refresh();
}

void MechBuildScreen::RefreshPartLabels()
{
    if (registry == nullptr)
        return;
    ForEachToggle(
        [this](UiTapButton* toggle, MechPart* part, bool)
        {
            if (ResearchItemButton* label = LabelOf(toggle); label != nullptr && part != nullptr)
                label->ShowState(registry->FindResearch(part));
        });
}

// Updates the one label filed under the record's name, then refreshes, since the change may have
// made a selected part available. A record whose name is not in labelMap is ignored.
void MechBuildScreen::OnPartStateChanged(UnitComponentRegistry*, ResearchRecord* record)
{
    if (!IsShown() || record == nullptr || record->name == nullptr)
        return;
    osk::String* name = record->name;
    auto* found = static_cast<ResearchItemButton**>(osk::DictionaryFind(labelMap, &name));
    if (found == nullptr || !te::Object::op_Implicit(*found))
        return;
    (*found)->ShowState(record);
    Refresh();
}

// Selects the same index again because Refresh alone would not switch the preview to the upgraded
// model. Parts not selected need nothing here: their effective id is worked out when they are
// chosen.
void MechBuildScreen::OnPartUpgraded(UnitComponentRegistry*, te::Object* part)
{
    if (!IsShown() || part == nullptr)
        return;
    if (MechPart* second = GetSecondPart(selectedSecond); second != nullptr && te::Object::op_Equality(second, part))
        SelectSecond(selectedSecond);
    if (MechPart* first = GetFirstPart(selectedFirst); first != nullptr && te::Object::op_Equality(first, part))
        SelectFirst(selectedFirst);
}

void MechBuildScreen::OnFirstTapped(UiTapButton* toggle)
{
    SelectFirst(LiveIndexOf(firstToggles, toggle));
}

void MechBuildScreen::OnSecondTapped(UiTapButton* toggle)
{
    SelectSecond(LiveIndexOf(secondToggles, toggle));
}

void MechBuildScreen::RefreshIfShown()
{
    if (IsShown())
        Refresh();
}

void MechBuildScreen::OnResourcesChanged(PlayerResources*)
{
    RefreshIfShown();
}

void MechBuildScreen::OnAmountChanged(ResourceCounterBase*, int32_t)
{
    RefreshIfShown();
}

void MechBuildScreen::OnBackClicked(UiButton*)
{
    GoBack(this);
}

void MechBuildScreen::Open()
{
    OpenPage(this, kPageName);
}

// The selections come before SetEnabled, so the stand already holds the current effective ids when
// it starts to show models. RefreshPartLabels then rereads the research state that changed while
// the screen was hidden.
void MechBuildScreen::OnShown()
{
    SelectSecond(selectedSecond);
    SelectFirst(selectedFirst);
    if (te::Object::op_Implicit(previewStand.Get()))
        previewStand->SetEnabled(true);
    RefreshPartLabels();
    Refresh();
}

void MechBuildScreen::OnHidden()
{
    if (te::Object::op_Implicit(previewStand.Get()))
        previewStand->SetEnabled(false);
}

// Fields marked kNotSerialized get their values at run time from Ctor, Setup, the Select methods
// and Refresh; the others can come from the scene.
OSK_DEFINE_CLASS(MechBuildScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(backButton);
    OSK_FIELD(buildButton);
    OSK_FIELD(previewStand);
    OSK_FIELD(statsPanel);
    OSK_FIELD(message);
    OSK_FIELD(secondToggles, osk::TypeIs(&ToggleListClass));
    OSK_FIELD(firstToggles, osk::TypeIs(&ToggleListClass));
    OSK_FIELD(selectedSecond, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(selectedFirst, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(resources, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(labelMap, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&LabelMapClass));
    OSK_FIELD(cost, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(Setup);
    OSK_METHOD(Refresh);
    OSK_METHOD(OnBuildClicked, "button");
    OSK_METHOD(SelectFirst, "index");
    OSK_METHOD(SelectSecond, "index");
    OSK_METHOD(RefreshPartLabels);
    OSK_METHOD(OnPartUpgraded, "sender", "part");
    OSK_METHOD(OnPartStateChanged, "sender", "record");
    OSK_METHOD(OnFirstTapped, "toggle");
    OSK_METHOD(OnSecondTapped, "toggle");
    OSK_METHOD(RefreshIfShown);
    OSK_METHOD(OnResourcesChanged, "sender");
    OSK_METHOD(OnAmountChanged, "counter", "value");
    OSK_METHOD(OnBackClicked, "button");
    OSK_METHOD(Open);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
    OSK_METHOD(GetFirstPart, "index");
    OSK_METHOD(GetSecondPart, "index");
    OSK_METHOD(GetEffectiveId, "part");
    OSK_METHOD(GetSecondStat, "part");
    OSK_METHOD(GetFirstStat1, "part");
    OSK_METHOD(GetFirstStat2, "part");
    OSK_METHOD(GetEffectivePart, "part");
    OSK_METHOD(IsAvailable, "part");
}
} // namespace Game
