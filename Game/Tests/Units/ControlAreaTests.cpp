// Control areas: capture by the side with a majority of the mobile units inside, at a pace set
// by its share, held while the owner has a structure inside, owner changes told to the listeners
// under the area, and the ring that follows the capture.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Interface/Meshes/ProgressRing.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/CaptureDisplay.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Battlefield/IControlAreaListener.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace gametests
{
// GameTests.OwnerWatcher: logs "owner <side name>" (or "owner none") for each owner change it
// is told of.
struct OwnerWatcher : Game::BehaviourBase
{
    OSK_CLASS(Game::BehaviourBase);
    void OnOwnerChanged(Game::ControlArea*, Game::TeamInfo* side)
    {
        Log().push_back("owner " + (side != nullptr ? osk::ToUtf8(TevraEngine::Object::get_name(side)) : "none"));
    }
};

OSK_DEFINE_CLASS(OwnerWatcher, kImageName, kNamespace)
{
    d.Implements<Game::IControlAreaListener>();
    OSK_METHOD(OnOwnerChanged, osk::kVirtual, "area", "side");
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::CaptureDisplay;
using Game::ControlArea;
using Game::TeamInfo;
using gametests::Unit;
typedef std::vector<std::string> Lines;

constexpr te::Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr te::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const te::Vector3 kInside{3.0f, 0.0f, 0.0f};
const te::Vector3 kOutside{30.0f, 0.0f, 0.0f};

class ControlAreaTest : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        ::GameObject& blueObject = *MakeGameObject("Blue");
        SetTag(blueObject, "Player");
        blue = AddGame<TeamInfo>(blueObject, "TeamInfo");
        blue->colour = kBlue;
        ::GameObject& redObject = *MakeGameObject("Red");
        SetTag(redObject, "Respawn");
        red = AddGame<TeamInfo>(redObject, "TeamInfo");
        red->colour = kRed;
    }
    Unit* AddUnit(TeamInfo* side, int32_t kind, te::Vector3 position)
    {
        Unit* unit = AddTestScript<Unit>(*MakeGameObject("Unit"), "Unit");
        unit->kind = kind;
        unit->SetPosition(position);
        side->AddUnit(unit);
        return unit;
    }
    void AddUnits(TeamInfo* side, int32_t kind, int count, te::Vector3 position = kInside)
    {
        for (int i = 0; i < count; ++i)
            AddUnit(side, kind, position);
    }
    ControlArea* MakeArea(TeamInfo* owner)
    {
        areaObject = MakeGameObject("Area");
        ControlArea* area = AddGame<ControlArea>(*areaObject, "ControlArea");
        area->owner = owner;
        area->capturable = true;
        return area;
    }
    // A display with a built ring and its renderer, under the area.
    CaptureDisplay* AddDisplay(ControlArea* area)
    {
        ::GameObject& object = *MakeGameObject("Display");
        AddComponent(object, "MeshFilter");
        ::Object* renderer = AddComponent(object, "MeshRenderer");
        auto* ring = AddGame<Game::ProgressRing>(object, "ProgressRing");
        ring->emptyColour = te::Color{0.5f, 0.5f, 0.5f, 1.0f};
        CaptureDisplay* display = AddGame<CaptureDisplay>(object, "CaptureDisplay");
        display->ring = ring;
        display->ringRenderer = Wrap<te::Renderer>(renderer);
        display->SetParent(area->GetTransform());
        area->captureDisplay = display;
        return display;
    }
    static bool Shown(CaptureDisplay* display) { return te::Renderer::get_enabled(display->ringRenderer); }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    ::GameObject* areaObject = nullptr;
};

// Blue has 3 mobile units inside against red's 1 (share 0.75), or 2 against 2 (share 0.5), or
// is alone: the first update picks the capturer, every 20th frame after it adds share * 0.1
// when the share is above one half.
TEST_F(ControlAreaTest, CaptureAdvancesEveryTwentyFramesByTheCapturersShare)
{
    struct Case
    {
        int blueUnits, redUnits;
        float perStep;
    };
    const std::vector<Case> cases{{3, 1, 0.075f}, {2, 2, 0.0f}, {4, 0, 0.1f}};
    // One area per case, far enough apart that no unit counts for two.
    std::vector<ControlArea*> areas;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const te::Vector3 centre{0.0f, 0.0f, 100.0f * static_cast<float>(i)};
        ControlArea* area = MakeArea(nullptr);
        area->SetPosition(centre);
        areas.push_back(area);
        AddDisplay(area);
        const te::Vector3 inside{centre.x + kInside.x, centre.y, centre.z};
        AddUnits(blue, 2, cases[i].blueUnits, inside);
        AddUnits(red, 2, cases[i].redUnits, inside);
        AddUnits(red, 2, 5, te::Vector3{centre.x + kOutside.x, centre.y, centre.z}); // outside
    }
    RunFrame();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // A tie goes to the earlier side in the scene's order.
        EXPECT_EQ(areas[i]->capturer.Get(),
                  cases[i].redUnits == cases[i].blueUnits ? osk::ArrayElements<TeamInfo*>(areas[i]->sides)[0] : blue);
        EXPECT_EQ(areas[i]->progress, 0.0f);
        EXPECT_FALSE(Shown(areas[i]->captureDisplay));
    }
    for (int step = 1; step <= 3; ++step)
    {
        RunFrames(19);
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_NEAR(areas[i]->progress, cases[i].perStep * static_cast<float>(step - 1), 1e-6f) << i;
        RunFrame();
        for (size_t i = 0; i < cases.size(); ++i)
        {
            EXPECT_NEAR(areas[i]->progress, cases[i].perStep * static_cast<float>(step), 1e-6f) << i;
            EXPECT_EQ(Shown(areas[i]->captureDisplay), cases[i].perStep > 0.0f) << i;
        }
    }
    for (ControlArea* area : areas)
        EXPECT_EQ(area->owner.Get(), nullptr);
}

TEST_F(ControlAreaTest, ACompletedCaptureHandsTheAreaOverAndTellsItsListeners)
{
    ControlArea* area = MakeArea(nullptr);
    ::GameObject& watcherObject = *MakeGameObject("Watcher");
    auto* watcher = AddTestScript<gametests::OwnerWatcher>(watcherObject, "OwnerWatcher");
    watcher->SetParent(area->GetTransform());
    AddUnits(blue, 2, 1);
    RunFrame();
    EXPECT_EQ(gametests::TakeLog(), Lines{"owner none"}); // the initial owner, at start

    // Alone, blue adds 0.1 a step: ten steps reach 1, the eleventh hands the area over.
    RunFrames(10 * 20);
    EXPECT_GE(area->progress, 1.0f);
    EXPECT_EQ(area->owner.Get(), nullptr);
    EXPECT_TRUE(gametests::TakeLog().empty());
    RunFrames(20);
    EXPECT_EQ(area->owner.Get(), blue);
    EXPECT_EQ(area->progress, 0.0f);
    EXPECT_EQ(gametests::TakeLog(), Lines{"owner Blue"});
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(area)), "Player");

    // Red takes it back from an owner with no structure inside; the area takes red's tag.
    // At 4:1 red adds 0.08 a step: one step to be chosen, thirteen to pass 1, one to take over.
    AddUnits(red, 2, 4);
    RunFrames(14 * 20);
    EXPECT_EQ(area->owner.Get(), blue);
    RunFrames(20);
    EXPECT_EQ(area->owner.Get(), red);
    EXPECT_EQ(gametests::TakeLog(), Lines{"owner Red"});
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(area)), "Respawn");

    // A neutral owner is told but the area keeps its last tag.
    area->SetOwner(nullptr);
    EXPECT_EQ(gametests::TakeLog(), Lines{"owner none"});
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(area)), "Respawn");
}

TEST_F(ControlAreaTest, AStructureInsideHoldsTheAreaWhateverTheOddsAndKeepsTheCaptureAsItWas)
{
    ControlArea* area = MakeArea(blue);
    Unit* tower = AddUnit(blue, 1, kOutside);
    AddUnits(red, 2, 10);
    RunFrames(41); // red is chosen, then captures two steps while blue's tower stands outside
    ASSERT_EQ(area->capturer.Get(), red);
    const float before = area->progress;
    EXPECT_NEAR(before, 0.2f, 1e-6f);

    tower->SetPosition(kInside);
    RunFrames(400);
    EXPECT_EQ(area->owner.Get(), blue);
    EXPECT_EQ(area->capturer.Get(), red);
    EXPECT_EQ(area->progress, before);

    // Exactly at the radius is outside: the tower no longer holds it.
    tower->SetPosition(te::Vector3{area->radius, 0.0f, 0.0f});
    RunFrames(20);
    EXPECT_GT(area->progress, before);
}

TEST_F(ControlAreaTest, ACapturerWhoseUnitsAllLeaveLosesItsProgress)
{
    ControlArea* area = MakeArea(nullptr);
    Unit* scout = AddUnit(blue, 2, kInside);
    RunFrames(61);
    EXPECT_NEAR(area->progress, 0.3f, 1e-6f);
    scout->SetPosition(kOutside);
    RunFrames(20);
    EXPECT_EQ(area->progress, 0.0f);
    EXPECT_EQ(area->capturer.Get(), nullptr);
    // Back inside, a new capture starts from nothing.
    scout->SetPosition(kInside);
    RunFrames(40);
    EXPECT_EQ(area->capturer.Get(), blue);
    EXPECT_NEAR(area->progress, 0.1f, 1e-6f);
}

TEST_F(ControlAreaTest, TheCapturerIsTheStrictlyLargestSideAndTheEarlierOnATie)
{
    ControlArea* area = MakeArea(nullptr);
    osk::Array* sides = ArrayOf(TeamInfo::GetClass(), std::vector<TeamInfo*>{blue, red});
    osk::Array* reversed = ArrayOf(TeamInfo::GetClass(), std::vector<TeamInfo*>{red, blue});
    EXPECT_EQ(area->FindCapturer(sides), nullptr); // nobody inside
    EXPECT_EQ(area->FindCapturer(ArrayOf(TeamInfo::GetClass(), std::vector<TeamInfo*>{})), nullptr);
    AddUnits(blue, 2, 2);
    AddUnits(red, 2, 2);
    AddUnits(red, 1, 3); // structures capture nothing
    EXPECT_EQ(area->FindCapturer(sides), blue);
    EXPECT_EQ(area->FindCapturer(reversed), red);
    AddUnits(red, 2, 1);
    EXPECT_EQ(area->FindCapturer(sides), red);
    EXPECT_EQ(area->CountStructures(red), 3);
    EXPECT_EQ(area->CountMobileUnits(red), 3);
}

TEST_F(ControlAreaTest, TheRingShowsOnlyWhileACaptureProgressesAndFillsTowardIt)
{
    ControlArea* area = MakeArea(nullptr);
    CaptureDisplay* display = AddDisplay(area);
    AddUnits(blue, 2, 2);
    AddUnit(red, 2, kInside);
    RunFrame();
    EXPECT_FALSE(Shown(display)); // hidden from the start
    EXPECT_EQ(area->capturer.Get(), blue);

    RunFrames(20); // 2:1
    EXPECT_TRUE(Shown(display));
    const float target = 2.0f / 3.0f * 0.1f;
    EXPECT_NEAR(display->targetValue, target, 1e-6f);
    EXPECT_EQ(display->ring->fullColour.b, kBlue.b);
    EXPECT_EQ(display->ring->fullColour.r, kBlue.r);
    RunFrames(19); // 0.02 s a frame at one unit a second passes the target, and stops there
    EXPECT_EQ(display->shownValue, target);

    area->owner = blue;
    AddUnit(blue, 1, kInside); // held: the next step hides the ring
    RunFrames(20);
    EXPECT_FALSE(Shown(display));
}

TEST_F(ControlAreaTest, ALowerProgressStartsTheRingAgainFromEmpty)
{
    ControlArea* area = MakeArea(nullptr);
    CaptureDisplay* display = AddDisplay(area);
    RunFrame();
    Game::ProgressRing* ring = display->ring;
    display->SetProgress(0.8f, kRed);
    RunFrames(50);
    EXPECT_EQ(display->shownValue, 0.8f);

    display->SetProgress(0.2f, kBlue);
    EXPECT_EQ(display->shownValue, 0.0f);
    osk::Collect();
    const std::vector<te::Color> colours =
        Elements<te::Color>(te::Mesh::get_colors(te::MeshFilter::get_mesh(ring->GetMeshFilter())));
    ASSERT_FALSE(colours.empty());
    for (const te::Color& colour : colours)
        EXPECT_EQ(colour.r, ring->emptyColour.r); // redrawn empty
    EXPECT_EQ(ring->fullColour.b, kBlue.b);
    RunFrames(5);
    EXPECT_NEAR(display->shownValue, 0.1f, 1e-5f);
    RunFrames(10);
    EXPECT_EQ(display->shownValue, 0.2f);
}

// The display hides on the hidden-object layer outside the revealed areas, checked at start and
// then on every tenth frame; without an area set it always counts as inside.
TEST_F(ControlAreaTest, TheRingFollowsTheRevealedAreasEveryTenthFrame)
{
    ControlArea* bare = MakeArea(nullptr);
    CaptureDisplay* unmasked = AddDisplay(bare);
    te::GameObject::set_layer(te::Component::get_gameObject(unmasked), 15);
    RunFrame();
    EXPECT_EQ(te::GameObject::get_layer(te::Component::get_gameObject(unmasked)), 0);

    AddGame<Game::AreaSet>(*MakeGameObject("Mask"), "AreaSet");
    auto* source = AddGame<Game::FixedAreaSource>(*MakeGameObject("Seen"), "FixedAreaSource");
    source->radius = 5.0f;
    source->SetPosition(kOutside);
    CaptureDisplay* display = AddDisplay(MakeArea(nullptr));
    RunFrame();
    te::GameObject* object = te::Component::get_gameObject(display);
    EXPECT_EQ(te::GameObject::get_layer(object), 15);

    source->SetPosition(te::Vector3{0.0f, 0.0f, 0.0f});
    RunFrames(9);
    EXPECT_EQ(te::GameObject::get_layer(object), 15);
    RunFrame();
    EXPECT_EQ(te::GameObject::get_layer(object), 0);
}

TEST_F(ControlAreaTest, BuildSitesAreTheActiveOnesUnderTheAreaFoundOnce)
{
    ControlArea* area = MakeArea(nullptr);
    std::vector<Game::BuildSite*> sites;
    for (const char* name : {"Site A", "Site B", "Site C"})
    {
        auto* site = AddGame<Game::BuildSite>(*MakeGameObject(name), "BuildSite");
        site->SetParent(area->GetTransform());
        sites.push_back(site);
    }
    te::GameObject::SetActive(te::Component::get_gameObject(sites[2]), false);
    osk::Array* found = area->GetBuildSites();
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->length, 2u);
    EXPECT_EQ(osk::ArrayElements<Game::BuildSite*>(found)[0], sites[0]);
    EXPECT_EQ(osk::ArrayElements<Game::BuildSite*>(found)[1], sites[1]);
    EXPECT_TRUE(sites[0]->IsFree());
    // Cached: a site activated later is not among them.
    te::GameObject::SetActive(te::Component::get_gameObject(sites[2]), true);
    EXPECT_EQ(area->GetBuildSites(), found);
}
} // namespace
