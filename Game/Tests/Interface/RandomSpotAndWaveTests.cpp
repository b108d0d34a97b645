// Random spots on a disc round an object, and the vertex wave that ripples a mesh while a camera
// sees it and freezes its clock while none does.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Game/Interface/Areas/RandomSpot.h"
#include "Game/Interface/Meshes/VertexWave.h"
#include "Game/Tests/Fixtures/CameraViewFixture.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Tests/ScriptArrayHelpers.h"

namespace
{
namespace te = TevraEngine;
using te::Vector3;

class RandomSpotAndWaveTest : public CameraViewTest
{
};

TEST_F(RandomSpotAndWaveTest, RandomPointsLieOnTheHorizontalDiscRoundTheObject)
{
    auto* spot = AddGame<Game::RandomSpot>(*MakeGameObject("Spot"), "RandomSpot");
    EXPECT_FLOAT_EQ(spot->radius, 1.0f);
    spot->SetPosition(Vector3{5.0f, 2.0f, -3.0f});
    te::Random::InitState(65);
    // A radius of 0 shrinks the disc to its centre, so the exact position can be checked whatever
    // numbers are drawn.
    spot->radius = 0.0f;
    const Vector3 centre = spot->GetRandomPoint();
    EXPECT_FLOAT_EQ(centre.x, 5.0f);
    EXPECT_FLOAT_EQ(centre.y, 2.0f);
    EXPECT_FLOAT_EQ(centre.z, -3.0f);

    spot->radius = 2.0f;
    bool left = false, right = false;
    for (int i = 0; i < 200; ++i)
    {
        const Vector3 p = spot->GetRandomPoint();
        EXPECT_FLOAT_EQ(p.y, 2.0f);
        // The centre has z = -3, so adding 3 gives the offset from it.
        const float dx = p.x - 5.0f, dz = p.z + 3.0f;
        // Compares squared distances, with 2 * 2 = 4 as the limit and a little room for rounding.
        EXPECT_LE(dx * dx + dz * dz, 4.0f + 1e-4f);
        // Points stuck at the centre would also pass the distance check, so some must lie clearly
        // on either side.
        left = left || dx < -0.5f;
        right = right || dx > 0.5f;
    }
    EXPECT_TRUE(left && right);
}

TEST_F(RandomSpotAndWaveTest, TheWaveStepsItsPhasePerVertexIndex)
{
    ::MeshRenderer& cube = CubeAt(Vector3f(0.0f, 0.0f, 10.0f));
    auto* wave = AddGame<Game::VertexWave>(cube.GetGameObject(), "VertexWave");
    wave->speed = 0.0f; // the shape at time 0, whatever the clock
    RunFrame();
    osk::Collect();
    // The mesh and the resting vertices are only looked at after a frame has run, since the wave
    // needs one to displace anything.
    ASSERT_NE(wave->mesh.Get(), nullptr);
    const std::vector<Vector3> base = Elements<Vector3>(wave->baseVertices);
    const std::vector<Vector3> now = Elements<Vector3>(te::Mesh::get_vertices(wave->mesh));
    ASSERT_EQ(base.size(), 8u);
    ASSERT_EQ(now.size(), 8u);
    for (size_t i = 0; i < now.size(); ++i)
    {
        EXPECT_FLOAT_EQ(now[i].x, base[i].x);
        EXPECT_FLOAT_EQ(now[i].y, base[i].y);
        // Each vertex is shifted from its resting z, not from its last position, so the shifts do
        // not add up over frames. Vertex 1 moves by sin(0.4) * 0.05, about 0.0195.
        EXPECT_NEAR(now[i].z, base[i].z + std::sin(0.4f * static_cast<float>(i)) * 0.05f, 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ(now[0].z, base[0].z);
}

TEST_F(RandomSpotAndWaveTest, AnUnseenWaveFreezesItsClockAndContinuesWhenSeenAgain)
{
    ::MeshRenderer& cube = CubeAt(Vector3f(0.0f, 0.0f, 10.0f));
    auto* wave = AddGame<Game::VertexWave>(cube.GetGameObject(), "VertexWave");
    RunFrames(3);
    // Three frames of 0.02 seconds each.
    EXPECT_NEAR(wave->time, 0.06f, 1e-5f);
    const std::vector<Vector3> frozen = Elements<Vector3>(te::Mesh::get_vertices(wave->mesh));
    // The phase is time * 4 plus 0.4 per index: 0.24 + 0.4 = 0.64 for vertex 1, whose resting z is
    // -0.5.
    EXPECT_NEAR(frozen[1].z, -0.5f + std::sin(0.06f * 4.0f + 0.4f) * 0.05f, 1e-5f);

    // Behind the camera. The vertices are local to the cube, so the move itself does not change
    // them.
    MoveTo(cube, Vector3f(0.0f, 0.0f, -10.0f));
    RunFrames(5);
    // A running clock would have reached 0.16 after these five frames.
    EXPECT_NEAR(wave->time, 0.06f, 1e-5f);
    const std::vector<Vector3> still = Elements<Vector3>(te::Mesh::get_vertices(wave->mesh));
    for (size_t i = 0; i < still.size(); ++i)
        EXPECT_FLOAT_EQ(still[i].z, frozen[i].z);

    MoveTo(cube, Vector3f(0.0f, 0.0f, 10.0f));
    RunFrame();
    // One more frame is added to the frozen 0.06; the five unseen frames are not made up for.
    EXPECT_NEAR(wave->time, 0.08f, 1e-5f);
    EXPECT_NEAR(Elements<Vector3>(te::Mesh::get_vertices(wave->mesh))[1].z,
                -0.5f + std::sin(0.08f * 4.0f + 0.4f) * 0.05f, 1e-5f);
}
} // namespace
