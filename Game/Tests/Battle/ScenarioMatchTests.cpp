// The scenario match: both side setups applied in order (areas owned, structures on their sites,
// mechs built where the setup says and optionally sent on), all before any listener hears of the
// start; the view placed at the camera start or the first area; a time limit that freezes the
// game without telling the listeners, or no end at all without one; setups and entries that lack
// their side, factory or place skipped with a log line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Match/IMatchListener.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Battle/Match/ScenarioMatch.h"
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Screens/Menus/ScreenLayout.h"
#include "Game/Tests/Fixtures/GameTestScripts.h"
#include "Game/Tests/Fixtures/ProductionFixture.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/MechFactory.h"
#include "Game/Units/Spawning/UnitFactory.h"
#include "Game/Units/Mechs/UnitHealth.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Time.h"

namespace gametests
{
// GameTests.SetupWitness: logs, when told of the start or end, what each side has in play:
// "started blue <units> red <units>" or "ended".
struct SetupWitness : TevraEngine::ScriptBehaviour
{
    OSK_CLASS(TevraEngine::ScriptBehaviour);
    osk::Ref<Game::TeamInfo> first;
    osk::Ref<Game::TeamInfo> second;

    void Ctor() { TevraEngine::ScriptBehaviour::Ctor(this); }
    static int32_t Count(Game::TeamInfo* side) { return side != nullptr && side->units != nullptr ? side->units->size : 0; }
    void OnMatchStarted(Game::MatchRules*)
    {
        Log().push_back("started blue " + std::to_string(Count(first)) + " red " + std::to_string(Count(second)));
    }
    void OnMatchEnded(Game::MatchRules*) { Log().push_back("ended"); }
};

OSK_DEFINE_CLASS(SetupWitness, kImageName, kNamespace)
{
    d.Implements<Game::IMatchListener>();
    OSK_FIELD(first);
    OSK_FIELD(second);
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD(OnMatchStarted, "rules", osk::kVirtual);
    OSK_METHOD(OnMatchEnded, "rules", osk::kVirtual);
}
} // namespace gametests

namespace
{
namespace te = TevraEngine;
using Game::ControlArea;
using Game::MechEntry;
using Game::ScenarioMatch;
using Game::SideSetup;
using Game::TeamInfo;
using Game::UnitEntry;
using te::Vector3;
typedef std::vector<std::string> Lines;

constexpr int32_t kBunker = 5;

template <class T>
T* New()
{
    auto* made = static_cast<T*>(osk::AllocateObject(T::GetClass()));
    made->Ctor();
    return made;
}

class ScenarioMatchTest : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        blue = MakeSide("Blue", "Player");
        red = MakeSide("Red", "Finish");
        blue->opponent = red;
        red->opponent = blue;
        rulesObject = MakeGameObject("Rules");
        rules = AddGame<ScenarioMatch>(*rulesObject, "ScenarioMatch");
        witness = AddTestScript<gametests::SetupWitness>(*rulesObject, "SetupWitness");
        witness->first = blue;
        witness->second = red;
        rules->firstSetup->side = blue;
        rules->secondSetup->side = red;
    }
    // A side's object with its side, structure factory (one bunker prefab) and mech factory.
    TeamInfo* MakeSide(const char* name, const char* tag)
    {
        ::GameObject& object = *MakeGameObject(name);
        SetTag(object, tag);
        auto* side = AddGame<TeamInfo>(object, "TeamInfo");
        auto* structures = AddGame<Game::UnitFactory>(object, "UnitFactory");
        ::GameObject& prefabObject = *Inactive("Bunker");
        SetTag(prefabObject, tag);
        auto* bunker = AddGame<Game::TunedBehaviour>(prefabObject, "TunedBehaviour");
        bunker->kind = 1;
        bunker->productId = kBunker;
        bunker->health = static_cast<Game::UnitHealth*>(osk::AllocateObject(Game::UnitHealth::GetClass()));
        bunker->health->maximum = 100.0f;
        structures->prefabs = osk::NewArray(Game::TunedBehaviour::GetClass(), 1);
        osk::SetArrayElement(structures->prefabs, 0, bunker);
        auto* mechs = AddGame<Game::MechFactory>(object, "MechFactory");
        mechs->team = side;
        mechs->spawner = MakeLine();
        mechs->partsA = OneOf(MakeChassis("Chassis", 0, 60));
        mechs->partsB = OneOf(MakeWeapon("Weapon", 0, 60));
        return side;
    }
    static osk::Array* OneOf(Game::MechPart* part)
    {
        osk::Array* array = osk::NewArray(Game::MechPart::GetClass(), 1);
        osk::SetArrayElement(array, 0, part);
        return array;
    }
    ControlArea* Area(const char* name, Vector3 at)
    {
        auto* area = AddGame<ControlArea>(*MakeGameObject(name), "ControlArea");
        area->SetPosition(at);
        return area;
    }
    Game::BuildSite* Site(const char* name, Vector3 at, const char* tag)
    {
        ::GameObject& object = *MakeGameObject(name);
        SetTag(object, tag);
        auto* site = AddGame<Game::BuildSite>(object, "BuildSite");
        site->SetPosition(at);
        return site;
    }
    te::Transform* Place(Vector3 at)
    {
        ::GameObject& object = *MakeGameObject("Place");
        te::Transform* place = te::GameObject::get_transform(Wrap<te::GameObject>(&object));
        te::Transform::set_position(place, at);
        return place;
    }
    static void SetAreas(SideSetup* setup, std::vector<ControlArea*> areas)
    {
        setup->areas = osk::NewArray(ControlArea::GetClass(), areas.size());
        for (size_t i = 0; i < areas.size(); ++i)
            osk::SetArrayElement(setup->areas, i, areas[i]);
    }
    static void AddUnit(SideSetup* setup, Game::BuildSite* site)
    {
        auto* entry = New<UnitEntry>();
        entry->productId = kBunker;
        entry->site = site;
        entry->flag = 1;
        setup->unitEntries = Grown(setup->unitEntries, UnitEntry::GetClass(), entry);
    }
    static MechEntry* AddMech(SideSetup* setup, te::Transform* place, bool move, Vector3 offset = Vector3{})
    {
        auto* entry = New<MechEntry>();
        entry->place = place;
        entry->move = move;
        entry->offset = offset;
        setup->mechEntries = Grown(setup->mechEntries, MechEntry::GetClass(), entry);
        return entry;
    }
    static osk::Array* Grown(osk::Array* array, osk::Class* klass, osk::Object* item)
    {
        const uint64_t count = array != nullptr ? array->length : 0;
        osk::Array* grown = osk::NewArray(klass, count + 1);
        for (uint64_t i = 0; i < count; ++i)
            osk::SetArrayElement(grown, i, osk::ArrayElements<osk::Object*>(array)[i]);
        osk::SetArrayElement(grown, count, item);
        return grown;
    }
    Game::Mech* UnitOf(TeamInfo* side, int32_t index)
    {
        return *static_cast<Game::Mech**>(osk::ListElementAddress(side->units, index));
    }
    static bool IsNear(Vector3 a, Vector3 b) { return Game::NavUtility::IsWithinDistance(a, b, 1e-3f); }
    int32_t Count(TeamInfo* side) { return side->units != nullptr ? side->units->size : 0; }
    // Starts the match the way a scene does: the rules start on the first frame.
    void StartScene()
    {
        gametests::TakeLog();
        RunFrame();
    }

    TeamInfo* blue = nullptr;
    TeamInfo* red = nullptr;
    ::GameObject* rulesObject = nullptr;
    ScenarioMatch* rules = nullptr;
    gametests::SetupWitness* witness = nullptr;
};

TEST_F(ScenarioMatchTest, BothSetupsAreInPlaceBeforeAnyListenerHearsOfTheStart)
{
    ControlArea* north = Area("North", Vector3{0.0f, 0.0f, 40.0f});
    ControlArea* south = Area("South", Vector3{0.0f, 0.0f, -40.0f});
    SetAreas(rules->firstSetup, {north});
    SetAreas(rules->secondSetup, {south});
    Game::BuildSite* blueSite = Site("Blue Site", Vector3{2.0f, 0.0f, 40.0f}, "Player");
    AddUnit(rules->firstSetup, blueSite);
    AddMech(rules->firstSetup, Place(Vector3{5.0f, 0.0f, 35.0f}), false);
    AddMech(rules->firstSetup, Place(Vector3{-5.0f, 0.0f, 35.0f}), true, Vector3{0.0f, 0.0f, -10.0f});
    AddUnit(rules->secondSetup, Site("Red Site", Vector3{2.0f, 0.0f, -40.0f}, "Finish"));
    AddMech(rules->secondSetup, Place(Vector3{5.0f, 0.0f, -35.0f}), true, Vector3{1.0f, 0.0f, 0.0f});
    StartScene();
    ASSERT_TRUE(rules->IsRunning());
    // The first setup's move, the second's, then the listeners, which find all units in play.
    EXPECT_EQ(gametests::TakeLog(),
              (Lines{"move -5.000000 25.000000", "move 6.000000 -35.000000", "started blue 3 red 2"}));
    EXPECT_EQ(north->owner.Get(), blue);
    EXPECT_EQ(south->owner.Get(), red);
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(south)), "Finish");
    ASSERT_TRUE(te::Object::op_Implicit(blueSite->occupant.Get()));
    // The first setup's units come first; the mech without a move stays where it was built, the
    // other is sent to its place plus the offset.
    ASSERT_EQ(Count(blue), 3);
    EXPECT_EQ(UnitOf(blue, 0)->kind, 1);
    EXPECT_TRUE(IsNear(UnitOf(blue, 1)->GetPosition(), Vector3{5.0f, 0.0f, 35.0f}));
    EXPECT_TRUE(IsNear(UnitOf(blue, 2)->GetPosition(), Vector3{-5.0f, 0.0f, 35.0f}));
}

TEST_F(ScenarioMatchTest, ATimeLimitFreezesTheGameWithoutTellingTheListeners)
{
    rules->timeLimit->enabled = true;
    rules->timeLimit->seconds = 0.1f;
    StartScene();
    EXPECT_EQ(gametests::TakeLog(), Lines{"started blue 0 red 0"});
    RunFrames(10);
    const float frozenAt = te::Time::get_time();
    RunFrames(5);
    EXPECT_EQ(te::Time::get_time(), frozenAt) << "no game time passes after the end";
    EXPECT_NEAR(frozenAt, 0.1f, 0.05f);
    EXPECT_EQ(gametests::TakeLog(), Lines{}) << "the listeners are not told";
    EXPECT_TRUE(rules->IsRunning());
    // Giving up does nothing.
    osk::CallVirtual<&Game::MatchRules::Surrender>(rules);
    EXPECT_TRUE(rules->IsRunning());
}

TEST_F(ScenarioMatchTest, WithoutATimeLimitTheMatchNeverEndsByItself)
{
    rules->timeLimit->seconds = 0.1f; // not enabled
    StartScene();
    const float before = te::Time::get_time();
    RunFrames(20);
    EXPECT_GT(te::Time::get_time(), before + 0.3f);
    // A time limit that is no time is refused at the start: no freeze.
    ScenarioMatch* other = AddGame<ScenarioMatch>(*MakeGameObject("Other Rules"), "ScenarioMatch");
    other->timeLimit->enabled = true;
    other->timeLimit->seconds = -1.0f;
    LogCapture capture;
    RunFrame();
    EXPECT_NE(capture.Text().find("is not a time"), std::string::npos) << capture.Text();
    const float at = te::Time::get_time();
    RunFrames(3);
    EXPECT_GT(te::Time::get_time(), at);
}

TEST_F(ScenarioMatchTest, TheViewStartsAtTheCameraStartOrTheFirstSetupsFirstArea)
{
    ::GameObject& viewObject = *MakeGameObject("View");
    auto* view = AddGame<Game::ScreenLayout>(viewObject, "ScreenLayout");
    SetTag(viewObject, Game::ScreenLayout::kTag);
    SetAreas(rules->firstSetup, {Area("First", Vector3{7.0f, 0.0f, 9.0f}), Area("Next", Vector3{})});
    rules->PlaceCamera();
    EXPECT_TRUE(IsNear(view->GetPosition(), Vector3{7.0f, 0.0f, 9.0f}));
    rules->cameraStart = Place(Vector3{-3.0f, 0.0f, 4.0f});
    rules->PlaceCamera();
    EXPECT_TRUE(IsNear(view->GetPosition(), Vector3{-3.0f, 0.0f, 4.0f}));
    // No areas and no camera start: the view stays.
    rules->cameraStart = nullptr;
    rules->firstSetup->areas = nullptr;
    rules->PlaceCamera();
    EXPECT_TRUE(IsNear(view->GetPosition(), Vector3{-3.0f, 0.0f, 4.0f}));
}

TEST_F(ScenarioMatchTest, WhatASetupLacksIsSkippedAndSaid)
{
    // No side: the setup does nothing at all.
    rules->secondSetup->side = nullptr;
    ControlArea* lonely = Area("Lonely", Vector3{});
    SetAreas(rules->secondSetup, {lonely});
    AddMech(rules->secondSetup, Place(Vector3{}), false);
    // A mech entry without a place is refused; the next one is still built.
    AddMech(rules->firstSetup, nullptr, false);
    AddMech(rules->firstSetup, Place(Vector3{1.0f, 0.0f, 1.0f}), false);
    // A side without factories places no structure and builds no mech.
    TeamInfo* bare = AddGame<TeamInfo>(*MakeGameObject("Bare"), "TeamInfo");
    SideSetup* bareSetup = New<SideSetup>();
    bareSetup->side = bare;
    AddUnit(bareSetup, Site("Bare Site", Vector3{}, "Untagged"));
    AddMech(bareSetup, Place(Vector3{}), false);
    LogCapture capture;
    StartScene();
    bareSetup->Apply();
    EXPECT_EQ(lonely->owner.Get(), nullptr);
    EXPECT_EQ(Count(red), 0);
    EXPECT_EQ(Count(blue), 1);
    EXPECT_EQ(Count(bare), 0);
    const std::string text = capture.Text();
    EXPECT_NE(text.find("mech entry 0 has no place"), std::string::npos) << text;
    EXPECT_NE(text.find("no unit factory on the side"), std::string::npos) << text;
    EXPECT_NE(text.find("no mech factory on the side"), std::string::npos) << text;
}
} // namespace
