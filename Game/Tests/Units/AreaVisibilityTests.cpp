// The followers of the revealed areas and the area sources round control areas and units: units
// outside every area hidden (hidden layer, collider off) and shown again inside, at most one test
// per five frames; mechs' parts hidden as soon as they are fitted; sources joining and leaving the
// mask with their control area's owner and their unit.
#include <gtest/gtest.h>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Tests/Fixtures/PhysicsSceneFixture.h"
#include "Game/Units/Battlefield/AreaVisibility.h"
#include "Game/Units/Mechs/ChassisPart.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Mechs/Mech.h"
#include "Game/Units/Battlefield/MechVisibility.h"
#include "Game/Units/Battlefield/UnitVisibility.h"
#include "Game/Units/Battlefield/UnitVisibilityWithBehaviours.h"
#include "Game/Units/Battlefield/UnitVisionArea.h"
#include "Game/Units/Battlefield/VisionArea.h"
#include "Game/Units/Weapons/WeaponBase.h"
#include "Modules/Physics/BoxCollider.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
namespace te = TevraEngine;
using te::Vector3;

// Checks, against a real area set, how visibility followers and vision sources react to positions,
// unit events and ownership. The fixture supplies one set holding one fixed source, and each test
// adds the component it exercises. Control then comes from running frames, which lets followers
// test their position, or from raising an event or toggling a component, whose effect is checked
// before another frame runs. Results are read from object layers, collider and behaviour switches,
// and the set's source list and dirty flag. The frame counts matter: they are chosen around a test
// on a follower's first call and on every fifth call after it.
constexpr uint32_t kShown = 0;
constexpr uint32_t kHidden = 15;
// Distances are measured against the fixture's source of radius 5: 3 lies within it, 20 well
// beyond.
const Vector3 kInside{3.0f, 0.0f, 0.0f};
const Vector3 kOutside{20.0f, 0.0f, 0.0f};

class AreaVisibilityTest : public PhysicsSceneTest
{
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        set = AddGame<Game::AreaSet>(*MakeGameObject("Mask"), "AreaSet");
        source = AddGame<Game::FixedAreaSource>(*MakeGameObject("Sight"), "FixedAreaSource");
        source->radius = 5.0f;
        set->AddSource(AsSource(source));
    }
    // The cast leaves the address unchanged, so the list entry can later be compared with the
    // plain object pointer in HasSource.
    static Game::IAreaSource* AsSource(osk::Object* source) { return reinterpret_cast<Game::IAreaSource*>(source); }
    // Builds the managed array the followers take, wrapping each native object. It is exactly as
    // long as the list, so there are no spare slots.
    osk::Array* ObjectsArray(std::initializer_list<::GameObject*> objects)
    {
        osk::Array* array = osk::NewArray(te::GameObject::GetClass(), objects.size());
        size_t i = 0;
        for (::GameObject* object : objects)
            osk::ArrayElements<te::GameObject*>(array)[i++] = Wrap<te::GameObject>(object);
        return array;
    }
    // Looks for the object by identity. ListElementAddress yields the address of a slot, not the
    // element, hence the extra level of pointer.
    bool HasSource(osk::Object* candidate)
    {
        for (int32_t i = 0; i < set->sources->size; ++i)
            if (*static_cast<osk::Object**>(osk::ListElementAddress(set->sources, i)) == candidate)
                return true;
        return false;
    }
    // Includes the fixture's own source, so tests compare with a count taken earlier rather than
    // with a fixed number.
    int SourceCount() { return set->sources->size; }

    Game::AreaSet* set = nullptr;
    Game::FixedAreaSource* source = nullptr;
};

TEST_F(AreaVisibilityTest, AUnitCrossingTheEdgeIsShownWithinFiveFramesAndNotReappliedInside)
{
    ::GameObject& body = *MakeGameObject("Unit");
    ::GameObject& looks = *MakeGameObject("Looks");
    BoxCollider& box = AddBox(body, Vector3f(1.0f, 1.0f, 1.0f), false);
    auto* unit = AddTestScript<gametests::Target>(body, "Target");
    unit->SetPosition(kOutside);
    auto* follower = AddGame<Game::UnitVisibility>(body, "UnitVisibility");
    follower->unit = unit;
    follower->objects = ObjectsArray({&looks});
    follower->unitCollider = Wrap<te::Collider>(&box);
    // The fields were filled after the component was added, so they are applied by hand here. This
    // must not use up one of the counted calls, or the next test would fall on frame 5 and break
    // the loop below.
    follower->Refresh();
    EXPECT_EQ(looks.GetLayer(), kHidden);
    EXPECT_FALSE(box.GetEnabled());

    RunFrame(); // the first test: still outside
    unit->SetPosition(kInside);
    for (int frame = 2; frame <= 5; ++frame)
    {
        RunFrame();
        EXPECT_EQ(looks.GetLayer(), kHidden) << "frame " << frame;
    }
    RunFrame(); // the sixth call tests again
    EXPECT_EQ(looks.GetLayer(), kShown);
    EXPECT_TRUE(box.GetEnabled());

    // Staying inside applies nothing: a layer set meanwhile is left alone.
    looks.SetLayer(7);
    // These are calls 7 to 17, with tests on 11 and 16, so the check covers real tests that found
    // no change. Layer 7 is neither the shown nor the hidden value, so a write of either would be
    // noticed. Four frames would pass without testing anything.
    RunFrames(11);
    EXPECT_EQ(looks.GetLayer(), 7u);

    // Out again: hidden at the next test, the collider off.
    unit->SetPosition(kOutside);
    // Calls 18 to 22, with the test on 21. Any five consecutive calls contain one test, wherever
    // the count stands.
    RunFrames(5);
    EXPECT_EQ(looks.GetLayer(), kHidden);
    EXPECT_FALSE(box.GetEnabled());
}

TEST_F(AreaVisibilityTest, AUnitLeavingPlayIsHiddenAndShownAgainWhenItsFollowerIsEnabled)
{
    for (bool withBehaviours : {false, true})
    {
        SCOPED_TRACE(withBehaviours ? "UnitVisibilityWithBehaviours" : "UnitVisibility");
        ::GameObject& body = *MakeGameObject("Unit");
        ::GameObject& looks = *MakeGameObject("Looks");
        ::GameObject& other = *MakeGameObject("Other");
        BoxCollider& box = AddBox(body, Vector3f(1.0f, 1.0f, 1.0f), false);
        // The probe sits on a separate object, so only the follower's behaviours array links it to
        // the unit.
        ScriptApiProbe* probe = AddProbe(other);
        auto* unit = AddTestScript<gametests::Target>(body, "Target");
        unit->SetPosition(kInside);
        ::ScriptBehaviour* native = nullptr;
        if (withBehaviours)
        {
            // Added through AddScript because the test needs the native behaviour later, to switch
            // the follower off and on.
            native = &AddScript(body, Game::kGameNamespace, "UnitVisibilityWithBehaviours", Game::kGameImageName);
            auto* follower = static_cast<Game::UnitVisibilityWithBehaviours*>(Script(*native));
            follower->unit = unit;
            follower->objects = ObjectsArray({&looks});
            follower->unitCollider = Wrap<te::Collider>(&box);
            osk::Array* behaviours = osk::NewArray(te::Behaviour::GetClass(), 1);
            osk::ArrayElements<te::Behaviour*>(behaviours)[0] = Wrap<te::Behaviour>(probe);
            follower->behaviours = behaviours;
        }
        else
        {
            native = &AddScript(body, Game::kGameNamespace, "UnitVisibility", Game::kGameImageName);
            auto* follower = static_cast<Game::UnitVisibility*>(Script(*native));
            follower->unit = unit;
            follower->objects = ObjectsArray({&looks});
            follower->unitCollider = Wrap<te::Collider>(&box);
        }
        // The unit was assigned after the follower was added, so by the end of this frame the
        // follower must be listening to Removed.
        RunFrame();
        // Collecting here makes sure that arrays and wrappers reachable only through the
        // follower's fields survive.
        osk::Collect();
        EXPECT_EQ(looks.GetLayer(), kShown);
        EXPECT_TRUE(box.GetEnabled());
        EXPECT_TRUE(probe->GetEnabled());

        // The unit still stands inside the area and no frame follows, so the hiding can only come
        // from the event.
        unit->Removed.Raise(unit);
        EXPECT_EQ(looks.GetLayer(), kHidden);
        EXPECT_FALSE(box.GetEnabled());
        // Only the variant with behaviours switches the probe off; the plain one must leave it
        // enabled.
        EXPECT_EQ(probe->GetEnabled(), !withBehaviours);

        // Back from the pool: the enable refreshes at once.
        native->SetEnabled(false);
        native->SetEnabled(true);
        EXPECT_EQ(looks.GetLayer(), kShown);
        EXPECT_TRUE(box.GetEnabled());
        EXPECT_TRUE(probe->GetEnabled());
    }
}

TEST_F(AreaVisibilityTest, AMechAssembledOutOfSightHasBothNewPartsHiddenAtOnce)
{
    ::GameObject& body = *MakeGameObject("Mech");
    auto* mech = AddGame<Game::Mech>(body, "Mech");
    mech->SetPosition(kOutside);
    auto* follower = AddGame<Game::MechVisibility>(body, "MechVisibility");
    follower->unit = mech;
    // Spends the follower's first call out of sight, before any part exists.
    RunFrame();
    EXPECT_FALSE(follower->visible);

    // Parts fitted while out of sight: shown looks until the assembly is announced.
    ::GameObject& chassisLooks = *MakeGameObject("Legs");
    ::GameObject& weaponLooks = *MakeGameObject("Gun");
    auto* chassis = AddGame<Game::ChassisPart>(*MakeGameObject("Chassis"), "ChassisPart");
    chassis->shownObjects = ObjectsArray({&chassisLooks});
    auto* weapon = AddGame<Game::WeaponBase>(*MakeGameObject("Weapon"), "WeaponBase");
    weapon->shownObjects = ObjectsArray({&weaponLooks});
    mech->chassis = chassis;
    mech->weapon = weapon;
    // Both part fields must be set before this, as the parts are expected to be hidden when the
    // raise returns, without a frame.
    mech->Assembled.Raise(mech);
    osk::Collect();
    EXPECT_EQ(chassisLooks.GetLayer(), kHidden);
    EXPECT_EQ(weaponLooks.GetLayer(), kHidden);

    // Walking into sight shows both within five frames.
    mech->SetPosition(kInside);
    // Calls 2 to 6, the last of which tests; four frames would be too few.
    RunFrames(5);
    EXPECT_EQ(chassisLooks.GetLayer(), kShown);
    EXPECT_EQ(weaponLooks.GetLayer(), kShown);
}

TEST_F(AreaVisibilityTest, SceneryTestsOnceUnlessDynamic)
{
    for (bool dynamic : {false, true})
    {
        SCOPED_TRACE(dynamic ? "dynamic" : "static");
        ::GameObject& prop = *MakeGameObject("Prop");
        ::GameObject& looks = *MakeGameObject("Looks");
        auto* follower = AddGame<Game::AreaVisibility>(prop, "AreaVisibility");
        follower->objects = ObjectsArray({&looks});
        follower->dynamic = dynamic;
        // This follower has no unit; its own position is what gets tested.
        follower->SetPosition(kOutside);
        RunFrame();
        EXPECT_EQ(looks.GetLayer(), kHidden);
        follower->SetPosition(kInside);
        // Calls 2 to 6 include a repeat test for the dynamic prop. The static one keeps its first
        // result, hidden, although it now stands inside.
        RunFrames(5);
        EXPECT_EQ(looks.GetLayer(), dynamic ? kShown : kHidden);
    }
}

TEST_F(AreaVisibilityTest, AControlAreaVisionFollowsItsOwnerAndKeepsOneEntry)
{
    ::GameObject& blueObject = *MakeGameObject("Blue");
    SetTag(blueObject, "Player");
    auto* blue = AddGame<Game::TeamInfo>(blueObject, "TeamInfo");
    ::GameObject& redObject = *MakeGameObject("Red");
    SetTag(redObject, "Respawn");
    auto* red = AddGame<Game::TeamInfo>(redObject, "TeamInfo");
    auto* area = AddGame<Game::ControlArea>(*MakeGameObject("Area"), "ControlArea");
    ::GameObject& sightObject = *MakeGameObject("Vision");
    // The vision shares Blue's tag and not Red's, and is expected in the mask only while Blue owns
    // the area.
    SetTag(sightObject, "Player");
    auto* vision = AddGame<Game::VisionArea>(sightObject, "VisionArea");
    vision->radius = 8.0f;
    vision->SetPosition(Vector3{40.0f, 0.0f, 0.0f});
    area->AddListener(reinterpret_cast<Game::IControlAreaListener*>(vision));
    const int before = SourceCount();

    // Blue twice in a row guards against a duplicate entry, and no owner after Red against a
    // second removal. The last step shows that the vision can rejoin.
    struct Step
    {
        Game::TeamInfo* owner;
        bool seen;
    } steps[] = {{blue, true}, {blue, true}, {red, false}, {nullptr, false}, {blue, true}};
    for (const Step& step : steps)
    {
        set->dirty = false;
        area->SetOwner(step.owner);
        osk::Collect();
        EXPECT_EQ(HasSource(vision), step.seen);
        EXPECT_EQ(SourceCount(), before + (step.seen ? 1 : 0));
        // The flag does not simply mirror changes to the list: naming Blue again sets it though
        // the count stays the same, while losing the area to Red leaves it clear.
        EXPECT_EQ(set->dirty, step.seen);
        // The point is 2 from the vision's centre at 40, within its radius of 8, and far outside
        // the fixture's source, so only the vision can cover it.
        EXPECT_EQ(set->IsInsideAny(Vector3{42.0f, 0.0f, 0.0f}), step.seen);
    }
}

TEST_F(AreaVisibilityTest, AUnitsVisionJoinsWhenEnabledLeavesWithTheUnitAndMarksOnlyLongMoves)
{
    ::GameObject& body = *MakeGameObject("Scout");
    auto* unit = AddTestScript<gametests::Target>(body, "Target");
    unit->SetPosition(Vector3{50.0f, 0.0f, 0.0f});
    ::ScriptBehaviour& native = AddScript(body, Game::kGameNamespace, "UnitVisionArea", Game::kGameImageName);
    auto* vision = static_cast<Game::UnitVisionArea*>(Script(native));
    vision->unit = unit;
    vision->radius = 4.0f;
    // The unit and radius were set after the component was first added; switching it off and on
    // runs the enable again with them in place.
    native.SetEnabled(false);
    native.SetEnabled(true);
    RunFrame();
    EXPECT_TRUE(HasSource(vision));
    EXPECT_TRUE(set->IsInsideAny(Vector3{52.0f, 0.0f, 0.0f}));
    const int withVision = SourceCount();

    // Moves are measured from the last marked position, not the previous one. Starting from x 50,
    // 55.9 is 5.9 away and does not mark, while 56.5 is 6.5 away and does. After the mark at z
    // 62.6, going to 57 is only 5.6.
    struct Move
    {
        Vector3 to;
        bool marks;
    } moves[] = {
        {{55.9f, 0.0f, 0.0f}, false}, // within 6 along x
        {{50.0f, 30.0f, 5.9f}, false}, // height does not count
        {{56.5f, 0.0f, 0.0f}, true},
        {{56.5f, 0.0f, 62.6f}, true},
        {{56.5f, 0.0f, 57.0f}, false}, // measured from the last mark
    };
    for (const Move& move : moves)
    {
        // Cleared before each move, so that an earlier mark cannot pass for a new one.
        set->dirty = false;
        unit->SetPosition(move.to);
        // Called directly instead of through a frame, so no other component's update runs between
        // the reset and the check.
        vision->Update();
        EXPECT_EQ(set->dirty, move.marks) << move.to.x << "," << move.to.z;
    }

    // Enabled again from the pool: still one entry.
    native.SetEnabled(false);
    native.SetEnabled(true);
    // Checks only the count after the full off and on, not whether the source leaves in between.
    EXPECT_EQ(SourceCount(), withVision);
    unit->Removed.Raise(unit);
    EXPECT_FALSE(HasSource(vision));
    EXPECT_EQ(SourceCount(), withVision - 1);
}
} // namespace
