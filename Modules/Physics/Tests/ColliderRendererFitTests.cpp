// Colliders added to a game object fit themselves to its renderer's local bounds: a box takes the
// bounds' size and centre, a sphere their largest extent; without a renderer (or with empty bounds)
// they take the unit defaults. The sphere's fit clears the trigger flag and the box's does not; a
// box fitted to a statically batched mesh renderer queues its warning.
#include <gtest/gtest.h>
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Tests/PhysicsObjectTestFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"

namespace
{
class ColliderRendererFitTest : public PhysicsObjectTest
{
protected:
    // A game object drawing a mesh whose bounds have centre (1, 2, 3) and extents (0.5, 1, 2).
    GameObject& MakeDrawn(const char* name, bool withMesh = true)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        MeshFilter& filter = Add<MeshFilter>(*gameObject);
        if (withMesh)
        {
            Mesh* mesh = CreateObjectFromCode<Mesh>(kMemMesh);
            m_Made.push_back(mesh->GetInstanceID());
            const Vector3f corners[2] = {{0.5f, 1.0f, 1.0f}, {1.5f, 3.0f, 5.0f}};
            mesh->SetVertices(corners, 2);
            filter.SetSharedMesh(PPtr<Mesh>(mesh));
        }
        Add<MeshRenderer>(*gameObject);
        return *gameObject;
    }
};
} // namespace

TEST_F(ColliderRendererFitTest, ABoxAndASphereTakeTheRenderersLocalBounds)
{
    GameObject& boxed = MakeDrawn("Boxed");
    BoxCollider& box = Add<BoxCollider>(boxed);
    EXPECT_EQ(box.GetSize(), Vector3f(1.0f, 2.0f, 4.0f));
    EXPECT_EQ(box.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(box.IsStaticBatchWarningPosted());

    GameObject& rounded = MakeDrawn("Rounded");
    SphereCollider& sphere = Add<SphereCollider>(rounded);
    EXPECT_FLOAT_EQ(sphere.GetRadius(), 2.0f);
    EXPECT_EQ(sphere.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(ColliderRendererFitTest, WithoutARendererOrWithEmptyBoundsTheDefaultsApply)
{
    struct Case
    {
        const char* name;
        bool renderer;
    };
    for (const Case& c : {Case{"Bare", false}, Case{"Meshless", true}})
    {
        SCOPED_TRACE(c.name);
        GameObject& boxed = c.renderer ? MakeDrawn(c.name, false) : Make<MeshFilter>(c.name).GetGameObject();
        BoxCollider& box = Add<BoxCollider>(boxed);
        box.SetSize(Vector3f(3, 3, 3));
        box.SetCenter(Vector3f(1, 1, 1));
        box.SetIsTrigger(true);
        box.ResetFromContext();
        EXPECT_EQ(box.GetSize(), Vector3f(1.0f, 1.0f, 1.0f));
        EXPECT_EQ(box.GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(box.GetIsTrigger()) << "the box's fit keeps the trigger flag";

        GameObject& rounded = c.renderer ? MakeDrawn(c.name, false) : Make<MeshFilter>(c.name).GetGameObject();
        SphereCollider& sphere = Add<SphereCollider>(rounded);
        sphere.SetRadius(4.0f);
        sphere.SetIsTrigger(true);
        sphere.ResetFromContext();
        EXPECT_FLOAT_EQ(sphere.GetRadius(), 0.5f);
        EXPECT_EQ(sphere.GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_FALSE(sphere.GetIsTrigger()) << "the sphere's fit clears the trigger flag";
    }
}

TEST_F(ColliderRendererFitTest, ABoxFittedToAStaticallyBatchedRendererQueuesItsWarning)
{
    GameObject& batched = MakeDrawn("Batched");
    BoxCollider& box = Add<BoxCollider>(batched);
    ASSERT_NE(box.GetShape(), nullptr);
    batched.QueryComponent<MeshRenderer>()->SetStaticBatchInfo(0, 1);
    box.ResetFromContext();
    EXPECT_TRUE(box.IsStaticBatchWarningPosted());
    batched.QueryComponent<MeshRenderer>()->SetStaticBatchInfo(0, 0);
    box.ResetFromContext();
    EXPECT_FALSE(box.IsStaticBatchWarningPosted());
}
