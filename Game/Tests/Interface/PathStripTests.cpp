// Curves through control points (segment, Bezier, Catmull-Rom), their sampled length, and the
// ribbon mesh laid along them: slice count, edges, texture coordinates, accent colours with their
// random draws, triangles, and the editing of a strip's control points.
#include <gtest/gtest.h>
#include <limits>
#include <cmath>
#include <string>
#include <vector>
#include "Game/Interface/Meshes/PathControlPoint.h"
#include "Game/Interface/Meshes/PathCurve.h"
#include "Game/Interface/Meshes/PathStrip.h"
#include "Game/Tests/Fixtures/GameSceneFixture.h"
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
#include "ScriptApi/CoreModule/Object.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/CoreModule/Vector2.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using Game::PathCurve;
using Game::PathStrip;
using te::Vector3;

osk::Array* Points(std::vector<Vector3> points)
{
    return ArrayOf(Vector3::GetClass(), points);
}

// Compares each component with an absolute tolerance of 1e-4. The checks are non-fatal, so a wrong
// point reports every component that is off, and the text tells which table row it came from.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Reads the triangles from the native mesh behind the script object, sub-mesh 0 only. The wrapper
// must still hold a native mesh, because the cached pointer is used unchecked. The indices are
// copied into a std::vector so that the result does not depend on the temporary allocator.
std::vector<uint32_t> Indices(te::Mesh* mesh)
{
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    reinterpret_cast<::Mesh*>(mesh->m_CachedPtr)->GetIndices(indices, 0, true);
    return std::vector<uint32_t>(indices.begin(), indices.end());
}

class PathStripTest : public GameSceneTest
{
protected:
    // The filter goes on the same object as the strip because Build leaves its mesh there, where
    // the control point test looks it up.
    PathStrip* MakeStrip(Vector3 position)
    {
        ::GameObject& object = *MakeGameObject("Road");
        AddComponent(object, "MeshFilter");
        PathStrip* strip = AddGame<PathStrip>(object, "PathStrip");
        te::Transform::set_position(te::Component::get_transform(strip), position);
        return strip;
    }
    // Gives the name of the object that carries the component. The cast is unchecked, so only
    // components may be passed.
    std::string Name(osk::Object* component)
    {
        return osk::ToUtf8(te::Object::get_name(te::Component::get_gameObject(static_cast<te::Component*>(component))));
    }
};

TEST_F(PathStripTest, CurvesEvaluateByTheirNumberOfPoints)
{
    // The number of points picks the formula: none gives the origin, one gives that point, two a
    // clamped segment, three a quadratic Bezier, and four or more a spline that runs from the
    // second point to the last but one.
    const Vector3 a{0, 0, 0}, b{4, 0, 0}, c{4, 0, 4}, d{8, 2, 4}, e{8, 2, 8};
    struct Case
    {
        const char* what;
        std::vector<Vector3> points;
        float t;
        // For the Bezier halfway, the weights 0.25, 0.5 and 0.25 give x = 0 + 2 + 1 = 3 and z = 1.
        // Five points leave two spline pieces, b to c and c to d, so t = 0.5 falls on their joint
        // c.
        Vector3 expected;
    } cases[] = {
        {"no points", {}, 0.5f, {0, 0, 0}},
        {"one point", {c}, 0.7f, c},
        {"segment halfway", {a, b}, 0.5f, {2, 0, 0}},
        {"segment before its start", {a, b}, -0.5f, a},
        {"segment past its end", {a, b}, 1.5f, b},
        {"Bezier halfway", {a, b, c}, 0.5f, {0.25f * 0 + 0.5f * 4 + 0.25f * 4, 0, 0.25f * 4}},
        {"Bezier start", {a, b, c}, 0.0f, a},
        {"spline start: the second point", {a, b, c, d}, 0.0f, b},
        {"spline end: the last but one", {a, b, c, d}, 1.0f, c},
        {"five points, halfway: the middle point", {a, b, c, d, e}, 0.5f, c},
        {"five points, end", {a, b, c, d, e}, 1.0f, d},
    };
    for (const Case& test : cases)
    {
        PathCurve* curve = PathCurve::New(Points(test.points));
        ExpectNear(curve->Evaluate(test.t), test.expected, test.what);
    }
    // A null array has to behave like an empty one: the origin for any parameter and a length of
    // 0.
    PathCurve* none = PathCurve::New(nullptr);
    ExpectNear(none->Evaluate(0.3f), Vector3{0, 0, 0}, "null array");
    EXPECT_EQ(none->GetLength(), 0.0f);
    // A parameter below 0 on a spline reads no point before the array.
    PathCurve* spline = PathCurve::New(Points({a, b, c, d, e}));
    const Vector3 before = spline->Evaluate(-0.5f);
    // Only finiteness is asked for here, since a spline, unlike a segment, is not required to
    // clamp to its first point.
    EXPECT_TRUE(std::isfinite(before.x) && std::isfinite(before.z));
    // Parameters far outside 0..1, or none at all, stay within the points' segments.
    for (float t : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(t);
        // The results are ignored; the calls only have to return. NaN fails every ordered
        // comparison, so it can slip through a simple clamp, and converting NaN or 1e30 to an
        // integer segment index would be undefined behaviour.
        spline->Evaluate(t);
        spline->GetTangent(t);
    }
}

TEST_F(PathStripTest, LengthsTangentsAndSampledLengths)
{
    PathCurve* line = PathCurve::New(Points({{0, 0, 0}, {4, 0, 0}}));
    EXPECT_FLOAT_EQ(line->GetLength(), 4.0f);
    // The samples lie at x = 0, 1, 2 and 3, and the distances between them add up to 3. The
    // stretch from the last sample to the end of the curve is not counted.
    EXPECT_FLOAT_EQ(line->GetSampledLength(0.25f), 3.0f); // samples at 0, 0.25, 0.5, 0.75
    // A step of zero or less would never reach the end of the curve, so the length has to come
    // back as 0 instead of looping.
    EXPECT_FLOAT_EQ(line->GetSampledLength(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(line->GetSampledLength(-1.0f), 0.0f);
    // The tangent is not normalised: for a segment it is the end minus the start, whatever the
    // parameter.
    ExpectNear(line->GetTangent(0.3f), Vector3{4, 0, 0}, "segment direction");

    PathCurve* bend = PathCurve::New(Points({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}));
    // The length is that of the polygon through the control points, 4 + 4 = 8, not of the shorter
    // Bezier between them. The slice count of a strip rests on this same polygon length.
    EXPECT_FLOAT_EQ(bend->GetLength(), 8.0f);
    // The derivative of a quadratic Bezier is twice the first side at the start, 2 * (4, 0, 0),
    // and twice the last side at the end, 2 * (0, 0, 4).
    ExpectNear(bend->GetTangent(0.0f), Vector3{8, 0, 0}, "Bezier start");
    ExpectNear(bend->GetTangent(1.0f), Vector3{0, 0, 8}, "Bezier end");

    // On a straight spline of evenly spaced points the tangent is the spacing.
    PathCurve* rail = PathCurve::New(Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    ExpectNear(rail->GetTangent(0.5f), Vector3{1, 0, 0}, "spline");
    EXPECT_FLOAT_EQ(PathCurve::New(Points({{1, 2, 3}}))->GetLength(), 0.0f);
}

TEST_F(PathStripTest, TwoPointsThreeApartMakeSixSlicesInTheSpacesLocalFrame)
{
    PathStrip* strip = MakeStrip(Vector3{10.0f, 0.0f, 0.0f});
    strip->accentColour = te::Color{1, 0, 0, 1};
    strip->baseColour = te::Color{0, 0, 1, 1};
    // The points are world positions, and the transform passed along names the frame for the
    // vertices. With the strip at x = 10, the points 10 and 13 become local x = 0 and 3.
    te::Mesh* mesh = strip->BuildMesh(Points({{10, 0, 0}, {13, 0, 0}}), te::Component::get_transform(strip));
    // Collecting before the mesh is read would expose script data that the build failed to keep
    // reachable.
    osk::Collect();
    const std::vector<Vector3> vertices = Elements<Vector3>(te::Mesh::get_vertices(mesh));
    ASSERT_EQ(vertices.size(), 12u);
    // Six slices of two vertices leave five gaps, each filled by two triangles: 5 * 2 * 3 = 30
    // indices.
    ASSERT_EQ(Indices(mesh).size(), 30u);
    // The strip runs along +x: a quarter turn about y puts edge A on -z, edge B on +z.
    for (int i = 0; i < 6; ++i)
    {
        // Six slices divide the length into five gaps, so they stand 3 / 5 = 0.6 apart and the
        // last one lands exactly on the end point.
        const float x = 3.0f * static_cast<float>(i) / 5.0f; // t(5) = 1: the last slice at the end
        ExpectNear(vertices[2 * i], Vector3{x, 0, -0.5f}, "edge A " + std::to_string(i));
        ExpectNear(vertices[2 * i + 1], Vector3{x, 0, 0.5f}, "edge B " + std::to_string(i));
    }
    const std::vector<te::Vector2> uv = Elements<te::Vector2>(te::Mesh::get_uv(mesh));
    ASSERT_EQ(uv.size(), 12u);
    for (int i = 0; i < 6; ++i)
    {
        // The first texture coordinate flips between 0 and 1 from slice to slice, so one gap spans
        // the whole texture and the next one mirrors it. The second coordinate tells edge A (0)
        // from edge B (1).
        EXPECT_EQ(uv[2 * i].x, static_cast<float>(i % 2));
        EXPECT_EQ(uv[2 * i].y, 0.0f);
        EXPECT_EQ(uv[2 * i + 1].y, 1.0f);
    }
    const std::vector<uint32_t> indices = Indices(mesh);
    // Slice i owns vertices 2i and 2i + 1. The two triangles of a gap run along their shared edge
    // in opposite directions, which keeps both facing the same way.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
    EXPECT_EQ(indices.back(), 11u);
}

TEST_F(PathStripTest, EndsTakeTheAccentAndEveryInnerSliceDrawsOnce)
{
    PathStrip* strip = MakeStrip(Vector3{0, 0, 0});
    strip->accentColour = te::Color{1, 0, 0, 1};
    strip->baseColour = te::Color{0, 0, 1, 1};
    // The two extreme chances fix the colour of the inner slices whatever is drawn, while the
    // number of draws must stay the same.
    for (float chance : {0.0f, 1.0f})
    {
        SCOPED_TRACE(chance);
        strip->accentChance = chance;
        te::Random::InitState(7);
        te::Mesh* mesh = strip->BuildMesh(Points({{0, 0, 0}, {3, 0, 0}}), te::Component::get_transform(strip));
        // The value after the build works as a probe: it depends only on the seed and on how many
        // draws the build made.
        const float next = te::Random::get_value();
        // The same seed with four draws (the inner slices) reaches the same next value.
        te::Random::InitState(7);
        for (int i = 0; i < 4; ++i)
            te::Random::get_value();
        EXPECT_EQ(next, te::Random::get_value());
        const std::vector<te::Color> colours = Elements<te::Color>(te::Mesh::get_colors(mesh));
        ASSERT_EQ(colours.size(), 12u);
        for (int i = 0; i < 6; ++i)
        {
            const bool accent = i == 0 || i == 5 || chance == 1.0f;
            // Red is read on edge A and blue on edge B, so one pass also shows that both vertices
            // of a slice get the same colour.
            EXPECT_EQ(colours[2 * i].r, accent ? 1.0f : 0.0f) << i;
            EXPECT_EQ(colours[2 * i + 1].b, accent ? 0.0f : 1.0f) << i;
        }
    }
}

TEST_F(PathStripTest, TooShortOrBadlySpacedPolygonsGiveEmptyMeshes)
{
    PathStrip* strip = MakeStrip(Vector3{0, 0, 0});
    struct Case
    {
        const char* what;
        float spacing;
        std::vector<Vector3> points;
        // True where the build must log a refusal. The other rows give an empty mesh silently:
        // 0.99 is below 2 * 0.5, for instance. 3000 / 1e-6 would be 3e9 slices, more than a signed
        // 32-bit count can hold.
        bool error;
    } cases[] = {
        {"shorter than two spacings", 0.5f, {{0, 0, 0}, {0.99f, 0, 0}}, false},
        {"one point", 0.5f, {{1, 1, 1}}, false},
        {"zero spacing", 0.0f, {{0, 0, 0}, {3, 0, 0}}, false},
        {"negative spacing", -1.0f, {{0, 0, 0}, {3, 0, 0}}, false},
        {"far too many slices", 1e-6f, {{0, 0, 0}, {3000, 0, 0}}, true},
        {"a point at infinity", 0.5f, {{0, 0, 0}, {INFINITY, 0, 0}}, true},
    };
    for (const Case& c : cases)
    {
        strip->spacing = c.spacing;
        // A fresh capture for each row keeps the message of an earlier row from satisfying a later
        // one.
        LogCapture capture;
        te::Mesh* mesh = strip->BuildMesh(Points(c.points), te::Component::get_transform(strip));
        // Even a refused build returns a mesh, never null. The check is fatal because the next one
        // reads through the pointer.
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(te::Mesh::get_vertices(mesh)->length, 0u) << c.what;
        EXPECT_EQ(capture.Contains("Path strip refused"), c.error) << c.what << ": " << capture.Text();
    }
}

TEST_F(PathStripTest, PointsAreAddedNamedRemovedRenumberedAndCleared)
{
    PathStrip* strip = MakeStrip(Vector3{0, 0, 0});
    strip->spacing = 0.5f;
    Game::PathControlPoint* first = strip->AddPointAt(Vector3{0, 0, 0});
    EXPECT_EQ(Name(first), "Point 0");
    EXPECT_EQ(first->GetOwner(), strip);
    first->SetForward(Vector3{1, 0, 0});
    first->step = 1.5f;
    // The new point lies one step along the forward direction, 0 + 1.5 * (1, 0, 0), and inherits
    // both step and direction, so repeated calls continue a straight line.
    Game::PathControlPoint* second = first->AddNext();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Name(second), "Point 1");
    ExpectNear(second->GetPosition(), Vector3{1.5f, 0, 0}, "next point");
    EXPECT_FLOAT_EQ(second->step, 1.5f);
    ExpectNear(second->GetForward(), Vector3{1, 0, 0}, "next forward");
    Game::PathControlPoint* third = strip->AddPointAt(Vector3{3, 0, 0});
    EXPECT_EQ(Name(third), "Point 2");
    osk::Collect();
    ASSERT_EQ(strip->GetControlPoints()->length, 3u);

    strip->SetShowGizmos(true);
    // The setting has to reach points that already exist, not only the strip.
    EXPECT_TRUE(second->showGizmos);
    strip->Build();
    te::MeshFilter* filter = te::Component::GetComponent<te::MeshFilter>(strip);
    te::Mesh* built = te::MeshFilter::get_sharedMesh(filter);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(te::Mesh::get_vertices(built)->length, 12u); // polygon 3 long: 6 slices

    // Taking out the middle point moves the later ones down, so the former "Point 2" must now be
    // called "Point 1" to keep names and positions in the list in step.
    strip->RemovePoint(second);
    osk::Array* left = strip->GetControlPoints();
    ASSERT_EQ(left->length, 2u);
    EXPECT_EQ(Name(osk::ArrayElements<Game::PathControlPoint*>(left)[1]), "Point 1");

    // A point without a strip continues no numbering.
    Game::PathControlPoint* loose = Game::PathControlPoint::Create(osk::NewString("Loose"), Vector3{0, 0, 0});
    EXPECT_EQ(loose->GetOwner(), nullptr);
    EXPECT_EQ(loose->AddNext(), nullptr);
    // No strip owns this point, so the Clear below would not remove it and the test destroys it
    // itself.
    te::Object::DestroyImmediate(te::Component::get_gameObject(loose));

    strip->Clear();
    // No frame runs between Clear and this check, so the point objects must be gone at once. The
    // mesh built earlier is emptied, not destroyed, and can still be read.
    EXPECT_EQ(te::Transform::get_childCount(te::Component::get_transform(strip)), 0);
    EXPECT_EQ(te::Mesh::get_vertices(built)->length, 0u);
}
} // namespace
