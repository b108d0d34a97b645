// A side's resources: adding within 0..cap, spending and testing, the spending lock, supply
// used and free, and the player's total collected.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include "Game/Screens/Match/PlayerResources.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace gametests
{
// GameTests.CounterWatcher: logs "value <n>" for each change of a resource counter and
// "changed" for each change of the player's resources.
struct CounterWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // The logged number is the amount after the change, not the difference: spending 50 out of 75
    // gives "value 25".
    void OnValueChanged(Game::ResourceCounterBase*, int32_t value) { Log().push_back("value " + std::to_string(value)); }
    void OnChanged(Game::PlayerResources*) { Log().push_back("changed"); }
};

OSK_DEFINE_CLASS(CounterWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnValueChanged, "counter", "value");
    OSK_METHOD(OnChanged, "resources");
}
} // namespace gametests

namespace
{
using Game::PlayerResources;
using Game::ResourceCounterBase;
using Game::SideResources;
using gametests::CounterWatcher;
using gametests::Log;
typedef std::vector<std::string> Lines;

class SideResourcesTest : public GameSceneTest
{
protected:
    template <class T = SideResources>
    T* MakeResources(const char* className, int32_t amount)
    {
        T* resources = AddGame<T>(*MakeGameObject("Economy"), className);
        // Written straight to the field after the component was added, so no value line is logged
        // and the amount is not clamped here. Tests of the clamping at the start have to build
        // their object another way.
        resources->amount = amount;
        auto* watcher = static_cast<CounterWatcher*>(osk::AllocateObject(CounterWatcher::GetClass()));
        // The type of resources depends on T, so the word template is needed for the compiler to
        // read the angle bracket as the start of template arguments. After the return only this
        // subscription refers to the watcher, and tests that call Collect still expect its lines.
        resources->ValueChanged.template Subscribe<&CounterWatcher::OnValueChanged>(watcher);
        return resources;
    }
};

TEST_F(SideResourcesTest, AddingKeepsTheAmountWithinNothingAndTheCap)
{
    // 290 + 50 is 340 and stops at 300; 290 - 400 is -110 and stops at 0. For 290 + INT_MAX a
    // 32-bit sum would wrap to a negative number and end at 0, so the expected 300 demands a wider
    // sum or a check beforehand.
    const struct
    {
        int32_t cap;
        int32_t before;
        int32_t points;
        int32_t after;
    } cases[] = {
        {300, 290, 50, 300}, {300, 290, -400, 0}, {300, 100, 25, 125}, {300, 0, 0, 0},
        {300, 290, INT_MAX, 300}, {300, 10, INT_MIN, 0}, {1000, 900, 50, 950},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "cap " << test.cap << " amount " << test.before << " + " << test.points);
        SideResources* resources = MakeResources("SideResources", test.before);
        resources->cap = test.cap;
        osk::Collect();
        osk::CallVirtual<&ResourceCounterBase::Add>(resources, test.points);
        EXPECT_EQ(resources->GetAmount(), test.after);
        EXPECT_EQ(osk::CallVirtual<&ResourceCounterBase::GetValue>(resources), test.after);
        // Each Add gives exactly one line, even when the amount stays as it was: adding 0 to 0
        // still logs "value 0".
        EXPECT_EQ(gametests::TakeLog(), Lines{"value " + std::to_string(test.after)});
    }
}

TEST_F(SideResourcesTest, TheCapIsThreeHundredUnlessTheSceneSetsAnother)
{
    EXPECT_EQ(MakeResources("SideResources", 0)->cap, 300);
}

TEST_F(SideResourcesTest, SpendingTakesWhatIsThereAndTestsChangeNothing)
{
    // A cost is paid in full or not at all: 50 out of 40 leaves 40. Negative costs are refused,
    // since 40 - (-10) would raise the amount to 50, and INT_MIN would overflow in the
    // subtraction. The lock refuses even a mere test of a cost that could be paid.
    const struct
    {
        int32_t amount;
        int32_t cost;
        bool testOnly;
        bool locked;
        bool result;
        int32_t after;
    } cases[] = {
        {40, 50, true, false, false, 40},         {40, 40, true, false, true, 40},    {40, 50, false, false, false, 40},
        {40, 40, false, false, true, 0},          {40, 15, false, false, true, 25},   {40, 10, true, true, false, 40},
        {40, 10, false, true, false, 40},         {40, -10, false, false, false, 40}, {40, -10, true, false, false, 40},
        {300, INT_MIN, false, false, false, 300},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "amount " << test.amount << " cost " << test.cost << " test "
                                        << test.testOnly << " locked " << test.locked);
        SideResources* resources = MakeResources("SideResources", test.amount);
        resources->spendingLocked = test.locked;
        EXPECT_EQ(osk::CallVirtual<&ResourceCounterBase::TrySpend>(resources, test.cost, test.testOnly), test.result);
        EXPECT_EQ(resources->GetAmount(), test.after);
        // A value line is due only when something was really taken. A successful test and a
        // refusal both stay silent.
        const bool spent = test.result && !test.testOnly;
        EXPECT_EQ(gametests::TakeLog(), spent ? Lines{"value " + std::to_string(test.after)} : Lines{});
    }
}

// The scene's amount is brought within 0..cap when the side's resources wake, for the player's
// side as for a bot's.
TEST_F(SideResourcesTest, TheScenesAmountIsClampedToTheCapWhenTheSceneStarts)
{
    const struct
    {
        const char* className;
        int32_t cap, amount, after;
    } cases[] = {{"SideResources", 300, 500, 300},
                 {"PlayerResources", 100, 250, 100},
                 {"SideResources", 300, -20, 0},
                 {"SideResources", 300, 120, 120}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.className << " cap " << test.cap << " amount " << test.amount);
        ::GameObject* object = MakeGameObject("Economy");
        auto* wrapped = Wrap<TevraEngine::GameObject>(object);
        // The object is made inactive before the component is added, which puts off its waking
        // until cap and amount are set. On an active object it would wake first, and an amount of
        // 500 written later would stay above the cap.
        TevraEngine::GameObject::SetActive(wrapped, false);
        // The class name decides which class is created, and SideResources is just the type it is
        // handled through. This lets one loop cover the player's class too.
        auto* resources = AddGame<SideResources>(*object, test.className);
        resources->cap = test.cap;
        resources->amount = test.amount;
        TevraEngine::GameObject::SetActive(wrapped, true);
        EXPECT_EQ(resources->GetAmount(), test.after);
        // Asks for one more than the clamped amount, without taking it. An amount of 500 brought
        // to 300 must refuse 301, which the unclamped 500 would have allowed.
        EXPECT_FALSE(osk::CallVirtual<&ResourceCounterBase::TrySpend>(resources, test.after + 1, true));
    }
}

TEST_F(SideResourcesTest, SupplyCountsTheSidesStrengthAndTheFactorysQueue)
{
    SideResources* resources = MakeResources("SideResources", 0);
    resources->supplyLimit = 10;
    // Without a side or factory nothing is used.
    EXPECT_EQ(resources->GetUsedSupply(), 0);
    EXPECT_EQ(resources->GetFreeSupply(), 10);

    resources->team = AddGame<Game::TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
    resources->factory = AddGame<Game::MechFactory>(*MakeGameObject("Factory"), "MechFactory");
    resources->team->SetStrength(6);
    resources->factory->SetQueuedStrength(3);
    osk::Collect();
    // Used supply is the side's strength plus the strength in the factory's queue: 6 + 3 = 9,
    // leaving 10 - 9 = 1 free. The collection just before also requires the side and the factory
    // to stay alive.
    EXPECT_EQ(resources->GetUsedSupply(), 9);
    EXPECT_EQ(resources->GetFreeSupply(), 1);
    // A new unit of supply 2 takes the side past its limit.
    auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Mech"), "Unit");
    // The strength has to be set before AddUnit, which counts it towards the side: 6 + 2 + 3 = 11
    // used. Free supply is not held at 0 and becomes 10 - 11 = -1, so callers must expect negative
    // values.
    unit->strengthValue = 2;
    resources->team->AddUnit(unit);
    EXPECT_EQ(resources->GetFreeSupply(), -1);
    EXPECT_EQ(resources->GetUsedSupply(), 11);
}

TEST_F(SideResourcesTest, ThePlayersIncomeAddsUpAndStrengthChangesAreAnnouncedOnlyWithTheSupplyCounter)
{
    auto* player = MakeResources<PlayerResources>("PlayerResources", 0);
    player->team = AddGame<Game::TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
    auto* watcher = static_cast<CounterWatcher*>(osk::AllocateObject(CounterWatcher::GetClass()));
    player->Changed.Subscribe<&CounterWatcher::OnChanged>(watcher);
    // Setup is called by hand once the side and the subscription are in place, so it runs with the
    // side already known.
    player->Setup();
    osk::Collect();
    for (int i = 0; i < 3; ++i)
        osk::CallVirtual<&ResourceCounterBase::Add>(player, 25);
    // Three times 25 makes 75 collected. Spending 50 brings the amount down to 25 but leaves the
    // total at 75, as the total follows income alone.
    EXPECT_EQ(player->GetTotalCollected(), 75);
    EXPECT_EQ(player->GetAmount(), 75);
    EXPECT_TRUE(osk::CallVirtual<&ResourceCounterBase::TrySpend>(player, 50, false));
    EXPECT_EQ(player->GetAmount(), 25);
    EXPECT_EQ(player->GetTotalCollected(), 75);
    EXPECT_EQ(gametests::TakeLog(), (Lines{"value 25", "value 50", "value 75", "value 25"}));

    // No supply counter in the scene: the side's strength is not followed.
    auto* unit = AddTestScript<gametests::Unit>(*MakeGameObject("Mech"), "Unit");
    unit->strengthValue = 2;
    player->team->AddUnit(unit);
    // The side's strength rises by 2 here, and still neither "changed" nor a value line may
    // appear.
    EXPECT_TRUE(gametests::TakeLog().empty());
    // The handler the supply counter's subscription calls tells the build screen.
    player->OnStrengthChanged(player->team, 2);
    EXPECT_EQ(gametests::TakeLog(), Lines{"changed"});
    EXPECT_EQ(PlayerResources::Instance(), player);
}
} // namespace
