// The strategy switcher: the first strategy to command is strategy 1, once the side's used share
// of its unit cap falls to lowShare; strategy 0 takes over when the share reaches highShare or the
// side outguns the enemy by more than powerRatio; every tick goes to the commanding strategy;
// the old strategy always ends before the new one begins; a missing strategy or unit cap is
// refused or counted as an empty side rather than switching on an undefined share.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/CommanderBase.h"
#include "Game/Battle/Bots/StrategySwitcher.h"
#include "Game/Tests/Fixtures/BotSideFixture.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"

namespace gametests
{
// GameTests.RecordingStrategy: logs "<label> begins", "<label> ends" and "<label> tick <n>".
struct RecordingStrategy : Game::CommanderBase
{
    OSK_CLASS(Game::CommanderBase);
    osk::Ref<osk::String> label;

    void OnTick(int32_t tick, Game::TaskManager*)
    {
        Log().push_back(osk::ToUtf8(label) + " tick " + std::to_string(tick));
    }
    void Begin() { Log().push_back(osk::ToUtf8(label) + " begins"); }
    void End() { Log().push_back(osk::ToUtf8(label) + " ends"); }
};

OSK_DEFINE_CLASS(RecordingStrategy, kImageName, kNamespace)
{
    OSK_FIELD(label);
    OSK_METHOD(OnTick, "tick", "manager", osk::kVirtual);
    OSK_METHOD(Begin, osk::kVirtual);
    OSK_METHOD(End, osk::kVirtual);
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::StrategySwitcher;
using gametests::RecordingStrategy;
using te::Vector3;
typedef std::vector<std::string> Lines;

class StrategySwitcherTest : public BotSideTest
{
protected:
    void SetUp() override
    {
        BotSideTest::SetUp();
        MakeBlueEconomy(100);
        ownMech = RatedMech(Vector3{0.0f, 0.0f, 0.0f}, 0.0f);
        enemyMech = RatedMech(Vector3{50.0f, 0.0f, 0.0f}, 0.0f, true);
        ::GameObject& object = *MakeGameObject("Switcher");
        SetTag(object, "Player");
        switcher = AddGame<StrategySwitcher>(object, "StrategySwitcher");
        switcher->strategies = osk::NewArray(Game::CommanderBase::GetClass(), 2);
        for (int i = 0; i < 2; ++i)
        {
            auto* strategy = AddTestScript<RecordingStrategy>(*MakeGameObject("Strategy"), "RecordingStrategy");
            strategy->label = osk::NewString(std::to_string(i));
            osk::SetArrayElement(switcher->strategies, i, strategy);
        }
        switcher->Start();
        gametests::TakeLog();
    }
    // Sets the side's used capacity and the two sides' summed ratings.
    void Balance(int32_t used, float own, float enemy)
    {
        blue->strength = used;
        ownMech->unit->chassis->rating = ownMech->unit->weapon->rating = own;
        enemyMech->unit->chassis->rating = enemyMech->unit->weapon->rating = enemy;
    }
    Lines Check(int32_t tick)
    {
        switcher->OnTick(tick, nullptr);
        return gametests::TakeLog();
    }

    StrategySwitcher* switcher = nullptr;
    Game::UnitAI* ownMech = nullptr;
    Game::UnitAI* enemyMech = nullptr;
};

TEST_F(StrategySwitcherTest, NoStrategyCommandsUntilTheSideHasNothingLeftThenStrategyOneBegins)
{
    ASSERT_TRUE(osk::CallVirtual<&Game::BotController::IsReady>(switcher));
    Balance(5, 1.0f, 1.0f);
    EXPECT_EQ(Check(0), Lines{});
    EXPECT_EQ(switcher->current.Get(), nullptr);
    Balance(0, 0.0f, 1.0f);
    EXPECT_EQ(Check(50), Lines{}) << "checks only every hundred ticks";
    EXPECT_EQ(Check(100), (Lines{"1 begins", "1 tick 100"}));
    EXPECT_EQ(switcher->currentIndex, 1);
    // Ticks between checks only reach the commanding strategy.
    Balance(90, 100.0f, 1.0f);
    for (int32_t tick = 101; tick < 200; ++tick)
        EXPECT_EQ(Check(tick), Lines{"1 tick " + std::to_string(tick)});
}

TEST_F(StrategySwitcherTest, StrategyZeroTakesOverOnAFullShareOrAClearRatingLead)
{
    struct Case
    {
        int32_t used;
        float own;
        float enemy;
        bool switches;
    };
    const Case cases[] = {
        {50, 16.0f, 10.0f, true},  // 1.6 > 1.5
        {50, 15.0f, 10.0f, false}, // 1.5 is not above
        {60, 1.0f, 10.0f, true},   // share 0.6 reaches highShare
        {59, 1.0f, 10.0f, false},
        {50, 1.0f, 0.0f, true},    // no enemy rating: any own rating outguns it
        {50, 0.0f, 0.0f, false},   // no rating on either side
    };
    for (const Case& c : cases)
    {
        Balance(0, 0.0f, 0.0f);
        switcher->SwitchTo(1);
        gametests::TakeLog();
        Balance(c.used, c.own, c.enemy);
        const Lines expected = c.switches ? Lines{"1 ends", "0 begins", "0 tick 200"} : Lines{"1 tick 200"};
        EXPECT_EQ(Check(200), expected) << "used " << c.used << ", own " << c.own << ", enemy " << c.enemy;
        EXPECT_EQ(switcher->currentIndex, c.switches ? 0 : 1);
        switcher->SetStrategy(nullptr);
        switcher->currentIndex = 0;
    }
}

TEST_F(StrategySwitcherTest, StrategyZeroHoldsUntilTheShareFallsToLowShare)
{
    switcher->SwitchTo(0);
    gametests::TakeLog();
    Balance(70, 0.0f, 50.0f);
    EXPECT_EQ(Check(300), Lines{"0 tick 300"});
    switcher->lowShare = 0.2f;
    Balance(20, 0.0f, 50.0f);
    EXPECT_EQ(Check(400), (Lines{"0 ends", "1 begins", "1 tick 400"}));
}

TEST_F(StrategySwitcherTest, AMissingStrategyOrUnitCapChangesNothingUndefined)
{
    // Only one strategy configured: switching to the second is refused with an error.
    switcher->strategies = osk::NewArray(Game::CommanderBase::GetClass(), 1);
    Balance(0, 0.0f, 0.0f);
    {
        LogCapture capture;
        EXPECT_EQ(Check(0), Lines{});
        EXPECT_NE(capture.Text().find("no strategy 1 among its 1"), std::string::npos) << capture.Text();
    }
    EXPECT_EQ(switcher->currentIndex, 0);
    EXPECT_EQ(switcher->current.Get(), nullptr);
    // A side with no unit cap counts as empty, never as an infinite share that would switch back.
    switcher->strategies = osk::NewArray(Game::CommanderBase::GetClass(), 2);
    auto* a = AddTestScript<RecordingStrategy>(*MakeGameObject("A"), "RecordingStrategy");
    auto* b = AddTestScript<RecordingStrategy>(*MakeGameObject("B"), "RecordingStrategy");
    a->label = osk::NewString("a");
    b->label = osk::NewString("b");
    osk::SetArrayElement(switcher->strategies, 0, a);
    osk::SetArrayElement(switcher->strategies, 1, b);
    economy->supplyLimit = 0;
    Balance(40, 0.0f, 1.0f);
    EXPECT_EQ(Check(100), (Lines{"b begins", "b tick 100"}));
    EXPECT_EQ(Check(200), Lines{"b tick 200"});
    // Without its side's resources the switcher is not ready and ticks pass nothing on.
    ::GameObject& lostObject = *MakeGameObject("Lost Switcher");
    SetTag(lostObject, "Respawn");
    auto* lost = AddGame<StrategySwitcher>(lostObject, "StrategySwitcher");
    lost->Start();
    EXPECT_FALSE(osk::CallVirtual<&Game::BotController::IsReady>(lost));
    lost->OnTick(0, nullptr);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}
} // namespace
