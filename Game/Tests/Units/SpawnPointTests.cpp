// Spawn points: zones that give a random spot within their radius, follow their control area's
// owner (its tag and, inside the revealed areas, its material) and turn their spot toward a
// direction; front points that use the owner's zone nearest a target; scatter and list points
// that take their points in turn or at random; and the refusals when there is nothing to offer.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include "Game/Battle/Commanders/TeamInfo.h"
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Units/Battlefield/ControlArea.h"
#include "Game/Units/Spawning/FixedSpawnPoint.h"
#include "Game/Units/Spawning/FrontSpawnPoint.h"
#include "Game/Units/Spawning/ListSpawnPoint.h"
#include "Game/Units/Spawning/ScatterSpawnPoint.h"
#include "Game/Units/Spawning/SpawnZone.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::ControlArea;
using Game::SpawnPoint;
using Game::SpawnZone;
using Game::TeamInfo;

te::Transform* Ask(SpawnPoint* point)
{
    return osk::CallVirtual<&SpawnPoint::GetSpawnTransform>(point);
}

class SpawnPointTest : public GameSceneTest
{
protected:
    SpawnZone* MakeZone(const char* name, te::Vector3 position, float radius, const char* tag = nullptr)
    {
        ::GameObject& object = *MakeGameObject(name);
        if (tag != nullptr)
            SetTag(object, tag);
        SpawnZone* zone = AddGame<SpawnZone>(object, "SpawnZone");
        zone->radius = radius;
        zone->SetPosition(position);
        return zone;
    }
    te::Transform* MakePoint(const char* name, te::Vector3 position, float yaw = 0.0f)
    {
        ::GameObject& object = *MakeGameObject(name);
        auto* transform = te::Component::get_transform(Wrap<te::Component>(object.QueryComponent<::Transform>()));
        te::Transform::set_position(transform, position);
        te::Transform::set_rotation(transform, te::Quaternion::Euler(0.0f, yaw, 0.0f));
        return transform;
    }
    osk::Array* Points(const std::vector<te::Transform*>& points) { return ArrayOf(te::Transform::GetClass(), points); }
    static std::string Name(te::Transform* transform)
    {
        return transform != nullptr ? osk::ToUtf8(te::Object::get_name(transform)) : "none";
    }
};

TEST_F(SpawnPointTest, AZoneGivesARandomSpotWithinItsRadiusFromTheSeededRandom)
{
    SpawnZone* still = MakeZone("Still", {4.0f, 1.0f, -2.0f}, 0.0f);
    SpawnZone* wide = MakeZone("Wide", {10.0f, 2.0f, 10.0f}, 3.0f);
    RunFrame();
    // The spot is a child of the zone, unturned.
    ASSERT_NE(wide->spawnTransform.Get(), nullptr);
    EXPECT_EQ(te::Transform::get_parent(wide->spawnTransform), wide->GetTransform());
    EXPECT_EQ(te::Quaternion::Angle(te::Transform::get_rotation(wide->spawnTransform), te::Quaternion::get_identity()),
              0.0f);

    for (int i = 0; i < 20; ++i)
    {
        const te::Vector3 spot = te::Transform::get_position(Ask(still));
        EXPECT_EQ(spot.x, 4.0f);
        EXPECT_EQ(spot.y, 1.0f);
        EXPECT_EQ(spot.z, -2.0f);
    }
    auto draw = [&](int32_t seed)
    {
        te::Random::InitState(seed);
        std::vector<te::Vector3> spots;
        for (int i = 0; i < 50; ++i)
            spots.push_back(te::Transform::get_position(Ask(wide)));
        return spots;
    };
    const std::vector<te::Vector3> first = draw(7);
    bool spread = false;
    for (const te::Vector3& spot : first)
    {
        EXPECT_LE(std::fabs(spot.x - 10.0f), 3.0f);
        EXPECT_LE(std::fabs(spot.z - 10.0f), 3.0f);
        EXPECT_EQ(spot.y, 2.0f);
        spread = spread || std::fabs(spot.x - first[0].x) > 0.1f;
    }
    EXPECT_TRUE(spread);
    // x is drawn first, then z, from the engine's one generator.
    te::Random::InitState(7);
    const float x = te::Random::Range(-3.0f, 3.0f);
    const float z = te::Random::Range(-3.0f, 3.0f);
    EXPECT_FLOAT_EQ(first[0].x, 10.0f + x);
    EXPECT_FLOAT_EQ(first[0].z, 10.0f + z);
    const std::vector<te::Vector3> again = draw(7);
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(again[i].x, first[i].x);
        EXPECT_EQ(again[i].z, first[i].z);
    }
}

TEST_F(SpawnPointTest, FacingADirectionTurnsTheSpotsForwardAlongIt)
{
    SpawnZone* zone = MakeZone("Zone", {0.0f, 0.0f, 0.0f}, 2.0f);
    RunFrame();
    const te::Vector3 directions[] = {{1, 0, 0}, {0, 0, -5}, {-3, 0, 4}, {0, 0, 1}, {2, 0, -2}, {-1, 0, 0}};
    for (const te::Vector3& direction : directions)
    {
        SCOPED_TRACE(testing::Message() << direction.x << " " << direction.z);
        te::Transform* spot = zone->FaceDirection(direction);
        ASSERT_EQ(spot, zone->spawnTransform.Get());
        const te::Vector3 forward = te::Transform::get_forward(spot);
        const te::Vector3 want = te::Vector3::Normalize(direction);
        EXPECT_NEAR(forward.x, want.x, 1e-4f);
        EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
        EXPECT_NEAR(forward.z, want.z, 1e-4f);
    }
}

// A zone under a control area takes each new owner's tag; its marker shows the owner's material
// only while it lies inside a revealed area, checked every fifth frame; an ownerless zone shows
// the neutral one wherever it is.
TEST_F(SpawnPointTest, AZoneFollowsItsAreasOwnerAndShowsItsColourOnlyInsideTheRevealedAreas)
{
    ::GameObject& blueObject = *MakeGameObject("Blue");
    SetTag(blueObject, "Player");
    auto* blue = AddGame<TeamInfo>(blueObject, "TeamInfo");
    ::Material* blueLook = ::Material::CreateMaterial(nullptr, 0);
    ::Material* neutralLook = ::Material::CreateMaterial(nullptr, 0);
    blue->material = Wrap<te::Material>(blueLook);

    AddGame<Game::AreaSet>(*MakeGameObject("Mask"), "AreaSet");
    auto* seen = AddGame<Game::FixedAreaSource>(*MakeGameObject("Seen"), "FixedAreaSource");
    seen->radius = 5.0f;
    seen->SetPosition({100.0f, 0.0f, 0.0f});

    ::GameObject& areaObject = *MakeGameObject("Area");
    auto* area = AddGame<ControlArea>(areaObject, "ControlArea");
    ::GameObject& zoneObject = *MakeGameObject("Zone");
    ::Renderer* marker = static_cast<::Renderer*>(AddComponent(zoneObject, "MeshRenderer"));
    SpawnZone* zone = AddGame<SpawnZone>(zoneObject, "SpawnZone");
    zone->markerRenderer = Wrap<te::Renderer>(marker);
    zone->neutralMaterial = Wrap<te::Material>(neutralLook);
    zone->SetParent(area->GetTransform());
    RunFrame();
    EXPECT_EQ(marker->GetMaterial(0), neutralLook); // told of no owner at the area's start

    area->SetOwner(blue);
    EXPECT_EQ(zone->owner.Get(), blue);
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(zone)), "Player");
    EXPECT_EQ(marker->GetMaterial(0), neutralLook); // owned, but outside every revealed area

    seen->SetPosition({0.0f, 0.0f, 0.0f});
    seen->radius = 5.0f;
    RunFrames(4);
    EXPECT_EQ(marker->GetMaterial(0), neutralLook); // polled only every fifth frame
    RunFrame();
    EXPECT_TRUE(zone->insideArea);
    EXPECT_EQ(marker->GetMaterial(0), blueLook);

    // Neutral again: the owner goes, the tag stays, the marker turns neutral inside the area.
    area->SetOwner(nullptr);
    EXPECT_EQ(zone->owner.Get(), nullptr);
    EXPECT_EQ(osk::ToUtf8(te::Component::get_tag(zone)), "Player");
    EXPECT_EQ(marker->GetMaterial(0), neutralLook);

    // A zone in a scene without revealed areas hides nothing: its owner's colour shows.
    SpawnZone* bare = MakeZone("Bare", {0.0f, 0.0f, 0.0f}, 1.0f);
    bare->areaSet = nullptr;
    EXPECT_TRUE(bare->TestInsideArea());
}

// A scene without revealed areas is searched for them once, not on every poll of every zone
// (the search walks every object of the scene): a set that turns up later in the same scene is
// not looked for again. One that was found and has gone is.
TEST_F(SpawnPointTest, AZoneLooksForTheScenesAreaSetOnce)
{
    SpawnZone* zone = MakeZone("Zone", {0.0f, 0.0f, 0.0f}, 1.0f);
    RunFrames(10);
    EXPECT_TRUE(zone->insideArea);
    auto* late = AddGame<Game::AreaSet>(*MakeGameObject("Late Mask"), "AreaSet");
    RunFrames(10);
    EXPECT_TRUE(zone->insideArea) << "not searched again in the same scene";
    EXPECT_EQ(zone->areaSet.Get(), nullptr);

    SpawnZone* other = MakeZone("Other", {0.0f, 0.0f, 0.0f}, 1.0f);
    RunFrames(5);
    EXPECT_EQ(other->areaSet.Get(), late);
    EXPECT_FALSE(other->insideArea) << "nothing revealed";
    te::Object::DestroyImmediate(te::Component::get_gameObject(late));
    auto* next = AddGame<Game::AreaSet>(*MakeGameObject("Next Mask"), "AreaSet");
    RunFrames(5);
    EXPECT_EQ(other->areaSet.Get(), next);
}

TEST_F(SpawnPointTest, AFrontPointUsesTheOwnersZoneNearestTheTargetAndFacesIt)
{
    ::GameObject& ownerObject = *MakeGameObject("Owner");
    SetTag(ownerObject, "Player");
    auto* owner = AddGame<TeamInfo>(ownerObject, "TeamInfo");
    ::GameObject& targetObject = *MakeGameObject("Target");
    auto* target = Wrap<te::Component>(targetObject.QueryComponent<::Transform>());
    te::Transform::set_position(te::Component::get_transform(target), {0.0f, 0.0f, 20.0f});

    // Two zones of the owner equally near the target, a nearer one of another side, a far one.
    SpawnZone* first = MakeZone("First", {-10.0f, 0.0f, 20.0f}, 0.0f, "Player");
    SpawnZone* second = MakeZone("Second", {10.0f, 0.0f, 20.0f}, 0.0f, "Player");
    SpawnZone* enemy = MakeZone("Enemy", {0.0f, 0.0f, 22.0f}, 0.0f, "Respawn");
    SpawnZone* far = MakeZone("Far", {0.0f, 0.0f, -40.0f}, 0.0f, "Player");

    auto* front = AddGame<Game::FrontSpawnPoint>(*MakeGameObject("Front"), "FrontSpawnPoint");
    front->ownerObject = owner;
    front->target = target;
    RunFrame();
    ASSERT_NE(front->zones.Get(), nullptr);
    EXPECT_EQ(front->zones->length, 4u); // every zone of the scene, found at start

    // Of two equally near zones the first in the list wins; the facing turns toward the target.
    const struct
    {
        std::vector<SpawnZone*> zones;
        SpawnZone* chosen;
        float forwardX;
    } cases[] = {
        {{far, enemy, first, second}, first, 1.0f},
        {{far, enemy, second, first}, second, -1.0f},
        {{enemy, far}, far, 0.0f},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(Name(test.chosen->GetTransform()));
        front->zones = ArrayOf(SpawnZone::GetClass(), test.zones);
        osk::Collect();
        te::Transform* spot = Ask(front);
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(spot, test.chosen->spawnTransform.Get());
        const te::Vector3 forward = te::Transform::get_forward(spot);
        EXPECT_NEAR(forward.x, test.forwardX, 1e-4f);
        EXPECT_NEAR(forward.z, test.forwardX == 0.0f ? 1.0f : 0.0f, 1e-4f);
    }

    // Nothing to offer: no zone of the owner's side, or no target. The spawner skips a null.
    front->zones = ArrayOf(SpawnZone::GetClass(), std::vector<SpawnZone*>{enemy});
    {
        LogCapture capture;
        EXPECT_EQ(Ask(front), nullptr);
        EXPECT_TRUE(capture.Contains("finds no spawn zone tagged Player")) << capture.Text();
    }
    front->zones = ArrayOf(SpawnZone::GetClass(), std::vector<SpawnZone*>{first});
    front->target = nullptr;
    {
        LogCapture capture;
        EXPECT_EQ(Ask(front), nullptr);
        EXPECT_TRUE(capture.Contains("has no owner or no target")) << capture.Text();
    }
}

// Scatter and list points take their points in turn from the first (0, 1, 2, 0, ...) or, in
// random order, as the seeded random draws them; the scatter point puts its own transform at a
// random spot around the chosen point with that point's rotation.
TEST_F(SpawnPointTest, ScatterAndListPointsTakeTheirPointsInTurnOrAtRandom)
{
    te::Transform* a = MakePoint("A", {0.0f, 0.0f, 0.0f}, 0.0f);
    te::Transform* b = MakePoint("B", {50.0f, 1.0f, 0.0f}, 90.0f);
    te::Transform* c = MakePoint("C", {0.0f, 2.0f, 50.0f}, 180.0f);
    auto* list = AddGame<Game::ListSpawnPoint>(*MakeGameObject("List"), "ListSpawnPoint");
    list->points = Points({a, b, c});
    auto* scatter = AddGame<Game::ScatterSpawnPoint>(*MakeGameObject("Scatter"), "ScatterSpawnPoint");
    scatter->points = Points({a, b, c});
    scatter->radius = 2.0f;
    RunFrame();
    ASSERT_NE(scatter->spawnTransform.Get(), nullptr);
    EXPECT_EQ(te::Transform::get_parent(scatter->spawnTransform), nullptr);

    auto nearest = [&](te::Vector3 spot)
    {
        for (te::Transform* point : {a, b, c})
        {
            const te::Vector3 centre = te::Transform::get_position(point);
            if (std::fabs(spot.x - centre.x) <= 2.0f && std::fabs(spot.z - centre.z) <= 2.0f && spot.y == centre.y)
                return point;
        }
        return static_cast<te::Transform*>(nullptr);
    };
    std::vector<std::string> listed, scattered;
    for (int i = 0; i < 5; ++i)
    {
        listed.push_back(Name(Ask(list)));
        te::Transform* spot = Ask(scatter);
        ASSERT_EQ(spot, scatter->spawnTransform.Get());
        te::Transform* around = nearest(te::Transform::get_position(spot));
        scattered.push_back(Name(around));
        if (around != nullptr)
        {
            EXPECT_LT(te::Quaternion::Angle(te::Transform::get_rotation(spot), te::Transform::get_rotation(around)),
                      0.01f);
        }
    }
    const std::vector<std::string> inTurn{"A", "B", "C", "A", "B"};
    EXPECT_EQ(listed, inTurn);
    EXPECT_EQ(scattered, inTurn);

    // A stored position outside the list (or a very long run) stays within it.
    list->nextIndex = -4;
    EXPECT_EQ(Name(Ask(list)), "C");
    list->nextIndex = INT32_MAX;
    EXPECT_EQ(Name(Ask(list)), "B");
    EXPECT_EQ(list->nextIndex, 2);

    // Random order: what the seeded random draws, the same for the same seed.
    list->randomOrder = true;
    auto draw = [&](int32_t seed)
    {
        te::Random::InitState(seed);
        std::vector<std::string> names;
        for (int i = 0; i < 30; ++i)
            names.push_back(Name(Ask(list)));
        return names;
    };
    const std::vector<std::string> drawn = draw(11);
    EXPECT_EQ(drawn, draw(11));
    te::Random::InitState(11);
    const std::string firstName = std::string(1, static_cast<char>('A' + te::Random::RangeInt(0, 3)));
    EXPECT_EQ(drawn[0], firstName);
    for (const char* name : {"A", "B", "C"})
        EXPECT_NE(std::find(drawn.begin(), drawn.end(), name), drawn.end()) << name;
}

// Nothing to choose from: an empty or missing list, or an empty entry, answers no transform with
// a warning instead of indexing past the list.
TEST_F(SpawnPointTest, PointsWithNothingToOfferAnswerNoTransform)
{
    te::Transform* a = MakePoint("A", {0.0f, 0.0f, 0.0f});
    auto* list = AddGame<Game::ListSpawnPoint>(*MakeGameObject("List"), "ListSpawnPoint");
    auto* scatter = AddGame<Game::ScatterSpawnPoint>(*MakeGameObject("Scatter"), "ScatterSpawnPoint");
    RunFrame();
    const struct
    {
        const char* name;
        std::vector<te::Transform*> points;
        bool missing, random;
        const char* message;
    } cases[] = {
        {"no list", {}, true, false, "has no points"},
        {"an empty list", {}, false, false, "has no points"},
        {"an empty list at random", {}, false, true, "has no points"},
        {"an empty entry", {a, nullptr}, false, false, "has no point at entry 1"},
    };
    for (SpawnPoint* point : {static_cast<SpawnPoint*>(list), static_cast<SpawnPoint*>(scatter)})
    {
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            osk::Array* points = test.missing ? nullptr : Points(test.points);
            list->points = points;
            list->randomOrder = test.random;
            list->nextIndex = 1;
            scatter->points = points;
            scatter->randomOrder = test.random;
            scatter->nextIndex = 1;
            LogCapture capture;
            EXPECT_EQ(Ask(point), nullptr);
            EXPECT_TRUE(capture.Contains(test.message)) << capture.Text();
        }
    }
}

// An area's spawn points are the active ones among its children, of every kind, found once.
TEST_F(SpawnPointTest, AnAreaFindsTheActiveSpawnPointsUnderIt)
{
    auto* area = AddGame<ControlArea>(*MakeGameObject("Area"), "ControlArea");
    SpawnZone* zone = MakeZone("Zone", {1.0f, 0.0f, 0.0f}, 0.0f);
    auto* fixed = AddGame<Game::FixedSpawnPoint>(*MakeGameObject("Fixed"), "FixedSpawnPoint");
    ::GameObject& hiddenObject = *MakeGameObject("Hidden");
    auto* hidden = AddGame<Game::FixedSpawnPoint>(hiddenObject, "FixedSpawnPoint");
    auto* elsewhere = AddGame<Game::ListSpawnPoint>(*MakeGameObject("Elsewhere"), "ListSpawnPoint");
    for (Game::BehaviourBase* child :
         {static_cast<Game::BehaviourBase*>(zone), static_cast<Game::BehaviourBase*>(fixed),
          static_cast<Game::BehaviourBase*>(hidden)})
        child->SetParent(area->GetTransform());
    hiddenObject.Deactivate();
    (void)elsewhere;

    osk::Array* found = area->GetSpawnPoints();
    const std::vector<SpawnPoint*> points = Elements<SpawnPoint*>(found);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], zone);
    EXPECT_EQ(points[1], fixed);
    EXPECT_EQ(area->GetSpawnPoints(), found);
    // A fixed point answers with its own transform.
    EXPECT_EQ(Ask(fixed), fixed->GetTransform());
}
} // namespace
