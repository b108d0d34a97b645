/*
 * Replaces the global screen manager with a fixed-size one for the length of a test, and puts a
 * camera and cubes into the scene. SetUp and TearDown mirror each other, so the previous manager
 * is back once a test ends.
 */
#include "Game/Tests/Fixtures/CameraViewFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

void CameraViewTest::SetUp()
{
    GameSceneTest::SetUp();
    m_SavedScreen = GetScreenManagerPtr();
    SetScreenManager(&m_Screen);
    ::GameObject* eye = MakeGameObject("Eye");
    m_Camera = static_cast<::Camera*>(AddComponent(*eye, "Camera"));
}

void CameraViewTest::TearDown()
{
    // The scene goes down while the test's screen is still installed; only then does the earlier
    // manager return.
    GameSceneTest::TearDown();
    SetScreenManager(m_SavedScreen);
}

::MeshRenderer& CameraViewTest::CubeAt(const Vector3f& position)
{
    ::GameObject* gameObject = MakeGameObject("Cube");
    gameObject->QueryComponent<::Transform>()->SetPosition(position);
    auto* filter = static_cast<::MeshFilter*>(AddComponent(*gameObject, "MeshFilter"));
    ::Mesh* mesh = CreateObjectFromCode<::Mesh>(kMemMesh);
    m_Created.push_back(mesh->GetInstanceID());
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    mesh->SetVertices(corners, 8);
    // The bounds are computed from the vertices, so this has to follow SetVertices.
    mesh->RecalculateBounds();
    filter->SetSharedMesh(PPtr<::Mesh>(mesh));
    return *static_cast<::MeshRenderer*>(AddComponent(*gameObject, "MeshRenderer"));
}

void CameraViewTest::MoveTo(::MeshRenderer& renderer, const Vector3f& position)
{
    renderer.GetGameObject().QueryComponent<::Transform>()->SetPosition(position);
}
