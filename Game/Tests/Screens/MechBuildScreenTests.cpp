// The mech build screen: the chosen pair's cost, supply need and stats, when building is allowed
// and the reason shown when not, paying and queueing, upgraded parts taking their base part's
// place, and refreshing when money comes in or research moves on.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Interface/Elements/ScreenNavigator.h"
#include "Game/Interface/Text/TextMeshBuilder.h"
#include "Game/Screens/Build/MechBuildScreen.h"
#include "Game/Tests/Fixtures/ScreenElementsFixture.h"
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include "Game/Units/Spawning/MechOrder.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace
{
namespace te = TevraEngine;
using Game::MechBuildScreen;
using Game::MechPart;

// Puts a whole build screen in a scene: a side with factory and money, a registry of research, the
// stats panel, the preview stand and the toggles. The tests tell parts apart by index alone, so
// the order in which SetUp fills the part arrays, the toggles and the models has to agree. Chassis
// 2 is the titan in all three, and chassis 3, the upgraded walker, has a part and a model but no
// toggle.
class MechBuildScreenTest : public ScreenElementsTest<ProductionTest>
{
protected:
    Game::UiPipBar* Bar(const char* name)
    {
        return AddGame<Game::UiPipBar>(*InterfaceObject(name), "UiPipBar");
    }
    // A toggle with its part label.
    Game::UiTapButton* Toggle(const char* name)
    {
        ::GameObject* object = InterfaceObject(name);
        auto* toggle = AddGame<Game::UiTapButton>(*object, "UiTapButton");
        // The research label sits on the toggle's own object, which is what lets LabelOfToggle
        // reach it from the toggle with GetComponent.
        auto* label = AddGame<Game::ResearchItemButton>(*object, "ResearchItemButton");
        label->nameLabel = Label((std::string(name) + " Name").c_str());
        label->statusLabel = Label((std::string(name) + " Status").c_str());
        return toggle;
    }
    // Each model gets its own object, named by prefix and index ("Chassis Model 0" and on), so a
    // test can check which single one is active.
    osk::Array* Models(const char* prefix, int count)
    {
        osk::Array* models = osk::NewArray(Game::PartPreviewModel::GetClass(), count);
        for (int i = 0; i < count; ++i)
            osk::SetArrayElement(models, i,
                                 AddGame<Game::PartPreviewModel>(
                                     *MakeGameObject((std::string(prefix) + std::to_string(i)).c_str()), "PartPreviewModel"));
        return models;
    }
    // Fills in an existing part and returns it, so that it can wrap MakeChassis or MakeWeapon in
    // one expression. The weapons pass 0 for stat2 because the panel has one bar for the second
    // part, and that bar shows its stat1.
    MechPart* Stats(MechPart* part, const char* shownName, int32_t stat1, int32_t stat2)
    {
        part->displayName = osk::NewString(shownName);
        part->stat1 = stat1;
        part->stat2 = stat2;
        return part;
    }

    void SetUp() override
    {
        ScreenElementsTest::SetUp();
        ::GameObject& sideObject = *MakeGameObject("Player Side");
        SetTag(sideObject, "Player");
        side = AddGame<Game::TeamInfo>(sideObject, "TeamInfo");
        factory = AddGame<Game::MechFactory>(sideObject, "MechFactory");
        factory->team = side;
        factory->spawner = MakeLine();
        // Chassis: walker 70, tank 100, titan 150, and the walker's upgrade 90 (no toggle).
        // Weapons: gun 50, cannon 60.
        walker = Stats(MakeChassis("Walker", 0, 70), "Walker", 2, 3);
        MechPart* tank = Stats(MakeChassis("Tank", 1, 100), "Tank", 1, 4);
        titan = Stats(MakeChassis("Titan", 2, 150), "Titan", 5, 5);
        walkerMk2 = Stats(MakeChassis("Walker Mk2", 3, 90), "Walker Mk2", 4, 4);
        // The upgrade costs 90 against the walker's 70, so with the gun a build priced by the
        // upgrade would come to 140 and one priced by the base part to 120. The upgrade test tells
        // the two apart by this.
        walker->upgradedVersion = walkerMk2;
        MechPart* gun = Stats(MakeWeapon("Gun", 0, 50), "Gun", 1, 0);
        MechPart* cannon = Stats(MakeWeapon("Cannon", 1, 60), "Cannon", 3, 0);
        factory->partsA = osk::NewArray(MechPart::GetClass(), 4);
        int k = 0;
        // The slot a part lands in is the number the tests pass to Choose and later read back from
        // the order, so it must match the index given to MakeChassis above.
        for (MechPart* part : {walker, tank, titan, walkerMk2})
            osk::SetArrayElement(factory->partsA, k++, part);
        factory->partsB = osk::NewArray(MechPart::GetClass(), 2);
        osk::SetArrayElement(factory->partsB, 0, gun);
        osk::SetArrayElement(factory->partsB, 1, cannon);
        resources = AddGame<Game::PlayerResources>(sideObject, "PlayerResources");
        resources->cap = 100000;
        resources->supplyLimit = 12;
        // 200 pays for the tank with the cannon (160) once but not twice, and is exactly the price
        // of the titan with the gun (150 + 50). Several tests lean on these sums.
        resources->amount = 200;
        resources->team = side;
        resources->factory = factory;
        ::GameObject& registryObject = *MakeGameObject("Registry");
        SetTag(registryObject, "Player");
        registry = AddGame<Game::UnitComponentRegistry>(registryObject, "UnitComponentRegistry");
        // Every part researched but the titan.
        for (MechPart* part : {walker, tank, walkerMk2, gun, cannon})
            registry->GetOrCreateResearch(part)->SetDone();

        ::GameObject& screenObject = *MakeGameObject("Mech Build");
        screen = AddGame<MechBuildScreen>(screenObject, "MechBuildScreen");
        screen->root = AddGame<Game::UiElement>(*InterfaceObject("Root"), "UiElement");
        screen->buildButton = AddGame<Game::UiButton>(*InterfaceObject("Build"), "UiButton");
        screen->message = Label("Message");
        auto* panel = AddGame<Game::MechStatsPanel>(*MakeGameObject("Stats"), "MechStatsPanel");
        panel->firstStat1Bar = Bar("First Stat 1");
        panel->secondStatBar = Bar("Second Stat");
        panel->firstStat2Bar = Bar("First Stat 2");
        panel->costLabel = Label("Cost");
        panel->supplyLabel = Label("Supply");
        screen->statsPanel = panel;
        stand = AddGame<Game::PartPreviewStand>(*MakeGameObject("Stand"), "PartPreviewStand");
        // Four models for three toggles: the last one belongs to the upgraded walker, which is
        // reached through the walker and not chosen directly.
        stand->firstModels = Models("Chassis Model ", 4);
        stand->secondModels = Models("Weapon Model ", 2);
        screen->previewStand = stand;
        for (const char* name : {"Walker Toggle", "Tank Toggle", "Titan Toggle"})
        {
            Game::UiTapButton* toggle = Toggle(name);
            // The list stores pointers, so ListAdd is given the address of the variable that holds
            // the toggle, not the toggle itself.
            osk::ListAdd(screen->firstToggles, &toggle);
        }
        for (const char* name : {"Gun Toggle", "Cannon Toggle"})
        {
            Game::UiTapButton* toggle = Toggle(name);
            osk::ListAdd(screen->secondToggles, &toggle);
        }

        auto* hud = AddGame<Game::UiScreen>(*MakeGameObject("Hud"), "UiScreen");
        hud->root = AddGame<Game::UiElement>(*InterfaceObject("Hud Root"), "UiElement");
        // The build screen is the second page, so Back() has a page to return to and the tests can
        // hide the screen by leaving it.
        navigator = Navigator({{"Battle", hud}, {MechBuildScreen::kPageName, screen}});
        RunFrame(); // starts
    }

    // Both halves are chosen through the screen's own methods, not by clicking toggles. The screen
    // has to be open first in these tests, as they check what it shows right afterwards.
    void Choose(int32_t first, int32_t second)
    {
        screen->SelectFirst(first);
        screen->SelectSecond(second);
    }
    Game::MechStatsPanel* Panel() { return screen->statsPanel; }
    // Folds visibility and text into one string, so that a table row can expect either a reason or
    // "hidden". A label that is visible but blank gives an empty string, which does not pass for
    // "hidden".
    std::string Message()
    {
        return screen->message->IsVisible() ? TextOf(screen->message) : "hidden";
    }
    // Reads the raw element pointer, so the index must lie within the arrays made in SetUp: 0 to 3
    // for the chassis, 0 and 1 for the weapons.
    Game::PartPreviewModel* Model(osk::Array* models, int index)
    {
        return osk::ArrayElements<Game::PartPreviewModel*>(models)[index];
    }
    Game::ResearchItemButton* LabelOfToggle(osk::ListObject* toggles, int index)
    {
        // ListElementAddress gives the address of the slot, and the slot holds a pointer, hence
        // the cast to a double pointer and the dereference.
        auto* toggle = *static_cast<Game::UiTapButton**>(osk::ListElementAddress(toggles, index));
        return te::GameObject::GetComponent<Game::ResearchItemButton>(te::Component::get_gameObject(toggle));
    }

    Game::TeamInfo* side = nullptr;
    Game::MechFactory* factory = nullptr;
    Game::PlayerResources* resources = nullptr;
    Game::UnitComponentRegistry* registry = nullptr;
    MechBuildScreen* screen = nullptr;
    Game::PartPreviewStand* stand = nullptr;
    Game::ScreenNavigator* navigator = nullptr;
    MechPart* walker = nullptr;
    MechPart* titan = nullptr;
    MechPart* walkerMk2 = nullptr;
};

// One row of the figures table. The expected cost is kept as text for the label and parsed once
// more for the screen's number, so the two cannot drift apart. The supply figure is the pair's
// cost over 60, rounded: 70 + 50 = 120 gives 2, and 100 + 60 = 160 gives 2.67, shown as 3.
struct FigureCase
{
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    int32_t first;
    int32_t second;
    int32_t money;
    int32_t supplyLimit;
    const char* cost;
    const char* supply;
    // For the walker with the gun this is {2, 1, 3}: the walker's stat1, the gun's stat1, then the
    // walker's stat2.
    std::vector<int32_t> bars; // first stat 1, second stat, first stat 2
    bool buildEnabled;
    const char* message;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class MechBuildFigureTest : public MechBuildScreenTest, public testing::WithParamInterface<FigureCase>
{
};

// clang-format off
const FigureCase kFigureCases[] = {
    {"WalkerWithGun", 0, 0, 200, 12, "120", "2 supply", {2, 1, 3}, true, "hidden"},
    // 150 / 60 = 2.5 rounds half to even; 210 / 60 = 3.5 rounds up to the even 4.
    {"TankWithGunHalfToEven", 1, 0, 200, 12, "150", "2 supply", {1, 1, 4}, true, "hidden"},
    {"TankWithCannon", 1, 1, 200, 12, "160", "3 supply", {1, 3, 4}, true, "hidden"},
    {"TitanStatsWhileLocked", 2, 1, 500, 12, "210", "4 supply", {5, 3, 5}, false, "hidden"},
    // Supply is checked before money: free supply 1 refuses a need of 2 however rich the player.
    {"TooLittleSupply", 0, 0, 1000, 1, "120", "2 supply", {2, 1, 3}, false, "Not enough supply"},
    {"TooLittleMoney", 0, 0, 119, 12, "120", "2 supply", {2, 1, 3}, false, "Not enough resources"},
    {"ExactlyTheCostAndSupply", 0, 0, 120, 2, "120", "2 supply", {2, 1, 3}, true, "hidden"},
};
// clang-format on

TEST_P(MechBuildFigureTest, ThePairsFiguresAndWhetherItCanBeBuilt)
{
    const FigureCase& c = GetParam();
    // Money and limit are written before the screen opens, so this test covers the figures alone
    // and leaves refreshing while shown to the income test. The rows sit right at the edges: 119
    // is one short of the 120 needed, while 120 with a supply limit of 2 is just enough.
    resources->amount = c.money;
    resources->supplyLimit = c.supplyLimit;
    screen->Open();
    ASSERT_TRUE(screen->IsShown());
    Choose(c.first, c.second);
    EXPECT_EQ(screen->cost, std::stoi(c.cost));
    EXPECT_EQ(TextOf(Panel()->costLabel), c.cost);
    EXPECT_EQ(TextOf(Panel()->supplyLabel), c.supply);
    EXPECT_EQ((std::vector<int32_t>{Panel()->firstStat1Bar->value, Panel()->secondStatBar->value,
                                    Panel()->firstStat2Bar->value}),
              c.bars);
    EXPECT_EQ(!screen->buildButton->IsDisabled(), c.buildEnabled);
    EXPECT_EQ(Message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, MechBuildFigureTest, testing::ValuesIn(kFigureCases),
                         [](const testing::TestParamInfo<FigureCase>& info) { return info.param.name; });

TEST_F(MechBuildScreenTest, ShownTheStandShowsTheChosenPairAndALockedPartGreyed)
{
    screen->Open();
    Choose(2, 1);
    auto active = [](Game::PartPreviewModel* model) {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(model));
    };
    EXPECT_TRUE(active(Model(stand->firstModels, 2)));
    EXPECT_FALSE(active(Model(stand->firstModels, 0)));
    EXPECT_TRUE(active(Model(stand->secondModels, 1)));
    EXPECT_FALSE(active(Model(stand->secondModels, 0)));
    // The titan is not researched: it shows locked, and no reason is given for the refusal.
    EXPECT_TRUE(screen->buildButton->IsDisabled());
    // The toggles' labels show each part's research.
    EXPECT_EQ(TextOf(LabelOfToggle(screen->firstToggles, 0)->statusLabel), Game::ResearchItemButton::kDoneText);
    EXPECT_EQ(TextOf(LabelOfToggle(screen->firstToggles, 2)->statusLabel), Game::ResearchItemButton::kNotStartedText);
    // The name comes from the part at that index, not from the toggle's object, which is called
    // "Titan Toggle".
    EXPECT_EQ(TextOf(LabelOfToggle(screen->firstToggles, 2)->nameLabel), "Titan");
    // Hidden, the stand shows nothing; shown again it keeps the pair.
    navigator->Back();
    EXPECT_FALSE(active(Model(stand->firstModels, 2)));
    screen->Open();
    EXPECT_TRUE(active(Model(stand->firstModels, 2)));
    // The selection lives in the screen and outlasts hiding, so reopening needs no new choice.
    EXPECT_EQ(screen->selectedFirst, 2);
}

TEST_F(MechBuildScreenTest, BuildingPaysTheCostAndQueuesThePair)
{
    screen->Open();
    Choose(1, 1);
    screen->buildButton->Clicked.Raise(screen->buildButton);
    // 200 less the pair's 100 + 60 leaves 40.
    EXPECT_EQ(resources->GetAmount(), 40);
    EXPECT_EQ(factory->GetOrderCount(), 1);
    // The queued strength equals the pair's supply need: 160 / 60 rounds to 3.
    EXPECT_EQ(factory->GetQueuedStrength(), 3);
    // 40 left: the same pair cannot be paid again, and the screen says so at once.
    EXPECT_TRUE(screen->buildButton->IsDisabled());
    EXPECT_EQ(Message(), "Not enough resources");
    // Calls the handler directly, past the disabled button, to show that it checks the price
    // itself: the money stays at 40 and no second order is queued.
    screen->OnBuildClicked(screen->buildButton);
    EXPECT_EQ(resources->GetAmount(), 40);
    EXPECT_EQ(factory->GetOrderCount(), 1);
}

TEST_F(MechBuildScreenTest, IncomeWhileShownEnablesBuilding)
{
    resources->amount = 100;
    screen->Open();
    Choose(0, 0);
    EXPECT_EQ(Message(), "Not enough resources");
    // 100 + 20 reaches the 120 needed exactly. No frame is run in between, so the change in money
    // has to refresh the screen by itself.
    resources->Add(20);
    EXPECT_FALSE(screen->buildButton->IsDisabled());
    EXPECT_EQ(Message(), "hidden");
}

TEST_F(MechBuildScreenTest, AnUnlockedPartShowsAndBuildsItsUpgradeAtTheBaseCost)
{
    screen->Open();
    Choose(0, 0);
    // The upgrade's own research has been done since SetUp, yet the walker is still the one shown;
    // only unlocking the base part makes the upgrade take its place.
    registry->Unlock(walker);
    // The stand and the stats switch to the upgrade at once; the cost stays the walker's.
    EXPECT_TRUE(te::GameObject::get_activeSelf(te::Component::get_gameObject(Model(stand->firstModels, 3))));
    EXPECT_FALSE(te::GameObject::get_activeSelf(te::Component::get_gameObject(Model(stand->firstModels, 0))));
    EXPECT_EQ(Panel()->firstStat1Bar->value, 4);
    EXPECT_EQ(Panel()->firstStat2Bar->value, 4);
    EXPECT_EQ(screen->cost, 120);
    screen->OnBuildClicked(screen->buildButton);
    // 200 - 120 = 80, the walker's price and not the upgrade's, which would have left 60.
    EXPECT_EQ(resources->GetAmount(), 80);
    ASSERT_EQ(factory->GetOrderCount(), 1);
    // The order carries the upgrade's index 3 although the selection was 0. Orders are stored in
    // the list by value, so the slot address is the order itself, unlike the toggle lists.
    EXPECT_EQ(static_cast<Game::MechOrder*>(osk::ListElementAddress(factory->orders, 0))->partA, 3);
}

TEST_F(MechBuildScreenTest, ResearchFinishingWhileShownUnlocksThePart)
{
    screen->Open();
    // The titan with the gun costs exactly the 200 at hand and needs 3 supply of 12, so the
    // missing research is all that holds the build back.
    Choose(2, 0);
    EXPECT_TRUE(screen->buildButton->IsDisabled());
    Game::ResearchRecord* record = registry->GetOrCreateResearch(titan);
    // Progress reaches the toggle's label at once, with no frame run, and is shown as a percentage
    // until the record is done.
    record->SetInProgress(40);
    EXPECT_EQ(TextOf(LabelOfToggle(screen->firstToggles, 2)->statusLabel), "40%");
    record->SetDone();
    EXPECT_EQ(TextOf(LabelOfToggle(screen->firstToggles, 2)->statusLabel), Game::ResearchItemButton::kDoneText);
    EXPECT_FALSE(screen->buildButton->IsDisabled());
}

} // namespace
