#pragma once
// The game's playing scene with a camera at the origin looking along +z on a 1136 x 640 screen,
// and cubes a test places in or out of its view (a renderer is visible only while the camera sees
// it). The cube's mesh is its own, with the 8 corners of a unit cube as vertices.
#include "Game/Tests/Fixtures/GameSceneFixture.h"
#include "Game/Tests/Fixtures/SizedScreen.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Mesh;
class MeshRenderer;

class CameraViewTest : public GameSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A unit cube's renderer at the position (z 10 is in view, z -10 behind the camera).
    ::MeshRenderer& CubeAt(const Vector3f& position);
    static void MoveTo(::MeshRenderer& renderer, const Vector3f& position);

    ::Camera* m_Camera = nullptr;

private:
    SizedScreen m_Screen;
    ScreenManager* m_SavedScreen = nullptr;
};
