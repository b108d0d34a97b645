// The report that ends a run playing one match by itself: the result line once the match is over
// (the winner, the game time and each side's losses, the last one counted) and a quit with
// status 0, or past the time limit a line saying no side won and a quit with status 1; while the
// match runs, a line on both sides and the deposits once per interval.
#include <gtest/gtest.h>
#include <string>
#include "Game/Battle/Match/EliminationMatch.h"
#include "Game/Battle/Match/MatchReport.h"
#include "Game/Units/Structures/ResourceDeposit.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StoredProgressFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using Game::CombatUnit;
using Game::TeamInfo;
using gametests::Unit;

// Two opposed sides, Blue with one structure and Red with one structure and one mobile unit, under
// an elimination match with its report. Removing both red units is how a test brings about a win
// for Blue. The tests run no frame before this setup is complete.
class MatchReportTest : public StoredProgressTest
{
protected:
    void SetUp() override
    {
        StoredProgressTest::SetUp();
        // The player's input manager, which a quit asked for by a script lands in.
        savedInput = GetManagerFromContext(ManagerContext::kInputManager);
        input = NewObjectUnregistered<InputManager>();
        // The object is created unregistered, so it gets its instance ID here, before the manager
        // context hands it to other code.
        Object::AllocateInstanceIDAndRegister(input);
        input->Reset();
        SetManagerInContext(ManagerContext::kInputManager, input);
        blue = AddGame<TeamInfo>(*MakeGameObject("Blue"), "TeamInfo");
        red = AddGame<TeamInfo>(*MakeGameObject("Red"), "TeamInfo");
        blue->opponent = red;
        red->opponent = blue;
        blueTower = Join(blue, 1);
        redTower = Join(red, 1);
        redWalker = Join(red, 2);
        ::GameObject& rulesObject = *MakeGameObject("Rules");
        ::GameObject& reportObject = *MakeGameObject("Report");
        // The report's object hangs below the rules' object before either script is added, so it
        // is already part of the rules' own hierarchy when the first frame runs.
        EXPECT_TRUE(reportObject.QueryTransform()->SetParent(rulesObject.QueryTransform(), false));
        report = AddGame<Game::MatchReport>(reportObject, "MatchReport");
        rules = AddGame<Game::EliminationMatch>(rulesObject, "EliminationMatch");
        // The references are wired by hand, after the scripts are added but before a test runs a
        // frame, so the first frame already finds both sides and the match.
        rules->playerSide = blue;
        rules->enemySide = red;
        report->match = rules;
    }
    void TearDown() override
    {
        // The saved manager goes back first, so the context does not point at the test's input
        // manager once that is destroyed. The base fixture, set up first, is torn down last.
        SetManagerInContext(ManagerContext::kInputManager, savedInput);
        DestroySingleObject(input);
        StoredProgressTest::TearDown();
    }
    // Kind 1 makes a tower, which the report counts as a structure; kind 2 makes a walker, counted
    // as a mobile unit while it stands and as a mech among the losses.
    Unit* Join(TeamInfo* side, int32_t kind)
    {
        Unit* unit = AddTestScript<Unit>(*MakeGameObject(kind == 1 ? "Tower" : "Walker"), "Unit");
        unit->kind = kind;
        unit->strengthValue = 1;
        side->AddUnit(unit);
        return unit;
    }
    static void Remove(Unit* unit) { osk::CallVirtual<&CombatUnit::RemoveFromPlay>(unit); }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    Unit* blueTower = nullptr;
    Unit* redTower = nullptr;
    Unit* redWalker = nullptr;
    Game::MatchReport* report = nullptr;
    Game::EliminationMatch* rules = nullptr;
    Object* savedInput = nullptr;
    InputManager* input = nullptr;
};
} // namespace

TEST_F(MatchReportTest, TheResultLineFollowsTheEndWithEveryLossAndTheRunEndsWell)
{
    LogCapture capture;
    RunFrames(50); // one second of game time at 0.02 s a frame
    ASSERT_TRUE(rules->IsRunning());
    // The match ends inside the second removal, with no frame in between: the running flag is
    // already down while the report has still written nothing.
    Remove(redWalker);
    Remove(redTower);
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_FALSE(capture.Contains("Match over")) << "not before the last loss is counted";
    RunFrame();
    EXPECT_TRUE(capture.Contains(
        "Match over: Blue won after 1.0 s of game time; losses: Blue 0 mechs, 0 structures; Red 1 mech, 1 structure"))
        << capture.Text();
    EXPECT_TRUE(input->GetShouldQuit());
    EXPECT_EQ(input->GetExitCode(), 0);
    // Further frames give a repeated line the chance to appear. Equal first and last positions
    // then mean a single line, since the check above has shown that there is one.
    RunFrames(3);
    EXPECT_EQ(capture.Text().find("Match over"), capture.Text().rfind("Match over")) << "one line";
}

TEST_F(MatchReportTest, AMatchPastItsTimeLimitEndsTheRunWithStatusOne)
{
    report->timeLimit = 0.5f;
    LogCapture capture;
    // 20 frames of 0.02 s make 0.4 s, still under the limit of 0.5 s; the 10 frames further down
    // bring it to 0.6 s, past it.
    RunFrames(20);
    EXPECT_FALSE(capture.Contains("Match not over"));
    EXPECT_FALSE(input->GetShouldQuit());
    RunFrames(10);
    EXPECT_TRUE(capture.Contains("Match not over: no side won within the time limit of 0.5 s of game time; the run "
                                 "ends with status 1"))
        << capture.Text();
    EXPECT_TRUE(input->GetShouldQuit());
    EXPECT_EQ(input->GetExitCode(), Game::MatchReport::kTimeOutStatus);
    EXPECT_TRUE(rules->IsRunning()) << "the match itself is not decided";
}

namespace
{
// Counts occurrences that don't overlap by resuming the search just past the last hit: for "X" in
// "aXbX" it finds 1, resumes at 2, finds 3 and returns 2. The part must not be empty, or the
// search would stay at one position and never end.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace

TEST_F(MatchReportTest, StateLinesComeOncePerIntervalWhileTheMatchRunsAndNoneAfter)
{
    report->courseInterval = 0.5f;
    auto* deposit = AddGame<Game::ResourceDeposit>(*MakeGameObject("Deposit"), "ResourceDeposit");
    deposit->capacity = 400;
    LogCapture capture;
    RunFrames(20);
    // The space before "s:" matters: it matches "At 0.5 s: Blue 0" but not "losses: Blue 0" in the
    // result line, so the counts below cover state lines alone.
    EXPECT_EQ(CountOf(capture.Text(), " s: Blue "), 0u) << capture.Text();
    deposit->SetMined(125);
    RunFrames(10);
    EXPECT_TRUE(capture.Contains(
        "At 0.5 s: Blue 0 mobile units, 1 structure; Red 1 mobile unit, 1 structure; mined: Deposit 125 of 400"))
        << capture.Text();
    // This makes 55 frames, or 1.1 s: the lines for 0.5 s and 1.0 s are out and the one for 1.5 s
    // is not yet due.
    RunFrames(25);
    EXPECT_EQ(CountOf(capture.Text(), " s: Blue "), 2u) << "one line per interval, not per frame: " << capture.Text();
    Remove(redWalker);
    Remove(redTower);
    // Another 1.2 s would pass both 1.5 s and 2.0 s, so a report still writing would show up in
    // the count.
    RunFrames(60);
    EXPECT_EQ(CountOf(capture.Text(), " s: Blue "), 2u) << "none once the match is over";
}

TEST_F(MatchReportTest, NoStateLinesWithoutAPositiveInterval)
{
    report->courseInterval = 0.0f;
    LogCapture capture;
    RunFrames(60);
    EXPECT_EQ(CountOf(capture.Text(), " s: Blue "), 0u) << capture.Text();
}
