// The build menu and its cards: which slots show, what each card shows and whether it can be
// pressed for the player's money and the standing buildings; ordering on a site, paid once and
// only when the structure stands; previews and levels found by the product's place in the
// factory, whose ids are sparse.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Cards/BuildMenuScreen.h"
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Cards/SlotCard.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.SpendingLocker: locks its side's spending when the factory places a structure, as
// anything the placement sets off might take the money first.
struct SpendingLocker : osk::Object
{
    OSK_CLASS(osk::Object);
    osk::Ref<Game::SideResources> resources;
    void OnSpawned(Game::UnitFactory*, Game::TunedBehaviour*) { resources->spendingLocked = true; }
};

OSK_DEFINE_CLASS(SpendingLocker, kImageName, kNamespace)
{
    OSK_FIELD(resources);
    OSK_METHOD(OnSpawned, "factory", "structure");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::BuildMenuScreen;
using Game::SlotCard;
using Game::TunedBehaviour;
using Game::UiButton;
using te::Vector3;

class BuildMenuTest : public ScreenElementsTest<StructureTest>
{
protected:
    Game::UiScreen* MakeScreen(const char* name, const char* className)
    {
        auto* screen = AddGame<Game::UiScreen>(*MakeGameObject(name), className);
        screen->root = Element<Game::UiElement>("Root", "UiElement");
        return screen;
    }

    // A structure prefab (inactive) with its preview model prefab (inactive).
    TunedBehaviour* MakeProduct(const char* name, int32_t id, int32_t cost)
    {
        TunedBehaviour* prefab = MakeStructure<TunedBehaviour>("TunedBehaviour", name, "Player", false);
        prefab->productId = id;
        prefab->cost = cost;
        prefab->caption = osk::NewString(name);
        ::GameObject* model = MakeGameObject((std::string(name) + " Preview").c_str());
        te::GameObject::SetActive(Wrap<te::GameObject>(model), false);
        prefab->previewPrefab = AddGame<Game::PreviewModel>(*model, "PreviewModel");
        return prefab;
    }

    void SetUp() override
    {
        ScreenElementsTest::SetUp();
        ::GameObject& economy = *MakeGameObject("Player Economy");
        SetTag(economy, "Player");
        resources = AddGame<Game::PlayerResources>(economy, "PlayerResources");
        resources->cap = 100000;
        registry = MakeRegistry();
        ::GameObject& factoryObject = *MakeGameObject("Structure Factory");
        SetTag(factoryObject, "Player");
        factory = AddGame<Game::UnitFactory>(factoryObject, "UnitFactory");
        // Sparse ids: the collector 0 first, the turret 10 (needs a collector), the laboratory 7
        // (one per side).
        collector = MakeProduct("Collector", 0, 100);
        turret = MakeProduct("Turret", 10, 120);
        turret->requiredBuilding = collector;
        laboratory = MakeProduct("Laboratory", 7, 50);
        laboratory->singleInstance = true;
        factory->prefabs = osk::NewArray(TunedBehaviour::GetClass(), 3);
        osk::SetArrayElement(factory->prefabs, 0, collector);
        osk::SetArrayElement(factory->prefabs, 1, turret);
        osk::SetArrayElement(factory->prefabs, 2, laboratory);

        menu = static_cast<BuildMenuScreen*>(MakeScreen("Build Menu", "BuildMenuScreen"));
        for (int i = 0; i < 3; ++i)
        {
            ::GameObject* object = InterfaceObject(("Slot " + std::to_string(i)).c_str());
            auto* slot = AddGame<UiButton>(*object, "UiButton");
            auto* card = AddGame<SlotCard>(*object, "SlotCard");
            card->levelPips = Element<Game::UiPipBar>(("Pips " + std::to_string(i)).c_str(), "UiPipBar");
            slot->look = card;
            osk::ListAdd(menu->slotButtons, &slot);
            slots.push_back(slot);
        }
        for (int i = 0; i < 2; ++i)
        {
            auto* tab = Element<Game::UiTapButton>(("Tab " + std::to_string(i)).c_str(), "UiTapButton");
            osk::ListAdd(menu->categoryTabs, &tab);
            tabs.push_back(tab);
        }
        // Category 0: all three; category 1: the laboratory alone.
        menu->categories = osk::NewArray(Game::BuildCategory::GetClass(), 2);
        const std::vector<std::vector<int32_t>> ids = {{0, 10, 7}, {7}};
        for (int c = 0; c < 2; ++c)
        {
            auto* category = static_cast<Game::BuildCategory*>(osk::AllocateObject(Game::BuildCategory::GetClass()));
            category->productIds = osk::NewArray(osk::Corlib().int32, ids[c].size());
            for (size_t k = 0; k < ids[c].size(); ++k)
                osk::ArrayElements<int32_t>(category->productIds)[k] = ids[c][k];
            osk::ArrayElements<Game::BuildCategory*>(menu->categories)[c] = category;
        }
        // Levels by the product's place in the factory: the collector 1, the turret 2 with 3 pips,
        // the laboratory 0.
        const int32_t levels[3][2] = {{1, 1}, {2, 3}, {0, 0}};
        menu->levels = osk::NewArray(Game::BuildLevel::GetClass(), 3);
        for (int p = 0; p < 3; ++p)
        {
            auto* level = static_cast<Game::BuildLevel*>(osk::AllocateObject(Game::BuildLevel::GetClass()));
            level->level = levels[p][0];
            level->pips = levels[p][1];
            osk::ArrayElements<Game::BuildLevel*>(menu->levels)[p] = level;
        }

        Game::UiScreen* hud = MakeScreen("Hud", "UiScreen");
        navigator = Navigator({{"Battle", hud}, {BuildMenuScreen::kPageName, menu}});
        site = MakeSite("Pad", Vector3{4.0f, 0.0f, 0.0f});
        RunFrame(); // starts: the menu finds the economy, the navigator shows the battle page
    }

    SlotCard* Card(int slot)
    {
        return static_cast<SlotCard*>(slots[slot]->look.Get());
    }

    void SetMoney(int32_t amount)
    {
        resources->amount = amount;
    }

    // "<visible> <disabled> <taken> <level>" per slot.
    std::vector<std::string> Slots()
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < slots.size(); ++i)
        {
            if (!slots[i]->IsVisible())
            {
                result.push_back("hidden");
                continue;
            }
            result.push_back(std::string(slots[i]->IsDisabled() ? "disabled" : "enabled") +
                             (Card(i)->taken ? " taken" : "") + " level " + std::to_string(Card(i)->level));
        }
        return result;
    }

    Game::PlayerResources* resources = nullptr;
    Game::UnitComponentRegistry* registry = nullptr;
    Game::UnitFactory* factory = nullptr;
    TunedBehaviour* collector = nullptr;
    TunedBehaviour* turret = nullptr;
    TunedBehaviour* laboratory = nullptr;
    BuildMenuScreen* menu = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
    Game::BuildSite* site = nullptr;
    std::vector<UiButton*> slots;
    std::vector<Game::UiTapButton*> tabs;
};
} // namespace

namespace
{
// What the slots show for the player's money and the standing buildings.
struct RefreshCase
{
    const char* name;
    int32_t money;
    bool collectorStands;
    bool laboratoryStands;
    int32_t category;
    std::vector<std::string> slots;
};

class BuildMenuRefreshTest : public BuildMenuTest, public testing::WithParamInterface<RefreshCase>
{
};

// clang-format off
const RefreshCase kRefreshCases[] = {
    // The turret needs a collector standing; every other product is affordable.
    {"NothingStands", 150, false, false, 0, {"enabled level 1", "disabled level 2", "enabled level 0"}},
    // With a collector the turret can be ordered; the standing laboratory is taken, not orderable.
    {"CollectorAndLaboratoryStand", 150, true, true, 0, {"enabled level 1", "enabled level 2", "disabled taken level 0"}},
    // Money below a cost disables it even where everything else allows it.
    {"TooLittleMoney", 90, true, false, 0, {"disabled level 1", "disabled level 2", "enabled level 0"}},
    {"ExactlyTheCost", 120, true, false, 0, {"enabled level 1", "enabled level 2", "enabled level 0"}},
    // A category with fewer products than slots hides the rest.
    {"ShortCategory", 150, false, false, 1, {"enabled level 0", "hidden", "hidden"}},
    {"ShortCategoryTaken", 150, false, true, 1, {"disabled taken level 0", "hidden", "hidden"}},
};
// clang-format on

TEST_P(BuildMenuRefreshTest, SlotsShowWhatCanBeOrderedNow)
{
    const RefreshCase& c = GetParam();
    SetMoney(c.money);
    if (c.collectorStands)
        registry->RegisterBuilding(collector);
    if (c.laboratoryStands)
        registry->RegisterBuilding(laboratory);
    menu->currentCategory = c.category;
    menu->OpenFor(site);
    EXPECT_TRUE(menu->IsShown());
    EXPECT_EQ(Slots(), c.slots);
    for (size_t t = 0; t < tabs.size(); ++t)
        EXPECT_EQ(tabs[t]->IsSelected(), static_cast<int32_t>(t) == c.category) << "tab " << t;
}

INSTANTIATE_TEST_SUITE_P(Cases, BuildMenuRefreshTest, testing::ValuesIn(kRefreshCases),
                         [](const testing::TestParamInfo<RefreshCase>& info) { return info.param.name; });

TEST_F(BuildMenuTest, CardsTakeTheLevelAndPreviewOfTheProductsPlaceInTheFactory)
{
    SetMoney(150);
    menu->OpenFor(site);
    // The turret (id 10, second in the factory) shows the second level entry, 2 with 3 pips.
    EXPECT_EQ(Card(1)->level, 2);
    EXPECT_EQ(Card(1)->levelPips->value, 3);
    EXPECT_TRUE(Card(1)->levelPips->IsVisible());
    // Level 0 shows the note instead of pips.
    EXPECT_FALSE(Card(2)->levelPips->IsVisible());
    for (int slot = 0; slot < 3; ++slot)
    {
        Game::PreviewModel* preview = Card(slot)->preview;
        ASSERT_NE(preview, nullptr) << "slot " << slot;
        EXPECT_EQ(preview, osk::ArrayElements<Game::PreviewModel*>(menu->previews)[slot]);
        EXPECT_TRUE(te::GameObject::get_activeSelf(te::Component::get_gameObject(preview)));
    }
    // Each copy is its own product's model: the laboratory's (id 7) is the third preview made.
    const std::string third = osk::ToUtf8(te::Object::get_name(te::Component::get_gameObject(Card(2)->preview)));
    EXPECT_EQ(third.rfind("Laboratory Preview", 0), 0u) << third;
    // The one preview a card does not show stays inactive after the category changes.
    menu->SelectCategory(1);
    EXPECT_EQ(Card(0)->preview.Get(), osk::ArrayElements<Game::PreviewModel*>(menu->previews)[2]);
}

TEST_F(BuildMenuTest, OrderingPaysOnceSpawnsOnTheSiteAndCloses)
{
    SetMoney(150);
    menu->OpenFor(site);
    slots[0]->Clicked.Raise(slots[0]);
    EXPECT_EQ(resources->GetAmount(), 50);
    ASSERT_FALSE(site->IsFree());
    auto* placed = te::GameObject::GetComponent<TunedBehaviour>(site->occupant);
    ASSERT_NE(placed, nullptr);
    m_Created.push_back(te::Object::GetInstanceID(site->occupant));
    EXPECT_EQ(placed->productId, 0);
    EXPECT_FALSE(menu->IsShown());
}

// The payment that follows the placement can still fail: the structure does not stand for free.
TEST_F(BuildMenuTest, AStructureThatCannotBePaidForAfterItsPlacementIsRemovedAgain)
{
    SetMoney(150);
    auto* locker = static_cast<gametests::SpendingLocker*>(osk::AllocateObject(gametests::SpendingLocker::GetClass()));
    locker->resources = resources;
    factory->Spawned.Subscribe<&gametests::SpendingLocker::OnSpawned>(locker);
    menu->OpenFor(site);
    osk::Collect();
    slots[0]->Clicked.Raise(slots[0]);
    EXPECT_EQ(resources->GetAmount(), 150);
    EXPECT_TRUE(site->IsFree());
    EXPECT_FALSE(registry->HasBuilding(collector)) << "the collector does not count as standing";
    EXPECT_TRUE(menu->IsShown());
    factory->Spawned.Unsubscribe<&gametests::SpendingLocker::OnSpawned>(locker);
}

TEST_F(BuildMenuTest, ARefusedOrderCostsNothingAndKeepsTheMenuOpen)
{
    struct
    {
        const char* name;
        int32_t money;
        const char* siteTag;
        bool occupied;
        bool withSite;
    } const cases[] = {
        {"too little money", 90, "Player", false, true},
        {"an occupied site", 150, "Player", true, true},
        {"a site of the other side", 150, "Finish", false, true},
        {"no site", 150, "Player", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetMoney(c.money);
        Game::BuildSite* target = MakeSite("Target", Vector3{-4.0f, 0.0f, 0.0f}, c.siteTag);
        if (c.occupied)
            target->occupant = Wrap<te::GameObject>(MakeGameObject("Wall"));
        menu->OpenFor(c.withSite ? target : nullptr);
        ASSERT_TRUE(menu->IsShown());
        menu->OrderSlot(slots[0]);
        EXPECT_EQ(resources->GetAmount(), c.money);
        EXPECT_TRUE(menu->IsShown());
        if (!c.occupied)
        {
            EXPECT_TRUE(target->IsFree());
        }
        menu->Close();
    }
}

TEST_F(BuildMenuTest, RefreshesWhileShownOnlyAndAgainWhenShown)
{
    SetMoney(150);
    menu->OpenFor(site);
    EXPECT_EQ(Slots()[1], "disabled level 2");
    // A collector standing while the menu is shown enables the turret at once.
    registry->RegisterBuilding(collector);
    EXPECT_EQ(Slots()[1], "enabled level 2");
    // Spending while shown disables what no longer can be paid.
    ASSERT_TRUE(resources->TrySpend(100, false));
    EXPECT_EQ(Slots(), (std::vector<std::string>{"disabled level 1", "disabled level 2", "enabled level 0"}));
    menu->Close();
    ASSERT_FALSE(menu->IsShown());
    // Income while hidden changes nothing until the menu shows again.
    resources->Add(100);
    EXPECT_TRUE(slots[0]->IsDisabled());
    menu->OpenFor(site);
    EXPECT_FALSE(slots[0]->IsDisabled());
}
} // namespace
