// The tutorial: steps begun one at a time with their pauses, a build step waiting for its product
// (or ending at once without a free site), a strength step ending only on its exact target, a
// selection step ending only on more than one selected unit and marking the gathering point, a
// capture step ending when the area is the side's, and the last battle ending the match once.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "Game/Battle/Match/MatchRules.h"
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/StructureFixture.h"
#include "Game/Units/Tutorial/BuildStep.h"
#include "Game/Units/Tutorial/CaptureStep.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Tutorial/FinalBattleStep.h"
#include "Game/Units/Tutorial/SelectStep.h"
#include "Game/Units/Tutorial/StrengthStep.h"
#include "Game/Units/Tutorial/TutorialPanel.h"
#include "Game/Units/Tutorial/TutorialSequence.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace gametests
{
// GameTests.StepWatcher: logs "completed <step's object name> at <frame>" for each Completed.
struct StepWatcher : osk::Object
{
    OSK_CLASS(osk::Object);
    // The line holds just the object's name, so tests tell when a step ended by emptying the log
    // between frames.
    void OnCompleted(Game::TutorialStep* step)
    {
        Log().push_back("completed " + osk::ToUtf8(TevraEngine::Object::get_name(step)));
    }
    static StepWatcher* New() { return static_cast<StepWatcher*>(osk::AllocateObject(GetClass())); }
};

OSK_DEFINE_CLASS(StepWatcher, kImageName, kNamespace)
{
    OSK_METHOD(OnCompleted, "step");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::TutorialPanel;
using te::Vector3;
typedef std::vector<std::string> Lines;

// The registry, the blue side's resources and one panel are shared by the steps of a test. The
// switch gets no children here, so tests check the selected page number rather than what is
// visible. A step reports its end through Completed to the watcher, and TakeLog both returns and
// empties the lines, so each check sees what happened since the previous one.
class TutorialTest : public StructureTest
{
protected:
    void SetUp() override
    {
        StructureTest::SetUp();
        registry = MakeRegistry();
        resources = MakeResources();
        resources->team = blue;
        panel = AddGame<TutorialPanel>(*MakeGameObject("Panel"), "TutorialPanel");
        panel->pages = AddGame<Game::UiSwitch>(*MakeGameObject("Pages"), "UiSwitch");
        watcher = gametests::StepWatcher::New();
        Keep(watcher);
        gametests::TakeLog();
    }
    // The step comes back not yet begun, with the watcher already subscribed; a step that ends
    // inside Begin is therefore logged too.
    template <class T>
    T* MakeStep(const char* className, const char* name)
    {
        ::GameObject& object = *MakeGameObject(name);
        SetTag(object, "Player");
        auto* step = AddGame<T>(object, className);
        // The type of step depends on T, so the template keyword is needed for the compiler to
        // read the < as the start of a template argument.
        step->Completed.template Subscribe<&gametests::StepWatcher::OnCompleted>(watcher);
        return step;
    }
    // The steps run in the order given. A step leaves this list when it ends, so the list's size
    // tells how many are still to finish.
    Game::TutorialSequence* MakeSequence(float startDelay, std::initializer_list<Game::TutorialStep*> steps)
    {
        auto* sequence = AddGame<Game::TutorialSequence>(*MakeGameObject("Tutorial"), "TutorialSequence");
        sequence->startDelay = startDelay;
        sequence->steps = osk::NewList(osk::GetListClass(Game::TutorialStep::GetClass()));
        for (Game::TutorialStep* step : steps)
            osk::ListAdd(sequence->steps, &step);
        return sequence;
    }
    // An area at the position with build sites as children at the given offsets.
    Game::ControlArea* MakeArea(const char* name, Vector3 at, std::vector<Game::BuildSite*>* sites = nullptr,
                                int siteCount = 0, const char* siteTag = "Player")
    {
        auto* area = AddGame<Game::ControlArea>(*MakeGameObject(name), "ControlArea");
        area->SetPosition(at);
        area->radius = 5.0f;
        for (int i = 0; i < siteCount; ++i)
        {
            const std::string siteName = std::string(name) + " site " + std::to_string(i);
            // Sites stand 2 apart along x from the area's centre, at height 0 whatever the area's
            // own height. For an area at x = 10, three sites get x = 10, 12 and 14; a fourth, at
            // 16, would lie outside the radius of 5.
            Game::BuildSite* site =
                MakeSite(siteName.c_str(), Vector3{at.x + 2.0f * static_cast<float>(i), 0.0f, at.z}, siteTag);
            site->SetParent(te::Component::get_transform(area));
            if (sites != nullptr)
                sites->push_back(site);
        }
        return area;
    }
    Game::BehaviourBase* MakeMarker(const char* name)
    {
        return AddGame<Game::BehaviourBase>(*MakeGameObject(name), "BehaviourBase");
    }
    // A blue mech with its unit AI, for the selection.
    Game::UnitAI* MakeOwn(Vector3 at, const char* name)
    {
        Game::Mech* mech = MakeMech(at, name);
        auto* ai = AddGame<Game::UnitAI>(GameObjectOf(mech), "UnitAI");
        ai->unit = mech;
        return ai;
    }
    // The blue side's strength becomes value, as units joining or leaving it announce.
    void Strength(int32_t value)
    {
        blue->SetStrength(value);
        blue->StrengthChanged.Raise(blue, value);
    }
    int Page() const { return panel->pages->selected; }
    static bool Active(te::Component* component)
    {
        return te::GameObject::get_activeSelf(te::Component::get_gameObject(component));
    }
    // productId is set here, before a test passes the structure to RegisterBuilding, because the
    // build step compares it at that moment.
    Game::TunedBehaviour* Structure(const char* name, int32_t productId)
    {
        Game::TunedBehaviour* structure = MakeStructure<Game::TunedBehaviour>("TunedBehaviour", name);
        structure->productId = productId;
        return structure;
    }

    Game::UnitComponentRegistry* registry = nullptr;
    Game::SideResources* resources = nullptr;
    TutorialPanel* panel = nullptr;
    gametests::StepWatcher* watcher = nullptr;
};

TEST_F(TutorialTest, ABuildStepWaitsForItsProductAndPointsItsMarkerAtTheFirstFreeSite)
{
    std::vector<Game::BuildSite*> sites;
    Game::ControlArea* area = MakeArea("Home", Vector3{10.0f, 0.0f, 0.0f}, &sites, 3);
    sites[0]->occupant = te::Component::get_gameObject(Structure("Standing", 4));
    auto* step = MakeStep<Game::BuildStep>("BuildStep", "Build");
    step->area = area;
    step->marker = MakeMarker("Marker");
    step->grant = 150;
    step->productId = 7;
    step->lockAfter = true;
    // Spending is locked beforehand, so the check after Begin shows that beginning unlocks it;
    // lockAfter then makes the end of the step lock it again.
    resources->spendingLocked = true;
    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_FALSE(resources->spendingLocked);
    EXPECT_EQ(resources->GetValue(), 150);
    EXPECT_EQ(Page(), TutorialPanel::kMessagePage);
    EXPECT_TRUE(Active(step->marker));
    EXPECT_FLOAT_EQ(step->marker->GetPosition().x, 12.0f); // the second site: the first is taken

    // Another product does not end the step; the step's product does, once.
    registry->RegisterBuilding(Structure("Other", 4));
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    registry->RegisterBuilding(Structure("Wanted", 7));
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Build"});
    EXPECT_TRUE(resources->spendingLocked);
    EXPECT_EQ(Page(), TutorialPanel::kNoPage);
    EXPECT_FALSE(Active(step->marker));
    registry->RegisterBuilding(Structure("Again", 7));
    EXPECT_EQ(gametests::TakeLog(), Lines{});
}

TEST_F(TutorialTest, StepsRunOneAtATimeAndABuildStepWithoutAFreeSiteEndsAtOnce)
{
    std::vector<Game::BuildSite*> sites;
    Game::ControlArea* full = MakeArea("Full", Vector3{0.0f, 0.0f, 0.0f}, &sites, 1);
    sites[0]->occupant = te::Component::get_gameObject(Structure("Standing", 4));
    auto* build = MakeStep<Game::BuildStep>("BuildStep", "Build");
    build->area = full;
    build->marker = MakeMarker("Marker");
    // A frame lasts 0.02 s: nine frames make 0.18 s, still short of 0.19, and the tenth makes 0.20
    // and passes it. The start delay of 0.1 s is 5 frames in the same way.
    build->delayAfter = 0.19f; // 10 frames
    auto* strength = MakeStep<Game::StrengthStep>("StrengthStep", "Strength");
    strength->targetStrength = 3;
    Game::TutorialSequence* sequence = MakeSequence(0.1f, {build, strength}); // starts after 5 frames
    RunFrames(4);
    EXPECT_EQ(gametests::TakeLog(), Lines{}) << "nothing begins before the start delay";
    RunFrame();
    // The build step found no free site: it ended as it began, and left the list.
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Build"});
    EXPECT_FALSE(Active(build->marker));
    EXPECT_EQ(sequence->steps->size, 1);
    RunFrames(9);
    EXPECT_EQ(Page(), TutorialPanel::kNoPage) << "the strength step waits for the build step's delay";
    RunFrame();
    EXPECT_EQ(Page(), TutorialPanel::kCounterPage);
    // The strength step is under way: the countdown does not begin it again.
    sequence->SetTimer(0.02f);
    RunFrames(3);
    Strength(3);
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Strength"});
    // No frame has run since the strength became 3, so the step ends and leaves the list while the
    // event is being raised.
    EXPECT_EQ(sequence->steps->size, 0);
    RunFrames(20); // the empty sequence idles
}

TEST_F(TutorialTest, AStepWithoutADelayIsFollowedOnTheNextFrame)
{
    auto* first = MakeStep<Game::StrengthStep>("StrengthStep", "First");
    first->targetStrength = 1;
    first->delayAfter = 0.0f;
    auto* second = MakeStep<Game::StrengthStep>("StrengthStep", "Second");
    second->targetStrength = 2;
    MakeSequence(0.0f, {first, second});
    RunFrame();
    Strength(1);
    // This one frame has to begin the second step, which would otherwise not be listening when the
    // strength becomes 2.
    RunFrame();
    Strength(2);
    // The extra parentheses keep the comma of the braced list from splitting it into separate
    // macro arguments.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"completed First", "completed Second"}));
}

TEST_F(TutorialTest, AStrengthStepEndsOnlyOnItsExactTarget)
{
    // Each case feeds its strengths in order to a fresh step with target 5. The step tests for
    // equality, not "at least": 4, 6, 9 never equals 5 and leaves it waiting, while 7, 5 ends it
    // on the way down.
    const struct
    {
        const char* what;
        std::vector<int32_t> strengths;
        bool ends;
    } cases[] = {
        {"climbing to the target", {2, 4, 5}, true},
        {"skipping over it", {4, 6, 9}, false},
        {"falling back onto it", {7, 5}, true},
        {"staying below", {1, 2, 3, 4}, false},
    };
    for (const auto& c : cases)
    {
        // The previous case left the strength at 5, the very target, so it is reset before the
        // next step begins.
        Strength(0);
        auto* step = MakeStep<Game::StrengthStep>("StrengthStep", "Strength");
        step->targetStrength = 5;
        step->grant = 10;
        const int32_t before = resources->GetValue();
        osk::CallVirtual<&Game::TutorialStep::Begin>(step);
        EXPECT_EQ(resources->GetValue(), before + 10) << c.what;
        EXPECT_EQ(Page(), TutorialPanel::kCounterPage) << c.what;
        for (int32_t strength : c.strengths)
            Strength(strength);
        EXPECT_EQ(gametests::TakeLog(), c.ends ? Lines{"completed Strength"} : Lines{}) << c.what;
        // currentStrength keeps the last value the step heard: 9 for the second case, 4 for the
        // last.
        EXPECT_EQ(step->currentStrength, c.ends ? 5 : c.strengths.back()) << c.what;
        // Ended, it no longer listens; still waiting, it is ended by reaching the target.
        Strength(5);
        EXPECT_EQ(gametests::TakeLog(), c.ends ? Lines{} : Lines{"completed Strength"}) << c.what;
    }
}

TEST_F(TutorialTest, ASelectionOfOneUnitDoesNotEndTheSelectStepAndTheMarkerFollowsTheGatheringPoint)
{
    auto* input = AddGame<Game::UnitCommandInput>(*MakeGameObject("Commands"), "UnitCommandInput");
    input->playerSide = blue;
    // The mean of the three is (4, 0, 1): B is nearest to it.
    Game::UnitAI* a = MakeOwn(Vector3{0.0f, 0.0f, 0.0f}, "A");
    // Distances from the mean are about 4.1 for A, 1.4 for B and 3.6 for C.
    Game::UnitAI* b = MakeOwn(Vector3{5.0f, 0.0f, 0.0f}, "B");
    MakeOwn(Vector3{7.0f, 0.0f, 3.0f}, "C");
    // Counted in, this enemy would pull the mean to (15.5, 0, 13.25) and make C the nearest, at x
    // = 7 instead of 5.
    MakeEnemy("Far", Vector3{50.0f, 0.0f, 50.0f}, 1); // the other side's units do not count
    // Set up inactive, as a scene stores it: the marker is hidden when the step wakes.
    Game::BehaviourBase* marker = MakeMarker("Marker");
    ::GameObject& object = *MakeGameObject("Select");
    SetTag(object, "Player");
    // An inactive object does not wake its components when they are added, so Awake runs at the
    // activation below, when the marker is already assigned. Added to an active object, the step
    // would wake with no marker to hide.
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), false);
    auto* step = AddGame<Game::SelectStep>(object, "SelectStep");
    step->Completed.Subscribe<&gametests::StepWatcher::OnCompleted>(watcher);
    step->marker = marker;
    EXPECT_TRUE(Active(marker));
    te::GameObject::SetActive(Wrap<te::GameObject>(&object), true);
    EXPECT_FALSE(Active(marker));
    RunFrame();
    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_EQ(step->commandInput.Get(), input);
    EXPECT_EQ(Page(), TutorialPanel::kHintPage);
    EXPECT_TRUE(Active(step->marker));
    EXPECT_FLOAT_EQ(step->marker->GetPosition().x, 5.0f);
    input->Select(a);
    // The new mean has x = (0 - 1 + 7) / 3 = 2 and z = 3 / 3 = 1; A is about 2.2 away from it, B
    // 3.2 and C 5.4.
    b->unit->SetPosition(Vector3{-1.0f, 0.0f, 0.0f}); // now A, at 0, is nearest to the mean (2, 0, 1)
    RunFrames(2);
    EXPECT_EQ(gametests::TakeLog(), Lines{}) << "one selected unit is not enough";
    EXPECT_FLOAT_EQ(step->marker->GetPosition().x, 0.0f);
    // Select adds to the selection: with A still in it, B makes two, which is more than one.
    input->Select(b);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Select"});
    EXPECT_FALSE(Active(step->marker));
    EXPECT_EQ(Page(), TutorialPanel::kNoPage);
    // The step looked the commands up itself in Begin, and lets go of them when it ends.
    EXPECT_EQ(step->commandInput.Get(), nullptr);
}

TEST_F(TutorialTest, ACaptureStepEndsWhenTheAreaIsTheSidesAndASelectStepWithoutCommandsDoesNotWait)
{
    Game::ControlArea* area = MakeArea("Hill", Vector3{0.0f, 0.0f, 20.0f});
    auto* capture = MakeStep<Game::CaptureStep>("CaptureStep", "Capture");
    capture->area = area;
    osk::CallVirtual<&Game::TutorialStep::Begin>(capture); // no marker prefab: reported, still waits
    EXPECT_TRUE(area->capturable);
    EXPECT_EQ(Page(), TutorialPanel::kMessagePage);
    area->SetOwner(red);
    RunFrames(2);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    area->SetOwner(blue);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Capture"});
    EXPECT_EQ(Page(), TutorialPanel::kNoPage);

    auto* select = MakeStep<Game::SelectStep>("SelectStep", "Select");
    // This scene has no UnitCommandInput, so the step ends inside Begin; no frame runs before the
    // check.
    osk::CallVirtual<&Game::TutorialStep::Begin>(select);
    EXPECT_EQ(gametests::TakeLog(), Lines{"completed Select"});
}

TEST_F(TutorialTest, TheLastBattleGivesTheEnemyTheAreaAndAStructureAndEndsTheMatchOnceItFalls)
{
    auto* rules = AddTestScript<Game::MatchRules>(*MakeGameObject("Rules"), "PlainRules");
    ::GameObject& factoryObject = *MakeGameObject("Enemy factory");
    // The enemy's factory, the structure prefab and the site share the tag "Finish", while the
    // step itself carries "Player" and is told the enemy side through enemySide.
    SetTag(factoryObject, "Finish");
    auto* factory = AddGame<Game::UnitFactory>(factoryObject, "UnitFactory");
    factory->prefabs = osk::NewArray(Game::TunedBehaviour::GetClass(), 1);
    Game::TunedBehaviour* prefab = MakeStructure<Game::TunedBehaviour>("TunedBehaviour", "Bastion", "Finish", false);
    prefab->productId = 0;
    osk::SetArrayElement(factory->prefabs, 0, prefab);
    std::vector<Game::BuildSite*> sites;
    Game::ControlArea* area = MakeArea("Ridge", Vector3{0.0f, 0.0f, 30.0f}, &sites, 1, "Finish");
    auto* step = MakeStep<Game::FinalBattleStep>("FinalBattleStep", "Final");
    step->enemySide = red;
    step->area = area;
    RunFrame(); // the rules start the match
    EXPECT_TRUE(rules->IsRunning());
    // Lines logged up to the start of the match are dropped, so the later checks see just what the
    // battle itself brings.
    gametests::TakeLog();

    osk::CallVirtual<&Game::TutorialStep::Begin>(step);
    EXPECT_EQ(area->owner.Get(), red);
    // ASSERT stops the test here if the site is still free, because the next line reads its
    // occupant.
    ASSERT_FALSE(sites[0]->IsFree());
    auto* bastion = te::GameObject::GetComponent<Game::TunedBehaviour>(sites[0]->occupant);
    Track(bastion);
    ASSERT_NE(bastion, nullptr);
    EXPECT_FALSE(bastion->IsUnderConstruction()) << "placed built";
    EXPECT_EQ(Page(), TutorialPanel::kMessagePage);
    // Losing a mobile unit leaves the enemy its structure: the battle goes on.
    Game::CombatUnit* raider = MakeEnemy("Raider", Vector3{0.0f, 0.0f, 28.0f}, 1);
    Kill(raider);
    EXPECT_EQ(gametests::TakeLog(), Lines{});
    Kill(bastion);
    // The order is part of the check: the match ends before the step reports its completion.
    EXPECT_EQ(gametests::TakeLog(), (Lines{"end", "completed Final"}));
    EXPECT_FALSE(rules->IsRunning());
    EXPECT_EQ(Page(), TutorialPanel::kNoPage);
    // The event is raised by hand with strength 0; a step still listening could end the match
    // again.
    red->StrengthChanged.Raise(red, 0);
    EXPECT_EQ(gametests::TakeLog(), Lines{}) << "the match ends once";
}
} // namespace
