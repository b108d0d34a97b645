// The building screen and its lists: the followed building's jobs and upgrades as item views with
// their cost, level and status, ordering an affordable one, refreshing on money and on the
// building's reports, and the next building followed after the first leaves.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Screens/Build/BuildingScreen.h"
#include "Game/Screens/Build/ProductionListProvider.h"
#include "Game/Screens/Build/UpgradeListProvider.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::BuildingListProvider;
using Game::BuildingScreen;

TEST(BuildingProgressText, WholeTensHalvesToEvenAndZeroInTwoDigits)
{
    const struct
    {
        float progress;
        const char* text;
    } cases[] = {{0.44f, "40%"}, {0.45f, "40%"}, {0.55f, "60%"}, {0.96f, "100%"}, {0.04f, "00%"}, {0.0f, "00%"}, {1.0f, "100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(osk::ToUtf8(BuildingListProvider::ProgressText(c.progress)), c.text) << c.progress;
}

// Builds a small scene around one BuildingScreen: resources, upgrade registry and factory on one
// side, two list providers and three item buttons on the other. Tests call Workshop() to put a
// building in play and read the result back through Items().
class BuildingScreenTest : public ScreenElementsTest<StructureTest>
{
protected:
    // One definition per title. The number of definitions decides how many of the three buttons a
    // list uses: two jobs leave the third button hidden, three upgrades fill them all.
    osk::Array* Definitions(std::initializer_list<const char*> titles)
    {
        osk::Array* definitions = osk::NewArray(Game::ListItemDefinition::GetClass(), titles.size());
        int i = 0;
        for (const char* title : titles)
        {
            auto* definition = static_cast<Game::ListItemDefinition*>(osk::AllocateObject(Game::ListItemDefinition::GetClass()));
            definition->title = osk::NewString(title);
            osk::SetArrayElement(definitions, i++, definition);
        }
        return definitions;
    }

    void SetUp() override
    {
        ScreenElementsTest::SetUp();
        ::GameObject& economy = *MakeGameObject("Economy");
        SetTag(economy, "Player");
        resources = AddGame<Game::PlayerResources>(economy, "PlayerResources");
        resources->cap = 100000;
        // 90 lies between the two prices the tests work with: short of the 100 for Rockets, enough
        // for the 60 of the speed upgrade.
        resources->amount = 90;
        registry = MakeRegistry();
        // With level 1 stored, the upgrade of kind 0 is expected at levelPrices[1], which is 30 *
        // 2 = 60.
        registry->StoreUpgradeLevel0(1);
        ::GameObject& factoryObject = *MakeGameObject("Factory");
        SetTag(factoryObject, "Player");
        factory = AddGame<Game::UnitFactory>(factoryObject, "UnitFactory");

        screen = AddGame<BuildingScreen>(*MakeGameObject("Building"), "BuildingScreen");
        screen->root = AddGame<Game::UiElement>(*InterfaceObject("Root"), "UiElement");
        screen->message = Label("Message");
        for (int i = 0; i < 3; ++i)
        {
            ::GameObject* object = InterfaceObject(("Item " + std::to_string(i)).c_str());
            auto* button = AddGame<Game::UiButton>(*object, "UiButton");
            // The card sits on the same object as its button, which is what lets Card() find it
            // again from the button alone.
            auto* card = AddGame<Game::InfoCard>(*object, "InfoCard");
            card->nameLabel = Label(("Item Name " + std::to_string(i)).c_str());
            card->costLabel = Label(("Item Cost " + std::to_string(i)).c_str());
            card->noteLabel = Label(("Item Note " + std::to_string(i)).c_str());
            card->levelPips = AddGame<Game::UiPipBar>(*InterfaceObject(("Item Pips " + std::to_string(i)).c_str()), "UiPipBar");
            osk::ListAdd(screen->itemButtons, &button);
            buttons.push_back(button);
        }
        production = AddGame<Game::ProductionListProvider>(*MakeGameObject("Jobs"), "ProductionListProvider");
        production->sourceTag = osk::NewString("Player");
        // Screen and provider refer to each other: the provider holds the screen here, and the
        // screen gets its providers array below.
        production->screen = screen;
        production->itemDefinitions = Definitions({"Rockets", "Shields"});
        upgrades = AddGame<Game::UpgradeListProvider>(*MakeGameObject("Upgrades"), "UpgradeListProvider");
        upgrades->sourceTag = osk::NewString("Player");
        upgrades->screen = screen;
        // One title more than Workshop() makes upgrades for, so "Range" covers a definition with
        // nothing behind it.
        upgrades->itemDefinitions = Definitions({"Speed", "Armour", "Range"});
        screen->providers = osk::NewArray(BuildingListProvider::GetClass(), 2);
        // The index in this array is the tab number: jobs are shown on opening, and SelectTab(1)
        // switches to the upgrades.
        osk::SetArrayElement(screen->providers, 0, production);
        osk::SetArrayElement(screen->providers, 1, upgrades);

        auto* hud = AddGame<Game::UiScreen>(*MakeGameObject("Hud"), "UiScreen");
        hud->root = AddGame<Game::UiElement>(*InterfaceObject("Hud Root"), "UiElement");
        navigator = Navigator({{"Battle", hud}, {BuildingScreen::kPageName, screen}});
        RunFrame(); // starts
    }

    // A built workshop: jobs Rockets (100) and Shields (40, done) in its first list, the speed
    // upgrade at level 1 of 3 (next 60) and the armour upgrade at its top level; its factory
    // reports it spawned.
    Game::UpgradeStructure* Workshop(const char* name = "Workshop")
    {
        auto* workshop = MakeStructure<Game::UpgradeStructure>("UpgradeStructure", name);
        // The list is created just when the structure came without one, so an existing list is
        // kept and filled.
        if (workshop->unlocks0 == nullptr)
            workshop->unlocks0 = osk::NewList(Game::UpgradeStructure::UnlockListClass());
        const int32_t prices[] = {100, 40};
        for (int32_t price : prices)
        {
            Game::UnlockItem* job = Game::UnlockItem::New();
            job->price = price;
            job->duration = 1.0f;
            // The price doubles as the key here: 100 marks the rocket job, so changing the prices
            // above also changes which part each job unlocks.
            job->unlockTarget = Wrap<te::GameObject>(MakeGameObject(price == 100 ? "Rocket Part" : "Shield Part"));
            osk::ListAdd(workshop->unlocks0, &job);
        }
        workshop->levelUpgrades = osk::NewArray(Game::LevelUpgradeItem::GetClass(), 2);
        for (int32_t kind = 0; kind < 2; ++kind)
        {
            Game::LevelUpgradeItem* upgrade = Game::LevelUpgradeItem::New();
            upgrade->kind = kind;
            upgrade->duration = 1.0f;
            // A top level of 0 puts the second kind at its top from the start, which is why it
            // shows "Top level" with no price although it has a price table.
            upgrade->maxLevel = kind == 0 ? 3 : 0;
            upgrade->levelPrices = osk::NewArray(osk::Corlib().int32, 3);
            for (int32_t l = 0; l < 3; ++l)
                osk::ArrayElements<int32_t>(upgrade->levelPrices)[l] = 30 * (l + 1);
            osk::SetArrayElement(workshop->levelUpgrades, kind, upgrade);
        }
        // Place is called through the base class that declares it, so the override of the actual
        // structure type runs.
        osk::CallVirtual<&Game::TunedBehaviour::Place>(static_cast<Game::TunedBehaviour*>(workshop), true);
        Job(workshop, 1)->SetUnlocked(true);
        // Raised last, once jobs, upgrades and the finished job are in place, because the
        // providers take up the building from this report and would otherwise show a half-built
        // one.
        factory->Spawned.Raise(factory, workshop);
        return workshop;
    }
    // The list yields the address of the slot, so it is dereferenced once to get the job. Indexes
    // follow the price table in Workshop(): 0 is Rockets, 1 is Shields.
    static Game::UnlockItem* Job(Game::UpgradeStructure* workshop, int32_t index)
    {
        return *static_cast<Game::UnlockItem**>(osk::ListElementAddress(workshop->unlocks0, index));
    }
    Game::InfoCard* Card(int i) { return te::GameObject::GetComponent<Game::InfoCard>(te::Component::get_gameObject(buttons[i])); }
    // "<note> <cost> <enabled|disabled>" per shown item, "hidden" otherwise.
    std::vector<std::string> Items()
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            // The labels of a hidden item are not read, since they may hold text from a list shown
            // earlier.
            if (!buttons[i]->IsVisible())
            {
                result.push_back("hidden");
                continue;
            }
            result.push_back(TextOf(Card(i)->noteLabel) + " | " + TextOf(Card(i)->costLabel) + " | " +
                             (buttons[i]->IsDisabled() ? "disabled" : "enabled"));
        }
        return result;
    }

    Game::PlayerResources* resources = nullptr;
    Game::UnitComponentRegistry* registry = nullptr;
    Game::UnitFactory* factory = nullptr;
    BuildingScreen* screen = nullptr;
    Game::ProductionListProvider* production = nullptr;
    Game::UpgradeListProvider* upgrades = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
    // Same order as the screen's itemButtons, so an index here is also the index of the item on
    // the screen.
    std::vector<Game::UiButton*> buttons;
};

// Expected lists are written as (Shown{...}) with outer parentheses, because the preprocessor
// would otherwise split the braced list at its commas into several macro arguments.
typedef std::vector<std::string> Shown;

TEST_F(BuildingScreenTest, BeforeAnyBuildingEveryItemIsLockedUnderTheMessage)
{
    screen->Open();
    ASSERT_TRUE(screen->IsShown());
    EXPECT_TRUE(screen->message->IsVisible());
    EXPECT_EQ(TextOf(screen->message), BuildingListProvider::kNoBuildingText);
    EXPECT_EQ(Items(), (Shown{"Locked | Free | disabled", "Locked | Free | disabled", "hidden"}));
    // The name comes from the list's own definition, so it is there even with no building to read.
    EXPECT_EQ(TextOf(Card(0)->nameLabel), "Rockets");
}

TEST_F(BuildingScreenTest, JobsShowTheirCostAndStateAndOneIsOrderedWhenAffordable)
{
    Game::UpgradeStructure* workshop = Workshop();
    screen->Open();
    EXPECT_FALSE(screen->message->IsVisible());
    // Rockets costs 100 against the 90 there. Shields has a price of 40, but a finished job shows
    // "Free".
    EXPECT_EQ(Items(), (Shown{"Not enough resources | 100 | disabled", "Done | Free | disabled", "hidden"}));
    // Income while shown refreshes every item.
    resources->Add(60);
    EXPECT_EQ(Items()[0], "Ready | 100 | enabled");
    buttons[0]->Clicked.Raise(buttons[0]);
    // 90 + 60 income - 100 for the job leaves 50.
    EXPECT_EQ(resources->GetAmount(), 50);
    EXPECT_EQ(workshop->GetRunningCount(), 1);
    // Spending refreshed the list: the job runs and cannot be pressed again.
    EXPECT_EQ(Items()[0], "00% | 100 | disabled");
    // Calls the handler directly, past the disabled button, to show that the order itself is
    // refused and not just the press.
    screen->OnItemClicked(buttons[0]);
    EXPECT_EQ(resources->GetAmount(), 50);
    EXPECT_EQ(workshop->GetRunningCount(), 1);
    // The building's reports refresh the item as it runs.
    RunFrames(3);
    // Setting the field alone tells nobody; the item follows once ItemChanged is raised. 0.45
    // shows as 40% because halves round to the even ten.
    Job(workshop, 0)->progress = 0.45f;
    workshop->ItemChanged.Raise(workshop, Job(workshop, 0));
    EXPECT_EQ(Items()[0], "40% | 100 | disabled");
}

TEST_F(BuildingScreenTest, WhileSpendingIsLockedNothingStartsAndNothingIsPaid)
{
    Game::UpgradeStructure* workshop = Workshop();
    // More than either price, so a refusal below can come from the lock alone. The screen words it
    // the same way as a real shortage.
    resources->amount = 1000;
    resources->spendingLocked = true;
    screen->Open();
    EXPECT_EQ(Items()[0], "Not enough resources | 100 | disabled");
    // A press that reaches the screen anyway (the job tab, then the upgrade tab) is refused.
    screen->OnItemClicked(buttons[0]);
    // Both lists share the same buttons, so after the switch button 0 means the speed upgrade at
    // 60 and no longer the rocket job.
    screen->SelectTab(1);
    EXPECT_EQ(Items()[0], "Not enough resources | 60 | disabled");
    screen->OnItemClicked(buttons[0]);
    EXPECT_EQ(resources->GetAmount(), 1000);
    EXPECT_EQ(workshop->GetRunningCount(), 0);
    EXPECT_FALSE(Job(workshop, 0)->IsStarted());
    // Once the lock is lifted the same press orders and pays.
    resources->spendingLocked = false;
    // The upgrade tab is still selected, so this press buys the upgrade: 1000 - 60 = 940. The
    // handler reads the lock at the time of the press, without a refresh in between.
    screen->OnItemClicked(buttons[0]);
    EXPECT_EQ(resources->GetAmount(), 940);
    EXPECT_EQ(workshop->GetRunningCount(), 1);
}

TEST_F(BuildingScreenTest, AListSelectorOfNeitherListShowsEveryJobLocked)
{
    // Set before the building is reported, so the building is first read with this selector. The
    // result matches the list without a building, even with 1000 to spend.
    production->listSelector = 2;
    Workshop();
    resources->amount = 1000;
    screen->Open();
    EXPECT_EQ(Items(), (Shown{"Locked | Free | disabled", "Locked | Free | disabled", "hidden"}));
}

TEST_F(BuildingScreenTest, UpgradesShowTheirLevelAndTheTopLevelCannotBePressed)
{
    Workshop();
    screen->Open();
    screen->SelectTab(1);
    // Speed at level 1 of 3, next 60 of the 90 there; armour at its top; range has no upgrade.
    EXPECT_EQ(Items(), (Shown{"Ready | 60 | enabled", "Top level | Free | disabled", "Locked | Free | disabled"}));
    EXPECT_EQ(Card(0)->levelPips->value, 1);
    buttons[0]->Clicked.Raise(buttons[0]);
    // 90 - 60 = 30. The started upgrade then shows its progress in place of "Ready" and keeps its
    // price on display.
    EXPECT_EQ(resources->GetAmount(), 30);
    EXPECT_EQ(Items()[0], "00% | 60 | disabled");
}

TEST_F(BuildingScreenTest, AfterTheBuildingLeavesTheNextOneIsFollowed)
{
    Game::UpgradeStructure* first = Workshop("First");
    // Called through CombatUnit, which declares it, as a unit leaving play would be; the provider
    // has to let go of the building at this point.
    osk::CallVirtual<&Game::CombatUnit::RemoveFromPlay>(static_cast<Game::CombatUnit*>(first));
    EXPECT_EQ(production->building.Get(), nullptr);
    // The second building is reported by the same factory, so this also shows that the providers
    // go on listening after their first building has gone.
    Game::UpgradeStructure* second = Workshop("Second");
    EXPECT_EQ(production->building.Get(), second);
    EXPECT_EQ(upgrades->building.Get(), second);
}
} // namespace
