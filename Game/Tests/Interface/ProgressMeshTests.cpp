// Progress ring and bar: the meshes' vertices, texture coordinates and triangles, and the
// segments recoloured for a fraction, with out-of-range fractions and bad segment counts.
#include <gtest/gtest.h>
#include <vector>
#include "Game/Interface/Meshes/ProgressBar.h"
#include "Game/Interface/Meshes/ProgressRing.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/Color.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/MeshFilter.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::ProgressBar;
using Game::ProgressMesh;
using Game::ProgressRing;

class ProgressMeshTest : public GameSceneTest
{
protected:
    // The class name serves both as the object's name and to look up the component, so it must
    // match T. The filter is there before Build needs a place for its mesh.
    template <class T>
    T* Make(const char* className)
    {
        ::GameObject& object = *MakeGameObject(className);
        AddComponent(object, "MeshFilter");
        return AddGame<T>(object, className);
    }
    static te::Mesh* MeshOf(te::MeshFilter* filter) { return te::MeshFilter::get_mesh(filter); }
    static std::vector<uint32_t> Triangles(te::Mesh* mesh)
    {
        dynamic_array<uint32_t> indices(kMemTempAlloc);
        reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetIndices(indices, 0, true);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }
    // Per vertex pair, whether it shows the empty colour (both vertices must agree).
    static std::vector<bool> EmptyPairs(te::Mesh* mesh, te::Color empty)
    {
        const std::vector<te::Color> colours = Elements<te::Color>(te::Mesh::get_colors(mesh));
        std::vector<bool> pairs;
        // Testing i + 1 keeps the unsigned index in range and gives an empty result for a mesh
        // without colours, which then fails the comparison with the expected pairs.
        for (size_t i = 0; i + 1 < colours.size(); i += 2)
        {
            EXPECT_EQ(colours[i].r, colours[i + 1].r);
            // Exact comparison of floats means that the mesh must carry the empty colour
            // unchanged, without blending at the boundary. Alpha is not compared.
            pairs.push_back(colours[i].r == empty.r && colours[i].g == empty.g && colours[i].b == empty.b);
        }
        return pairs;
    }
    // Builds the expected pattern, with the empty pairs in front: FirstEmpty(9, 4) is four times
    // true, then five times false. The second number must not exceed the first, or the loop writes
    // past the end.
    static std::vector<bool> FirstEmpty(size_t count, size_t empty)
    {
        std::vector<bool> pairs(count, false);
        for (size_t i = 0; i < empty; ++i)
            pairs[i] = true;
        return pairs;
    }
};

TEST_F(ProgressMeshTest, TheRingClosesOnItselfWithAlternatingTextureColumns)
{
    ProgressRing* ring = Make<ProgressRing>("ProgressRing");
    ring->Build();
    osk::Collect();
    te::Mesh* mesh = MeshOf(ring->GetMeshFilter());
    const std::vector<te::Vector3> vertices = Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    // Sixteen pairs of an outer and an inner vertex. The ring has as many pairs as segments
    // because its last segment ends on pair 0.
    ASSERT_EQ(vertices.size(), 32u);
    ASSERT_EQ(uv.size(), 32u);
    for (size_t i = 0; i < 16; ++i)
    {
        // With an even number of pairs the alternation also holds across the seam: pair 15 has 1
        // and pair 0 has 0. An odd number would put two equal columns side by side there.
        EXPECT_EQ(uv[2 * i].x, static_cast<float>(i % 2)) << i;
        EXPECT_EQ(uv[2 * i].y, 1.0f);
        EXPECT_EQ(uv[2 * i + 1].x, static_cast<float>(i % 2));
        EXPECT_EQ(uv[2 * i + 1].y, 0.0f);
    }
    // Outer and inner vertex of pair 0, and pair 4 a quarter turn about +y.
    EXPECT_NEAR(vertices[0].z, 1.0f, 1e-6f);
    EXPECT_NEAR(vertices[1].z, 0.9f, 1e-6f);
    // Pair 4 of 16 stands at 4 * 360 / 16 = 90 degrees, and its vertices are 8 (outer, radius 1)
    // and 9 (inner, radius 0.9).
    EXPECT_NEAR(vertices[8].x, 1.0f, 1e-5f);
    EXPECT_NEAR(vertices[8].z, 0.0f, 1e-5f);
    EXPECT_NEAR(vertices[9].x, 0.9f, 1e-5f);

    const std::vector<uint32_t> triangles = Triangles(mesh);
    ASSERT_EQ(triangles.size(), 96u);
    EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.begin() + 6),
              (std::vector<uint32_t>{0, 2, 1, 1, 2, 3}));
    // The closing quad joins pair 15, vertices 30 and 31, to vertices 0 and 1. Its indices have to
    // wrap round, since 32 and 33 do not exist.
    EXPECT_EQ(std::vector<uint32_t>(triangles.end() - 6, triangles.end()),
              (std::vector<uint32_t>{30, 0, 31, 31, 0, 1}));
}

TEST_F(ProgressMeshTest, TheRingEmptiesFromItsFirstPairAsTheFractionFalls)
{
    ProgressRing* ring = Make<ProgressRing>("ProgressRing");
    ring->Build();
    struct Case
    {
        float fraction;
        // The empty share of the 16 pairs is rounded down: 16 * (1 - 0.49) = 8.16 gives 8, and 16
        // * 0.1 = 1.6 gives 1. Fractions outside 0..1 count as the nearer end.
        size_t empty;
    } cases[] = {{0.5f, 8}, {0.49f, 8}, {1.0f, 0}, {0.0f, 16}, {1.7f, 0}, {-0.3f, 16}, {0.9f, 1}};
    // All rows recolour the same ring, with the fraction going up as well as down, so filled pairs
    // must be written again too: after 0.0 has emptied everything, 1.7 has to bring back all 16.
    for (const Case& c : cases)
    {
        // Through the base: callers do not know the kind.
        osk::CallVirtual<&ProgressMesh::SetProgress>(static_cast<ProgressMesh*>(ring), c.fraction);
        EXPECT_EQ(EmptyPairs(MeshOf(ring->GetMeshFilter()), ring->emptyColour), FirstEmpty(16, c.empty))
            << c.fraction;
    }
}

TEST_F(ProgressMeshTest, TheBarHasOneMorePairThanSegmentsAndEmptiesFromTheLeft)
{
    ProgressBar* bar = Make<ProgressBar>("ProgressBar");
    bar->Build();
    osk::Collect();
    te::Mesh* mesh = MeshOf(bar->GetMeshFilter());
    const std::vector<te::Vector3> vertices = Elements<te::Vector3>(te::Mesh::get_vertices(mesh));
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    // Eight segments need nine pairs, because the bar is open and its last segment has an end of
    // its own.
    ASSERT_EQ(vertices.size(), 18u);
    ASSERT_EQ(uv.size(), 18u);
    for (size_t i = 0; i <= 8; ++i)
    {
        // The bar is centred and one unit wide: pair 0 lies at -0.5, pair 4 at 0 and pair 8 at
        // 0.5.
        EXPECT_FLOAT_EQ(vertices[2 * i].x, 0.125f * static_cast<float>(i) - 0.5f) << i;
        EXPECT_FLOAT_EQ(vertices[2 * i].y, 0.25f);
        EXPECT_FLOAT_EQ(vertices[2 * i + 1].y, -0.25f);
        EXPECT_EQ(uv[2 * i].x, static_cast<float>(i % 2));
        EXPECT_EQ(uv[2 * i].y, 1.0f);
        EXPECT_EQ(uv[2 * i + 1].y, 0.0f);
    }
    const std::vector<uint32_t> triangles = Triangles(mesh);
    ASSERT_EQ(triangles.size(), 48u);
    // The last quad lies between pair 7 (14, 15) and pair 8 (16, 17). Nothing leads back to vertex
    // 0, so there are 8 * 6 = 48 indices.
    EXPECT_EQ(std::vector<uint32_t>(triangles.end() - 6, triangles.end()),
              (std::vector<uint32_t>{14, 15, 16, 15, 17, 16}));

    struct Case
    {
        float fraction;
        // The count is in pairs, not segments, so an empty bar has 9. Half of them is 4.5, which
        // is rounded down to 4.
        size_t empty;
    } cases[] = {{0.0f, 9}, {1.0f, 0}, {0.5f, 4}, {-2.0f, 9}, {3.0f, 0}};
    for (const Case& c : cases)
    {
        osk::CallVirtual<&ProgressMesh::SetProgress>(static_cast<ProgressMesh*>(bar), c.fraction);
        EXPECT_EQ(EmptyPairs(MeshOf(bar->GetMeshFilter()), bar->emptyColour), FirstEmpty(9, c.empty)) << c.fraction;
    }
}

TEST_F(ProgressMeshTest, TheQuadIsTwoTrianglesRoundItsCentre)
{
    // Width 2 and height 1 round the centre (1, 1) put the corners at x = 0 and 2 and at y = 0.5
    // and 1.5. Vertex 0 is the top left one and vertex 3 the bottom right one.
    te::Mesh* quad = ProgressBar::BuildQuadMesh(2.0f, 1.0f, te::Vector3{1, 1, 0}, te::Color{0, 0, 1, 1});
    osk::Collect();
    const std::vector<te::Vector3> vertices = Elements<te::Vector3>(te::Mesh::get_vertices(quad));
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_FLOAT_EQ(vertices[0].x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[0].y, 1.5f);
    EXPECT_FLOAT_EQ(vertices[3].x, 2.0f);
    EXPECT_FLOAT_EQ(vertices[3].y, 0.5f);
    // The triangles share the diagonal from 1 to 2 and run along it in opposite directions, so
    // both face the same way.
    EXPECT_EQ(Triangles(quad), (std::vector<uint32_t>{0, 1, 2, 1, 3, 2}));
}

TEST_F(ProgressMeshTest, ASegmentCountBelowOneIsRefusedWithAnError)
{
    ProgressRing* ring = Make<ProgressRing>("ProgressRing");
    ProgressBar* bar = Make<ProgressBar>("ProgressBar");
    // Zero and a negative count cover both kinds of value below the minimum of 1.
    ring->segments = 0;
    bar->segments = -3;
    LogCapture capture;
    ring->Build();
    bar->Build();
    EXPECT_TRUE(capture.Contains("segments must be from 1")) << capture.Text();
    // The refusal comes before any mesh is handed to the filter, so the filter stays unset and
    // does not hold an empty mesh.
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(ring->GetMeshFilter()), nullptr);
    EXPECT_EQ(te::MeshFilter::get_sharedMesh(bar->GetMeshFilter()), nullptr);
    // Without a mesh, progress does nothing.
    osk::CallVirtual<&ProgressMesh::SetProgress>(static_cast<ProgressMesh*>(ring), 0.5f);
    osk::CallVirtual<&ProgressMesh::SetProgress>(static_cast<ProgressMesh*>(bar), 0.5f);
}
} // namespace
