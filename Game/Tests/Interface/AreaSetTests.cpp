// The visible areas: the point test, finding the scene's set, and the mask over a small grid:
// clear inside, fading at the edge, the smaller alpha where areas overlap, whole-step following.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Areas/AreaSet.h"
#include "Game/Interface/Areas/FixedAreaSource.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::AreaSet;
using Game::FixedAreaSource;
using Game::IAreaSource;

// The mask: a 9 x 9 grid of unit spacing in the xz plane, offsets -4..4, all white.
constexpr int kSide = 9;
constexpr int kCentre = kSide / 2;

int VertexAt(int x, int z)
{
    return (z + kCentre) * kSide + (x + kCentre);
}

class AreaSetTest : public GameSceneTest
{
protected:
    AreaSet* MakeSet()
    {
        ::GameObject& maskObject = *MakeGameObject("Mask");
        std::vector<te::Vector3> vertices;
        for (int z = -kCentre; z <= kCentre; ++z)
            for (int x = -kCentre; x <= kCentre; ++x)
                vertices.push_back(te::Vector3{static_cast<float>(x), 0.0f, static_cast<float>(z)});
        auto* mesh = static_cast<te::Mesh*>(osk::AllocateObject(te::Mesh::GetClass()));
        te::Mesh::Ctor(mesh);
        te::Mesh::set_vertices(mesh, ArrayOf(te::Vector3::GetClass(), vertices));
        te::Mesh::set_colors(mesh, ArrayOf(te::Color::GetClass(),
                                           std::vector<te::Color>(vertices.size(), te::Color{1, 1, 1, 1})));
        filter = Wrap<te::MeshFilter>(AddComponent(maskObject, "MeshFilter"));
        te::MeshFilter::set_sharedMesh(filter, mesh);

        AreaSet* set = AddGame<AreaSet>(maskObject, "AreaSet");
        set->meshFilter = filter;
        set->gridStep = 2.0f;
        set->halfExtent = 4.0f;
        set->baseColour = te::Color{0.2f, 0.3f, 0.4f, 0.8f};
        return set;
    }
    FixedAreaSource* MakeSource(te::Vector3 centre, float radius)
    {
        auto* source = AddGame<FixedAreaSource>(*MakeGameObject("Area"), "FixedAreaSource");
        source->SetPosition(centre);
        source->radius = radius;
        return source;
    }
    static IAreaSource* AsSource(FixedAreaSource* source) { return reinterpret_cast<IAreaSource*>(source); }
    std::vector<te::Color> MaskColours()
    {
        return Elements<te::Color>(te::Mesh::get_colors(te::MeshFilter::get_mesh(filter)));
    }

    te::MeshFilter* filter = nullptr;
};

TEST_F(AreaSetTest, PointsAreInsideOnlyStrictlyWithinSomeRadiusOnAllThreeAxes)
{
    AreaSet* set = MakeSet();
    EXPECT_EQ(AreaSet::Find(), set);
    EXPECT_FALSE(set->IsInsideAny(te::Vector3{0, 0, 0}));
    set->AddSource(AsSource(MakeSource(te::Vector3{10, 0, 0}, 2.0f)));
    set->AddSource(AsSource(MakeSource(te::Vector3{-10, 0, 0}, 1.0f)));
    osk::Collect();
    struct Case
    {
        te::Vector3 point;
        bool inside;
    } cases[] = {
        {{10, 0, 0}, true},    {{11.9f, 0, 0}, true}, {{12, 0, 0}, false}, // exactly at the radius: outside
        {{10, 1.9f, 0}, true}, {{10, 2.5f, 0}, false},                      // height counts
        {{-10.5f, 0, 0}, true}, {{0, 0, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(set->IsInsideAny(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(AreaSetTest, SourcesJoinOnStartAndLeaveOnlyWhenRemoved)
{
    AreaSet* set = MakeSet();
    FixedAreaSource* source = MakeSource(te::Vector3{0, 0, 0}, 3.0f);
    source->Register();
    EXPECT_TRUE(set->IsInsideAny(te::Vector3{1, 0, 1}));
    EXPECT_TRUE(set->RemoveSource(AsSource(source)));
    EXPECT_FALSE(set->RemoveSource(AsSource(source)));
    EXPECT_FALSE(set->IsInsideAny(te::Vector3{1, 0, 1}));
}

TEST_F(AreaSetTest, WithoutSourcesEveryVertexTakesTheBaseColour)
{
    AreaSet* set = MakeSet();
    set->Initialise();
    const std::vector<te::Color> colours = MaskColours();
    ASSERT_EQ(colours.size(), static_cast<size_t>(kSide * kSide));
    for (const te::Color& c : colours)
    {
        EXPECT_FLOAT_EQ(c.r, 0.2f);
        EXPECT_FLOAT_EQ(c.a, 0.8f);
    }
}

TEST_F(AreaSetTest, TwoAreasClearTheMaskAndOverlapsKeepTheSmallerAlphaInAnyOrder)
{
    for (bool reversed : {false, true})
    {
        AreaSet* set = MakeSet();
        FixedAreaSource* left = MakeSource(te::Vector3{-2, 0, 0}, 2.0f);
        FixedAreaSource* right = MakeSource(te::Vector3{1, 0, 0}, 2.5f);
        set->AddSource(AsSource(reversed ? right : left));
        set->AddSource(AsSource(reversed ? left : right));
        set->Initialise();
        osk::Collect();
        const std::vector<te::Color> colours = MaskColours();
        // The mask keeps its topology: only colours are written back.
        ASSERT_EQ(colours.size(), static_cast<size_t>(kSide * kSide));
        ASSERT_EQ(te::Mesh::get_vertices(te::MeshFilter::get_mesh(filter))->length,
                  static_cast<size_t>(kSide * kSide));
        const float root2 = 1.41421356f;
        const float root5 = 2.23606798f;
        struct Case
        {
            int x, z;
            float alpha;
        } cases[] = {
            {-2, 0, 0.0f},                       // the left centre
            {-1, 0, 0.0f},                       // r - falloff from the left (0.4 from the right)
            {-4, 0, 0.8f},                       // at the left radius: the base alpha
            {-3, 1, 0.8f * (root2 - 1.0f)},      // in the left area's soft edge only
            {3, 0, 0.8f * 0.5f},                 // halfway through the right area's edge
            {4, 0, 0.8f},                        // beyond the right radius
            {0, 3, 0.8f},                        // outside both
            {0, 0, 0.0f},                        // inside the right area's clear core
            {-1, 1, 0.8f * (root2 - 1.0f)},      // both edges: the left's alpha is the smaller
            {0, 2, 0.8f * (root5 - 1.5f)},       // the right's edge only
        };
        for (const Case& c : cases)
        {
            const te::Color& colour = colours[VertexAt(c.x, c.z)];
            EXPECT_NEAR(colour.a, c.alpha, 1e-5f) << c.x << "," << c.z << " reversed " << reversed;
            EXPECT_FLOAT_EQ(colour.g, 0.3f);
        }
    }
}

TEST_F(AreaSetTest, TheMaskFollowsItsTargetInWholeStepsAndRebuildsOnce)
{
    AreaSet* set = MakeSet();
    ::GameObject& view = *MakeGameObject("View");
    te::Transform* target = te::GameObject::get_transform(Wrap<te::GameObject>(&view));
    set->followTarget = target;
    set->Initialise();
    FixedAreaSource* source = MakeSource(te::Vector3{5, 0, 0}, 1.5f);
    set->AddSource(AsSource(source));
    // Not dirty and not moved: the new area is not drawn yet.
    set->Follow();
    EXPECT_FLOAT_EQ(MaskColours()[VertexAt(4, 0)].a, 0.8f);

    // 2.5 steps along +x and -0.4 steps along z: two steps along x, none along z.
    te::Transform::set_position(target, te::Vector3{5.0f, 0.0f, -0.8f});
    set->Follow();
    const te::Vector3 moved = set->GetPosition();
    EXPECT_FLOAT_EQ(moved.x, 4.0f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f);
    // Rebuilt round the new position: the vertex at offset 1 is the area's centre.
    EXPECT_FLOAT_EQ(MaskColours()[VertexAt(1, 0)].a, 0.0f);
    EXPECT_FALSE(set->dirty);

    // A source's mark is honoured at the next step even when nothing moved.
    source->SetPosition(te::Vector3{2, 0, 0});
    set->MarkDirty();
    set->Follow();
    EXPECT_FLOAT_EQ(MaskColours()[VertexAt(-2, 0)].a, 0.0f);
    EXPECT_FLOAT_EQ(set->GetPosition().x, 4.0f);

    // Back along -x by 3.1 steps: three steps.
    te::Transform::set_position(target, te::Vector3{-2.3f, 0.0f, 0.0f});
    set->Follow();
    EXPECT_FLOAT_EQ(set->GetPosition().x, -2.0f);
}
} // namespace
