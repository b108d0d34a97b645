// The player's unit commands: a touch on an own unit selects it, a double tap selects the chain
// of own units within the group radius, ground taps move the selection in a spread formation,
// taps and drops on enemies order attacks, drops on the ground move, units leave the selection
// when they are lost and a second finger clears it; and the whole road from the world picker's
// events when the in-match screen holds the picker; and the same commands from the game objects
// under the finger; a drag released on an enemy build site attacks its occupant only when the
// occupant carries the attack mark with its flag set.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Game/Battle/Match/ObjectCommandInput.h"
#include "Game/Battle/Match/UnitCommandInput.h"
#include "Game/Interface/Touch/PickableSurface.h"
#include "Game/Screens/Match/InMatchScreen.h"
#include "Game/Tests/Fixtures/UnitOrderFixture.h"
#include "Game/Units/Orders/AttackMarker.h"
#include "Game/Units/Orders/AttackOrder.h"
#include "Game/Units/Structures/BuildSite.h"
#include "Game/Units/Orders/UnitAI.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/CoreModule/Component.h"

namespace
{
namespace te = TevraEngine;
using Game::UnitAI;
using Game::UnitCommandInput;
using te::Vector3;

void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

Game::IPickable* Pick(osk::Object* pickable)
{
    return reinterpret_cast<Game::IPickable*>(pickable);
}

class UnitCommandInputTest : public UnitOrderTest
{
protected:
    void SetUp() override
    {
        UnitOrderTest::SetUp();
        m_Input = AddGame<UnitCommandInput>(*MakeGameObject("Commands"), "UnitCommandInput");
        m_Input->playerSide = blue;
        ::GameObject& ground = *MakeGameObject("Ground");
        ground.SetLayer(UnitCommandInput::kGroundLayer);
        m_Ground = Pick(AddGame<Game::PickableSurface>(ground, "PickableSurface"));
        m_GroundObject = Wrap<te::GameObject>(&ground);
    }
    // An own mech on the units' layer with its unit AI and an attack order.
    UnitAI* MakeOwn(Vector3 at, const char* name = "Mech")
    {
        Game::Mech* mech = MakeMech(at, name);
        GameObjectOf(mech).SetLayer(UnitCommandInput::kUnitLayer);
        auto* ai = AddGame<UnitAI>(GameObjectOf(mech), "UnitAI");
        ai->unit = mech;
        auto* attack = AddOrder<Game::AttackOrder>(mech, "AttackOrder");
        ai->attackOrder = attack;
        return ai;
    }
    Game::CombatUnit* MakeFoe(const char* name, Vector3 at)
    {
        Game::CombatUnit* unit = MakeEnemy(name, at, 1);
        GameObjectOf(unit).SetLayer(UnitCommandInput::kUnitLayer);
        return unit;
    }
    std::vector<UnitAI*> Selection()
    {
        std::vector<UnitAI*> units;
        for (int32_t i = 0; i < m_Input->selection->size; ++i)
            units.push_back(*static_cast<UnitAI**>(osk::ListElementAddress(m_Input->selection, i)));
        return units;
    }
    static Vector3 DestinationOf(UnitAI* ai) { return MoverOf(ai->unit)->destination; }
    static bool Sent(UnitAI* ai) { return MoverOf(ai->unit)->hasPath; }

    UnitCommandInput* m_Input = nullptr;
    Game::IPickable* m_Ground = nullptr;
    te::GameObject* m_GroundObject = nullptr;
};

TEST_F(UnitCommandInputTest, ADoubleTapSelectsTheChainOfOwnUnitsWithinTheGroupRadius)
{
    UnitAI* a = MakeOwn(Vector3{0.0f, 0.0f, 0.0f}, "A");
    UnitAI* b = MakeOwn(Vector3{2.5f, 0.0f, 0.0f}, "B");
    UnitAI* c = MakeOwn(Vector3{5.0f, 0.0f, 0.0f}, "C");
    MakeOwn(Vector3{8.5f, 0.0f, 0.0f}, "D"); // 3.5 beyond the chain's end
    RunFrame();
    m_Input->OnDoubleTapped(Pick(a->unit), a->GetPosition());
    EXPECT_EQ(Selection(), (std::vector<UnitAI*>{a, b, c}));
    // A single touch on another unit replaces the selection by that unit alone.
    m_Input->OnPickedAt(Pick(c->unit), c->GetPosition());
    EXPECT_EQ(Selection(), (std::vector<UnitAI*>{c}));
    // Touches on enemies or the ground select nothing.
    Game::CombatUnit* foe = MakeFoe("Foe", Vector3{20.0f, 0.0f, 0.0f});
    m_Input->OnPickedAt(Pick(foe), foe->GetPosition());
    m_Input->OnPickedAt(m_Ground, Vector3{});
    EXPECT_EQ(Selection(), (std::vector<UnitAI*>{c}));
}

TEST_F(UnitCommandInputTest, AGroundTapMovesTheSelectionInAFormationTwoApart)
{
    UnitAI* west = MakeOwn(Vector3{-1.0f, 0.0f, 0.0f}, "West");
    UnitAI* middle = MakeOwn(Vector3{0.0f, 0.0f, 0.0f}, "Middle");
    UnitAI* east = MakeOwn(Vector3{1.0f, 0.0f, 0.0f}, "East");
    RunFrame();
    // One unit goes exactly to the point (its direction from the group's centre is zero).
    m_Input->OnPickedAt(Pick(middle->unit), middle->GetPosition());
    m_Input->OnTapped(m_Ground, Vector3{10.0f, 0.0f, 0.0f});
    ExpectNear(DestinationOf(middle), Vector3{10.0f, 0.0f, 0.0f}, "single");

    // Three in a row: the nearest 1.0 beyond the point, the others pushed 2.0 from every place
    // taken before them.
    m_Input->OnDoubleTapped(Pick(middle->unit), middle->GetPosition());
    ASSERT_EQ(Selection().size(), 3u);
    m_Input->OnTapped(m_Ground, Vector3{10.0f, 0.0f, 0.0f});
    ExpectNear(DestinationOf(east), Vector3{11.0f, 0.0f, 0.0f}, "east");
    ExpectNear(DestinationOf(middle), Vector3{9.0f, 0.0f, 0.0f}, "middle");
    ExpectNear(DestinationOf(west), Vector3{7.0f, 0.0f, 0.0f}, "west");
    EXPECT_EQ(Selection(), (std::vector<UnitAI*>{east, middle, west})) << "sorted nearest first";
}

TEST_F(UnitCommandInputTest, WithNothingSelectedAGroundTapMovesNothing)
{
    UnitAI* unit = MakeOwn(Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    m_Input->OnTapped(m_Ground, Vector3{10.0f, 0.0f, 0.0f});
    m_Input->OnDoubleTapped(m_Ground, Vector3{10.0f, 0.0f, 0.0f});
    EXPECT_FALSE(Sent(unit));
}

TEST_F(UnitCommandInputTest, TapsAndDropsOnAnEnemyOrderAnAttackAndDropsOnTheGroundMove)
{
    UnitAI* unit = MakeOwn(Vector3{0.0f, 0.0f, 0.0f});
    Game::CombatUnit* foe = MakeFoe("Foe", Vector3{8.0f, 0.0f, 0.0f});
    RunFrame();
    m_Input->OnPickedAt(Pick(unit->unit), unit->GetPosition());
    m_Input->OnTapped(Pick(foe), foe->GetPosition());
    EXPECT_EQ(unit->GetTarget(), foe);

    // A drag from the unit released on the ground moves it; released on the enemy it attacks.
    m_Input->OnDropped(Pick(unit->unit), m_Ground, Vector3{0.0f, 0.0f, 6.0f});
    EXPECT_EQ(unit->GetTarget(), nullptr);
    ExpectNear(DestinationOf(unit), Vector3{0.0f, 0.0f, 6.0f}, "dropped on the ground");
    m_Input->OnDropped(Pick(unit->unit), Pick(foe), foe->GetPosition());
    EXPECT_EQ(unit->GetTarget(), foe);
    // A drop onto nothing, or a drag that did not start on an own unit, orders nothing.
    MoverOf(unit->unit)->hasPath = false;
    m_Input->OnDropped(Pick(unit->unit), nullptr, Vector3{0.0f, 0.0f, 9.0f});
    m_Input->OnDropped(Pick(foe), m_Ground, Vector3{0.0f, 0.0f, 9.0f});
    EXPECT_FALSE(Sent(unit));
    EXPECT_EQ(unit->GetTarget(), foe);

    // Dropped onto another own unit: the selection goes next to it, spacing away on the side it
    // came from.
    UnitAI* friendUnit = MakeOwn(Vector3{0.0f, 0.0f, 10.0f}, "Friend");
    m_Input->OnDropped(Pick(unit->unit), Pick(friendUnit->unit), friendUnit->GetPosition());
    ExpectNear(DestinationOf(unit), Vector3{0.0f, 0.0f, 8.0f}, "next to the friend");
}

TEST_F(UnitCommandInputTest, LostUnitsLeaveTheSelectionAndASecondFingerClearsIt)
{
    UnitAI* a = MakeOwn(Vector3{0.0f, 0.0f, 0.0f}, "A");
    UnitAI* b = MakeOwn(Vector3{2.0f, 0.0f, 0.0f}, "B");
    RunFrame();
    m_Input->OnDoubleTapped(Pick(a->unit), a->GetPosition());
    ASSERT_EQ(Selection().size(), 2u);
    Kill(a->unit);
    RunFrame();
    EXPECT_EQ(Selection(), (std::vector<UnitAI*>{b}));
    m_Input->OnTouchCountChanged(1);
    EXPECT_EQ(Selection().size(), 1u);
    m_Input->OnTouchCountChanged(2);
    EXPECT_TRUE(Selection().empty());
    // Once deselected, a unit's loss is no longer heard.
    b->Lost.Raise(b);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(UnitCommandInputTest, ThePickersEventsReachTheCommandsThroughTheInMatchScreen)
{
    auto* screen = AddGame<Game::InMatchScreen>(*MakeGameObject("InMatch"), "InMatchScreen");
    auto* picker = AddGame<Game::WorldPicker>(*MakeGameObject("Picker"), "WorldPicker");
    screen->picker = picker;
    UnitAI* unit = MakeOwn(Vector3{0.0f, 0.0f, 0.0f});
    RunFrame();
    m_Input->Initialise();
    picker->PickedAt.Raise(Pick(unit->unit), unit->GetPosition());
    picker->Tapped.Raise(m_Ground, Vector3{4.0f, 0.0f, 3.0f});
    ExpectNear(DestinationOf(unit), Vector3{4.0f, 0.0f, 3.0f}, "moved by the picker's tap");
    picker->TouchCountChanged.Raise(2);
    EXPECT_TRUE(Selection().empty());
}
// The game-object form reads layer and tag from the objects the touch area reports and gives
// the same orders; a drag released on a build site moves the selection as onto the ground.
// A drag released on a build site: the site's side, whether its occupant carries the attack mark
// (on a child of it) and the mark's flag decide between attacking the occupant and walking onto the
// site; the game-object form always walks onto it.
TEST_F(UnitCommandInputTest, ADropOnAnEnemySiteAttacksAMarkedOccupantAndWalksOntoAnyOther)
{
    struct Case
    {
        const char* what;
        const char* siteTag;
        bool marked;
        bool flag;
        bool attacks;
        Vector3 destination; // where a drop that attacks nothing sends the unit
    };
    const Case cases[] = {
        {"enemy site, marked occupant", "Finish", true, true, true, {}},
        {"enemy site, mark switched off", "Finish", true, false, false, {8.0f, 0.0f, 1.0f}},
        {"enemy site, occupant without a mark", "Finish", false, false, false, {8.0f, 0.0f, 1.0f}},
        // An own site is a friend: the unit goes spacing short of it, on its own side.
        {"own site, marked occupant", "Player", true, true, false, {6.0f, 0.0f, 0.0f}},
    };
    auto* objectInput = AddGame<Game::ObjectCommandInput>(*MakeGameObject("Object Commands"), "ObjectCommandInput");
    objectInput->playerSide = blue;
    UnitAI* unit = MakeOwn(Vector3{0.0f, 0.0f, 0.0f});
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "Occupant " + std::to_string(index++);
        Game::CombatUnit* occupant = MakeFoe(name.c_str(), Vector3{8.0f, 0.0f, 0.0f});
        if (c.marked)
        {
            ::GameObject& child = *MakeGameObject((name + " Mark").c_str());
            child.QueryTransform()->SetParent(GameObjectOf(occupant).QueryTransform(), false);
            AddGame<Game::AttackMarker>(child, "AttackMarker")->attackOnDrop = c.flag;
        }
        ::GameObject& siteObject = *MakeGameObject((name + " Site").c_str());
        siteObject.SetLayer(UnitCommandInput::kSiteLayer);
        siteObject.QueryTransform()->SetPosition(Vector3f(8.0f, 0.0f, 0.0f));
        SetTag(siteObject, c.siteTag);
        Game::IPickable* site = Pick(AddGame<Game::PickableSurface>(siteObject, "PickableSurface"));
        AddGame<Game::BuildSite>(siteObject, "BuildSite")->occupant = te::Component::get_gameObject(occupant);
        RunFrame();

        m_Input->OnPickedAt(Pick(unit->unit), unit->GetPosition());
        MoverOf(unit->unit)->hasPath = false;
        m_Input->OnDropped(Pick(unit->unit), site, Vector3{8.0f, 0.0f, 1.0f});
        EXPECT_EQ(unit->GetTarget(), c.attacks ? occupant : nullptr) << c.what;
        if (!c.attacks)
            ExpectNear(DestinationOf(unit), c.destination, c.what);

        objectInput->OnTouchedAt(te::Component::get_gameObject(unit->unit), unit->GetPosition());
        objectInput->OnDropped(te::Component::get_gameObject(unit->unit), Wrap<te::GameObject>(&siteObject),
                               Vector3{8.0f, 0.0f, -1.0f});
        EXPECT_EQ(unit->GetTarget(), nullptr) << c.what << ", game-object form";
        ExpectNear(DestinationOf(unit), Vector3{8.0f, 0.0f, -1.0f}, std::string(c.what) + ", game-object form");
    }
    // A site with no occupant left is walked onto as well.
    EXPECT_FALSE(Game::AttackMarker::IsMarked(nullptr));
}

TEST_F(UnitCommandInputTest, TheGameObjectFormGivesTheSameOrdersFromTheObjectsUnderTheFinger)
{
    auto* input = AddGame<Game::ObjectCommandInput>(*MakeGameObject("Object Commands"), "ObjectCommandInput");
    input->playerSide = blue;
    UnitAI* a = MakeOwn(Vector3{0.0f, 0.0f, 0.0f}, "A");
    UnitAI* b = MakeOwn(Vector3{2.5f, 0.0f, 0.0f}, "B");
    Game::CombatUnit* foe = MakeFoe("Foe", Vector3{8.0f, 0.0f, 0.0f});
    ::GameObject& siteObject = *MakeGameObject("Site");
    siteObject.SetLayer(UnitCommandInput::kSiteLayer);
    te::GameObject* site = Wrap<te::GameObject>(&siteObject);
    RunFrame();
    te::GameObject* objectA = te::Component::get_gameObject(a->unit);
    auto selected = [input]
    {
        std::vector<UnitAI*> units;
        for (int32_t i = 0; i < input->selection->size; ++i)
            units.push_back(*static_cast<UnitAI**>(osk::ListElementAddress(input->selection, i)));
        return units;
    };

    input->OnTouchedAt(objectA, a->GetPosition());
    EXPECT_EQ(selected(), (std::vector<UnitAI*>{a}));
    input->OnDoubleTapped(objectA, a->GetPosition());
    EXPECT_EQ(selected(), (std::vector<UnitAI*>{a, b}));
    input->OnTapped(m_GroundObject, Vector3{10.0f, 0.0f, 0.0f});
    ExpectNear(DestinationOf(b), Vector3{11.0f, 0.0f, 0.0f}, "nearest, 1.0 beyond the point");
    ExpectNear(DestinationOf(a), Vector3{8.0f, 0.0f, 0.0f}, "spacing beyond on its side");

    input->OnDropped(objectA, te::Component::get_gameObject(foe), foe->GetPosition());
    EXPECT_EQ(a->GetTarget(), foe);
    EXPECT_EQ(b->GetTarget(), foe);
    input->OnDropped(objectA, site, Vector3{0.0f, 0.0f, 6.0f});
    EXPECT_EQ(a->GetTarget(), nullptr);
    EXPECT_TRUE(Sent(a) && Sent(b));
    // A drop from the enemy, or onto nothing, orders nothing.
    MoverOf(a->unit)->hasPath = false;
    input->OnDropped(te::Component::get_gameObject(foe), m_GroundObject, Vector3{0.0f, 0.0f, 9.0f});
    input->OnDropped(objectA, nullptr, Vector3{0.0f, 0.0f, 9.0f});
    EXPECT_FALSE(Sent(a));
    EXPECT_EQ(m_Input->selection->size, 0) << "the pickable form's selection is its own";
}
} // namespace

