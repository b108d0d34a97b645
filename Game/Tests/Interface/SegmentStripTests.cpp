// The segment strip's four vertices in its own space, made once and then moved; the map tile's
// variants and corners; the pool prewarmer leaving inactive copies waiting in the object pool.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Meshes/MeshVariantTile.h"
#include "Game/Interface/Elements/PoolPrewarmer.h"
#include "Game/Interface/Meshes/SegmentStrip.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Tests/Fixtures/PooledSceneFixture.h"
#include "Game/Units/Common/ObjectPool.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::MeshVariantTile;
using Game::ObjectPool;
using Game::PoolPrewarmer;
using Game::SegmentStrip;
using te::Vector3;

// Puts strips and tiles on scene objects and reads their results back from the mesh itself, so the
// checks cover what reached the mesh and not just what the component holds. Positions are compared
// with a small tolerance, because turning a direction rounds.
class SegmentStripTest : public GameSceneTest
{
protected:
    // The strip shares its object with a MeshFilter, which the tests reach through GetMeshFilter
    // to see which mesh is on show.
    SegmentStrip* MakeStrip()
    {
        ::GameObject& object = *MakeGameObject("Strip");
        AddComponent(object, "MeshFilter");
        return AddGame<SegmentStrip>(object, "SegmentStrip");
    }
    static std::vector<Vector3> Vertices(te::Mesh* mesh) { return Elements<Vector3>(te::Mesh::get_vertices(mesh)); }
    static void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }
};

TEST_F(SegmentStripTest, TheStripEdgesLieAQuarterOfTheWidthFromTheLineWithZeroedChannels)
{
    SegmentStrip* strip = MakeStrip();
    strip->width = 2.0f;
    strip->SetEnds(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 4.0f});
    // The collection runs before the mesh is first read, so a mesh that the strip did not keep
    // reachable would be lost here rather than in some later frame.
    osk::Collect();
    te::Mesh* mesh = strip->mesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(strip->GetMeshFilter()), mesh);
    const std::vector<Vector3> vertices = Vertices(mesh);
    ASSERT_EQ(vertices.size(), 4u);
    // With width 2 the edges lie 2 / 4 = 0.5 to each side of the line. The start pair comes before
    // the end pair, and within a pair left comes before right as seen looking from start to end.
    ExpectNear(vertices[0], Vector3{-0.5f, 0.0f, 0.0f}, "start, left");
    ExpectNear(vertices[1], Vector3{0.5f, 0.0f, 0.0f}, "start, right");
    ExpectNear(vertices[2], Vector3{-0.5f, 0.0f, 4.0f}, "end, left");
    ExpectNear(vertices[3], Vector3{0.5f, 0.0f, 4.0f}, "end, right");

    // The indices are read from the native mesh behind the script object. The two triangles share
    // the diagonal between vertices 1 and 2, and both wind clockwise seen from above. Reordering
    // the vertices without the indices would fold the strip.
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetIndices(indices, 0, true);
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 2, 1, 2, 3, 1}));
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    const std::vector<te::Color> colours = Elements<te::Color>(te::Mesh::get_colors(mesh));
    // Both arrays need one entry per vertex even though the values are zero. The asserts stop the
    // test before the loop could read past a shorter array.
    ASSERT_EQ(uv.size(), 4u);
    ASSERT_EQ(colours.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(uv[i].x, 0.0f);
        EXPECT_EQ(uv[i].y, 0.0f);
        EXPECT_EQ(colours[i].a, 0.0f);
        EXPECT_EQ(colours[i].r, 0.0f);
    }
}

TEST_F(SegmentStripTest, ASecondCallMovesTheSameMeshIntoTheStripsOwnSpace)
{
    // The width is not set here, so the expected positions rest on the strip's default width of 1.
    SegmentStrip* strip = MakeStrip();
    strip->SetEnds(Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f});
    te::Mesh* first = strip->mesh;
    // The strip object moved and grew: the vertices are kept in its local space.
    te::Transform* transform = te::Component::get_transform(strip);
    te::Transform::set_position(transform, Vector3{10.0f, 0.0f, 0.0f});
    // Local points are now (world - position) / 2. The start (10, 0, 2) used below becomes (0, 0,
    // 1) and the end (14, 0, 2) becomes (2, 0, 1).
    te::Transform::set_localScale(transform, Vector3{2.0f, 2.0f, 2.0f});
    // Ends along +x: the edges turn to lie beside them along z.
    strip->SetEnds(Vector3{10.0f, 0.0f, 2.0f}, Vector3{14.0f, 0.0f, 2.0f});
    osk::Collect();
    // The second call must write into the mesh made by the first. A replacement would leave
    // anything that still holds the first mesh showing the old ends.
    EXPECT_EQ(strip->mesh, first);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(strip->GetMeshFilter()), first);
    const std::vector<Vector3> vertices = Vertices(first);
    ASSERT_EQ(vertices.size(), 4u);
    // width 1: the edges lie 0.25 from the line in world units, 0.125 locally.
    ExpectNear(vertices[0], Vector3{0.0f, 0.0f, 1.125f}, "start, offset -");
    // For a direction along +x the positive offset points to -z, so this edge is at 1 - 0.125 =
    // 0.875 and its partner at 1.125.
    ExpectNear(vertices[1], Vector3{0.0f, 0.0f, 0.875f}, "start, offset +");
    ExpectNear(vertices[2], Vector3{2.0f, 0.0f, 1.125f}, "end, offset -");
    ExpectNear(vertices[3], Vector3{2.0f, 0.0f, 0.875f}, "end, offset +");
}

TEST_F(SegmentStripTest, EdgePointsTurnTheDirectionByQuarterTurnsOfTheUpAxis)
{
    // The expected value is the shift from the base point: the direction turned a quarter turn
    // about up, times half the offset. In the third case (0, 0, 1) turns to (1, 0, 0), and half of
    // -4 gives (-2, 0, 0).
    struct Case
    {
        Vector3 direction;
        float offset;
        Vector3 up;
        Vector3 expected;
    } cases[] = {
        {{0, 0, 1}, 2.0f, {0, 1, 0}, {1, 0, 0}},   // forward turns right
        {{1, 0, 0}, 2.0f, {0, 1, 0}, {0, 0, -1}},  // right turns back
        {{0, 0, 1}, -4.0f, {0, 1, 0}, {-2, 0, 0}}, // the offset is halved, sign kept
        {{0, 1, 0}, 2.0f, {1, 0, 0}, {0, 0, 1}},   // about x, up turns forward
        {{0, 0, 1}, 2.0f, {0, 0, 0}, {0, 0, 1}},   // no turn without an up
    };
    for (const Case& c : cases)
    {
        // The base point is away from the origin, so a result that forgot to add it would fail in
        // every case.
        const Vector3 point = SegmentStrip::EdgePoint(Vector3{1.0f, 1.0f, 1.0f}, c.direction, c.offset, c.up);
        ExpectNear(point, Vector3{1.0f + c.expected.x, 1.0f + c.expected.y, 1.0f + c.expected.z}, "edge point");
    }
}

TEST_F(SegmentStripTest, TileCornersAreFixedWhereTheTileStoodWhenFirstAsked)
{
    MeshVariantTile* tile = AddGame<MeshVariantTile>(*MakeGameObject("Tile"), "MeshVariantTile");
    // This first call fixes the corners. They run round the square from back-left, and with the
    // default size they lie 1 from the centre on each axis.
    const std::vector<Vector3> corners = Elements<Vector3>(tile->GetCorners());
    ASSERT_EQ(corners.size(), 4u);
    ExpectNear(corners[0], Vector3{-1, 0, -1}, "back-left");
    ExpectNear(corners[1], Vector3{-1, 0, 1}, "front-left");
    ExpectNear(corners[2], Vector3{1, 0, 1}, "front-right");
    ExpectNear(corners[3], Vector3{1, 0, -1}, "back-right");

    // Moving the tile afterwards does not move its corners. Code that places tiles must therefore
    // do so before anything asks for their corners.
    te::Transform::set_position(te::Component::get_transform(tile), Vector3{5.0f, 0.0f, 0.0f});
    ExpectNear(Elements<Vector3>(tile->GetCorners())[0], Vector3{-1, 0, -1}, "after a move");

    MeshVariantTile* big = AddGame<MeshVariantTile>(*MakeGameObject("Big"), "MeshVariantTile");
    big->size = 2.5f;
    // Size and position are both set before the first request. Size counts from the centre to a
    // side, not across the tile: front-right is (3 + 2.5, 1, -2 + 2.5) = (5.5, 1, 0.5).
    te::Transform::set_position(te::Component::get_transform(big), Vector3{3.0f, 1.0f, -2.0f});
    ExpectNear(Elements<Vector3>(big->GetCorners())[2], Vector3{5.5f, 1.0f, 0.5f}, "front-right, size 2.5");
}

TEST_F(SegmentStripTest, ATileShowsTheChosenVariantAndRefusesOneItDoesNotHave)
{
    ::GameObject& object = *MakeGameObject("Tile");
    AddComponent(object, "MeshFilter");
    MeshVariantTile* tile = AddGame<MeshVariantTile>(object, "MeshVariantTile");
    // The filter field is filled in by hand, after both components are on the object, since the
    // tile shows its variants through it.
    tile->meshFilter = te::Component::GetComponent<te::MeshFilter>(tile);
    std::vector<te::Mesh*> meshes;
    for (int i = 0; i < 2; ++i)
    {
        auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
        te::Mesh::Ctor(mesh);
        meshes.push_back(mesh);
    }
    tile->variants = osk::NewArray(te::Mesh::GetClass(), 2);
    osk::StoreReference(&osk::ArrayElements<te::Mesh*>(tile->variants)[0], meshes[0]);
    osk::StoreReference(&osk::ArrayElements<te::Mesh*>(tile->variants)[1], meshes[1]);

    tile->SelectFirstVariant();
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(tile->meshFilter), meshes[0]);
    tile->SelectVariant(1);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(tile->meshFilter), meshes[1]);
    // With two variants, 2 is the first index past the end and -1 lies below the start. Both must
    // log and leave the mesh chosen last on show.
    for (int32_t bad : {2, -1})
    {
        // A new capture for each index keeps the message of the first refusal from satisfying the
        // check for the second.
        LogCapture capture;
        tile->SelectVariant(bad);
        EXPECT_TRUE(capture.Contains("no variant")) << bad << capture.Text();
        EXPECT_EQ(te::MeshFilter::get_sharedMesh(tile->meshFilter), meshes[1]);
    }
}

// Builds prewarmers from a list of prefabs and asks the pool what is waiting. The pool counts by
// name, so the object names given in these tests matter.
class PoolPrewarmerTest : public PooledSceneTest
{
protected:    PoolPrewarmer* MakePrewarmer(const std::vector<te::GameObject*>& prefabs, int32_t copies)
    {
        PoolPrewarmer* prewarmer = AddGame<PoolPrewarmer>(*MakeGameObject("Prewarmer"), "PoolPrewarmer");
        prewarmer->copies = copies;
        // Null prefabs are carried over as null entries, which lets a test put a gap in the list.
        osk::Array* list = osk::NewArray(te::GameObject::GetClass(), static_cast<int64_t>(prefabs.size()));
        for (size_t i = 0; i < prefabs.size(); ++i)
            osk::StoreReference(&osk::ArrayElements<te::GameObject*>(list)[i], prefabs[i]);
        prewarmer->prefabs = list;
        return prewarmer;
    }
    static int32_t Waiting(const char* name) { return ObjectPool::CountWaiting(osk::NewString(name)); }
};

TEST_F(PoolPrewarmerTest, EachPrefabGetsItsCopiesWaitingInactive)
{
    te::GameObject* walker = Wrap<te::GameObject>(MakeGameObject("Walker"));
    te::GameObject* shell = Wrap<te::GameObject>(MakeGameObject("Shell"));
    // The gap in the middle must be skipped without ending the run: Shell comes after it and still
    // gets its three copies.
    PoolPrewarmer* prewarmer = MakePrewarmer({walker, nullptr, shell}, 3);
    prewarmer->Prewarm();
    // Waiting copies must survive a collection, since nothing in the test refers to them.
    osk::Collect();
    EXPECT_EQ(Waiting("Walker"), 3);
    EXPECT_EQ(Waiting("Shell"), 3);
    // Play now takes waiting copies, inactive and distinct, before a new one is made.
    std::vector<te::GameObject*> taken;
    for (int i = 0; i < 3; ++i)
    {
        te::GameObject* copy = ObjectPool::Spawn(walker, Vector3{}, te::Quaternion{0, 0, 0, 1});
        EXPECT_NE(copy, walker);
        EXPECT_FALSE(te::GameObject::get_activeSelf(copy));
        for (te::GameObject* earlier : taken)
            EXPECT_NE(copy, earlier);
        taken.push_back(copy);
        m_Created.push_back(te::Object::GetInstanceID(copy));
    }
    // Three spawns bring the count from 3 to 0, which shows that each came out of the pool instead
    // of being made anew.
    EXPECT_EQ(Waiting("Walker"), 0);
    for (int i = 0; i < 3; ++i)
        m_Created.push_back(te::Object::GetInstanceID(ObjectPool::Spawn(shell, Vector3{}, te::Quaternion{0, 0, 0, 1})));
    // The prefabs themselves are left as they were.
    EXPECT_TRUE(te::GameObject::get_activeSelf(walker));
}

TEST_F(PoolPrewarmerTest, NoCopiesOrNoListPrewarmsNothing)
{
    te::GameObject* walker = Wrap<te::GameObject>(MakeGameObject("Walker"));
    // A negative count is treated like zero and must not be turned into a huge loop or array
    // length.
    for (int32_t copies : {0, -2})
    {
        MakePrewarmer({walker}, copies)->Prewarm();
        EXPECT_EQ(Waiting("Walker"), 0) << copies;
    }
    // This prewarmer's list is never assigned, so Prewarm has to cope with an absent list as well
    // as with no copies.
    PoolPrewarmer* empty = AddGame<PoolPrewarmer>(*MakeGameObject("Empty"), "PoolPrewarmer");
    empty->Prewarm();
    EXPECT_EQ(Waiting("Walker"), 0);
}
} // namespace
