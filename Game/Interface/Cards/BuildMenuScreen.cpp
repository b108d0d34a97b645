/*
 * Shows the products of one category on a row of slot buttons and builds the tapped one on a given
 * site. Start finds the player's account, factory and registry and subscribes to their events;
 * OpenFor sets the site and opens the page. Tabs, resource changes and building changes all end in
 * Refresh, which works out every slot anew from the current category. OrderSlot resolves the
 * tapped button through the same category, so a tap orders what the slot shows. Previews and
 * levels are arrays parallel to the factory's prefabs, while categories runs parallel to the tabs.
 */
#include "Game/Interface/Cards/BuildMenuScreen.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Cards/SlotCard.h"
#include "Game/Screens/Build/ListItems.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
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
osk::Class* SlotListClass()
{
    return osk::GetListClass(UiButton::GetClass());
}
osk::Class* CategoryArrayClass()
{
    return osk::GetArrayClass(BuildCategory::GetClass(), 1);
}
osk::Class* LevelArrayClass()
{
    return osk::GetArrayClass(BuildLevel::GetClass(), 1);
}
osk::Class* PreviewArrayClass()
{
    return osk::GetArrayClass(PreviewModel::GetClass(), 1);
}
} // namespace

void BuildMenuScreen::Ctor()
{
    UiScreen::Ctor();
    categoryTabs = osk::NewList(TabListClass());
    slotButtons = osk::NewList(SlotListClass());
    // The first opening shows the first tab; later ones return to the tab last chosen.
    currentCategory = 0;
}

void BuildMenuScreen::Start()
{
    account = PlayerResources::Instance();
    if (account != nullptr)
    {
        account->ValueChanged.Subscribe<&BuildMenuScreen::OnResourcesChanged>(this);
        // The account's tag selects the factory and registry, so all three belong to the same
        // side. Without an account both stay unset and the slots come up empty.
        osk::String* tag = te::Component::get_tag(account);
        factory = UnitFactory::FindByTag(tag);
        registry = UnitComponentRegistry::FindByTag(tag);
    }
    if (registry != nullptr)
    {
        registry->BuildingAdded.Subscribe<&BuildMenuScreen::OnBuildingAdded>(this);
        registry->BuildingRemoved.Subscribe<&BuildMenuScreen::OnBuildingRemoved>(this);
    }
    if (te::Object::op_Implicit(closeButton.Get()))
        closeButton->Clicked.Subscribe<&BuildMenuScreen::OnCloseClicked>(this);
    if (factory != nullptr)
    {
        const int32_t count = factory->GetPrefabCount();
        // One entry per prefab, at the prefab's own index. Products without a preview leave their
        // entry null, so the indices still match what IndexOfProduct returns in GetPreview.
        previews = osk::NewArray(PreviewModel::GetClass(), count);
        te::Transform* own = te::Component::get_transform(this);
        for (int32_t i = 0; i < count; ++i)
        {
            TunedBehaviour* product = LiveArrayItemAt<TunedBehaviour>(factory->prefabs, i);
            if (product == nullptr || !te::Object::op_Implicit(product->previewPrefab.Get()))
                continue;
            PreviewModel* copy = product->previewPrefab->SpawnCopy(te::Transform::get_position(own),
                                                                   te::Transform::get_rotation(own));
            if (copy == nullptr)
                continue;
            // The copies are made once and kept inactive; Refresh hands them to the cards.
            osk::CallVirtual<&BehaviourBase::SetActive>(copy, false);
            osk::SetArrayElement(previews, i, copy);
        }
    }
    // One handler serves all slots: OrderSlot finds the index from the button it is given. The
    // order of slotButtons is thus the slot order of the categories.
    for (int32_t i = 0; i < ListCount(slotButtons); ++i)
        if (UiButton* button = LiveItemAt<UiButton>(slotButtons, i); te::Object::op_Implicit(button))
            button->Clicked.Subscribe<&BuildMenuScreen::OrderSlot>(this);
    for (int32_t i = 0; i < ListCount(categoryTabs); ++i)
        if (UiTapButton* tab = LiveItemAt<UiTapButton>(categoryTabs, i); te::Object::op_Implicit(tab))
            tab->Tapped.Subscribe<&BuildMenuScreen::OnCategoryTapped>(this);
}

void BuildMenuScreen::OpenFor(BuildSite* target)
{
    // Set before the page opens, because OrderSlot needs the site as soon as a slot can be tapped.
    site = target;
    OpenPage(this, kPageName);
}

void BuildMenuScreen::OnResourcesChanged(ResourceCounterBase*, int32_t)
{
    RefreshIfShown();
}

void BuildMenuScreen::OnBuildingAdded(UnitComponentRegistry*, te::Object*)
{
    RefreshIfShown();
}

void BuildMenuScreen::OnBuildingRemoved(UnitComponentRegistry*, te::Object*)
{
    RefreshIfShown();
}

void BuildMenuScreen::RefreshIfShown()
{
    // Changes that arrive while hidden can be skipped, since OnShown refreshes everything.
    if (IsShown())
        Refresh();
}

void BuildMenuScreen::OnShown()
{
    if (te::Object::op_Implicit(activeWhileShown.Get()))
        te::Behaviour::set_enabled(activeWhileShown, true);
    // Selecting the current category again restores the tab highlight and catches up on changes
    // made while the screen was hidden.
    SelectCategory(currentCategory);
}

void BuildMenuScreen::OnHidden()
{
    if (te::Object::op_Implicit(activeWhileShown.Get()))
        te::Behaviour::set_enabled(activeWhileShown, false);
}

void BuildMenuScreen::OnCategoryTapped(UiTapButton* tab)
{
    // The tab's position in categoryTabs is the category index, so tabs and categories must be
    // kept in the same order.
    SelectCategory(LiveIndexOf(categoryTabs, tab));
}

void BuildMenuScreen::SelectCategory(int32_t index)
{
    // Must be set before Refresh, which reads the category from this field.
    currentCategory = index;
    for (int32_t i = 0; i < ListCount(categoryTabs); ++i)
        if (UiTapButton* tab = LiveItemAt<UiTapButton>(categoryTabs, i); te::Object::op_Implicit(tab))
            tab->SetSelected(i == index);
    Refresh();
}

TunedBehaviour* BuildMenuScreen::GetSlotProduct(int32_t index)
{
    BuildCategory* category = LiveArrayItemAt<BuildCategory>(categories, currentCategory);
    int32_t id = 0;
    // An empty slot or a missing factory is a normal case and returns null quietly. Only an id the
    // factory cannot resolve is reported, below.
    if (category == nullptr || factory == nullptr || !category->TryGetProduct(index, id))
        return nullptr;
    TunedBehaviour* product = factory->GetPrefab(id);
    if (!te::Object::op_Implicit(product))
    {
        te::Debug::LogError(osk::NewString("BuildMenuScreen " + osk::ToUtf8(te::Object::get_name(this)) +
                                           ": category " + std::to_string(currentCategory) + " lists product " +
                                           std::to_string(id) + ", which the unit factory does not make"));
        return nullptr;
    }
    return product;
}

PreviewModel* BuildMenuScreen::GetPreview(TunedBehaviour* product)
{
    return factory != nullptr ? LiveArrayItemAt<PreviewModel>(previews, factory->IndexOfProduct(product->productId)) : nullptr;
}

BuildLevel* BuildMenuScreen::GetLevel(TunedBehaviour* product)
{
    // Looked up by the product's index in the factory, not by slot or id: levels has to follow the
    // order of the factory's prefabs.
    return factory != nullptr ? LiveArrayItemAt<BuildLevel>(levels, factory->IndexOfProduct(product->productId)) : nullptr;
}

bool BuildMenuScreen::IsRequirementMet(TunedBehaviour* product)
{
    if (!te::Object::op_Implicit(product->requiredBuilding.Get()))
        return true;
    // With no registry a required building counts as not built, so the product stays locked.
    return registry != nullptr && registry->HasBuilding(product->requiredBuilding);
}

bool BuildMenuScreen::IsTaken(TunedBehaviour* product)
{
    // Applies only to products limited to a single instance. With no registry the product counts
    // as not taken, the opposite default to IsRequirementMet.
    return product->singleInstance && registry != nullptr && registry->HasBuilding(product);
}

void BuildMenuScreen::Refresh()
{
    BuildCategory* category = LiveArrayItemAt<BuildCategory>(categories, currentCategory);
    const int32_t count = category != nullptr ? category->GetCount() : 0;
    for (int32_t i = 0; i < ListCount(slotButtons); ++i)
    {
        UiButton* button = LiveItemAt<UiButton>(slotButtons, i);
        if (!te::Object::op_Implicit(button))
            continue;
        // Slots past the end of the category are hidden: with 3 products and 6 buttons, buttons 3
        // to 5 disappear. A slot whose id cannot be resolved is hidden too.
        TunedBehaviour* product = i < count ? GetSlotProduct(i) : nullptr;
        if (product == nullptr)
        {
            osk::CallVirtual<&UiElement::SetVisible>(button, false);
            continue;
        }
        osk::CallVirtual<&UiElement::SetVisible>(button, true);
        const bool requirementMet = IsRequirementMet(product);
        const bool taken = IsTaken(product);
        // Only a look that is a SlotCard is filled in. A button with another look skips this block
        // but still gets its disabled state below.
        if (auto* card = static_cast<SlotCard*>(osk::IsInstance(PresentLook(button->look), SlotCard::GetClass())))
        {
            // A product without a level entry keeps the card's level; it still shows its name,
            // cost and model.
            if (BuildLevel* entry = GetLevel(product))
                card->SetLevel(entry->level, entry->pips);
            card->SetPreview(GetPreview(product));
            // The selected state of a card marks a single-instance product that already stands.
            osk::CallVirtual<&ButtonLook::SetSelected>(card, taken);
            card->SetCost(product->cost);
            card->SetName(product->caption);
        }
        // Starts from disabled, so a slot opens up only when the requirement is met, the product
        // is not taken, an account exists and the trial spend succeeds.
        bool disabled = true;
        if (requirementMet && !taken && account != nullptr)
            disabled = !osk::CallVirtual<&SideResources::TrySpend>(account.Get(), product->cost, true);
        button->SetDisabled(disabled);
    }
}

void BuildMenuScreen::OrderSlot(UiButton* button)
{
    TunedBehaviour* product = GetSlotProduct(LiveIndexOf(slotButtons, button));
    // A product is returned only when the factory exists, so factory needs no test of its own
    // before SpawnUnit.
    if (!te::Object::op_Implicit(site.Get()) || product == nullptr || account == nullptr)
        return;
    SideResources* payer = account;
    // Paid only once the structure stands: a site destroyed, occupied or of the other side makes
    // the factory refuse, and the player keeps the money.
    if (!osk::CallVirtual<&SideResources::TrySpend>(payer, product->cost, true))
        return;
    if (!factory->SpawnUnit(product->productId, site, 0))
        return;
    if (!osk::CallVirtual<&SideResources::TrySpend>(payer, product->cost, false))
    {
        // Something the placement set off took the money (or locked spending): the structure
        // does not stand for free, it leaves play again and the site is free once more.
        te::Debug::LogError(osk::NewString("BuildMenuScreen: " + osk::ToUtf8(product->caption) +
                                           " could no longer be paid for and is removed again"));
        RemoveUnpaid(site);
        return;
    }
    // Reached only after payment. Each earlier return leaves the screen open, so the player can
    // choose again.
    Close();
}

void BuildMenuScreen::RemoveUnpaid(BuildSite* target)
{
    // Read before the site is cleared below, as it is the only link from here to the structure
    // just placed.
    te::GameObject* occupant = target->occupant;
    TunedBehaviour* structure =
        te::Object::op_Implicit(occupant) ? te::GameObject::GetComponent<TunedBehaviour>(occupant) : nullptr;
    if (te::Object::op_Implicit(structure))
        osk::CallVirtual<&CombatUnit::RemoveFromPlay>(static_cast<CombatUnit*>(structure));
    // Runs even when no structure was found, so the site ends up free either way. The typed null
    // matches the parameter SetOccupant takes.
    osk::CallVirtual<&BuildSite::SetOccupant>(target, static_cast<CombatUnit*>(nullptr));
}

void BuildMenuScreen::OnCloseClicked(UiButton*)
{
    Close();
}

void BuildMenuScreen::Close()
{
    // Only navigates back: site and currentCategory keep their values, and OpenFor replaces the
    // site next time.
    GoBack(this);
}

OSK_DEFINE_CLASS(BuildMenuScreen, kGameImageName, kGameNamespace)
{
    OSK_FIELD(closeButton);
    OSK_FIELD(categoryTabs, osk::TypeIs(&TabListClass));
    OSK_FIELD(slotButtons, osk::TypeIs(&SlotListClass));
    OSK_FIELD(activeWhileShown);
    OSK_FIELD(categories, osk::TypeIs(&CategoryArrayClass));
    OSK_FIELD(levels, osk::TypeIs(&LevelArrayClass));
    // The fields marked as not serialized are filled at run time by the constructor, Start,
    // OpenFor and SelectCategory; the ones above are stored with the screen.
    OSK_FIELD(site, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(account, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(factory, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(registry, osk::kPrivate, osk::kNotSerialized);
    OSK_FIELD(previews, osk::kPrivate, osk::kNotSerialized, osk::TypeIs(&PreviewArrayClass));
    OSK_FIELD(currentCategory, osk::kPrivate, osk::kNotSerialized);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_MESSAGE(Start);
    OSK_METHOD(OpenFor, "target");
    OSK_METHOD(OnResourcesChanged, "counter", "value");
    OSK_METHOD(OnBuildingAdded, "sender", "structure");
    OSK_METHOD(OnBuildingRemoved, "sender", "structure");
    OSK_METHOD(RefreshIfShown);
    OSK_METHOD(OnShown, osk::kVirtual);
    OSK_METHOD(OnHidden, osk::kVirtual);
    OSK_METHOD(OnCategoryTapped, "tab");
    OSK_METHOD(SelectCategory, "index");
    OSK_METHOD(Refresh);
    OSK_METHOD(OrderSlot, "button");
    OSK_METHOD(RemoveUnpaid, "target", osk::kPrivate);
    OSK_METHOD(OnCloseClicked, "button");
    OSK_METHOD(Close);
    OSK_METHOD(GetSlotProduct, "index");
    OSK_METHOD(GetPreview, "product");
    OSK_METHOD(GetLevel, "product");
    OSK_METHOD(IsRequirementMet, "product");
    OSK_METHOD(IsTaken, "product");
}
} // namespace Game
