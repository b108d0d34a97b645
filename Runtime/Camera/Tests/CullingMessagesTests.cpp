// Culling with real renderers: "OnWillRenderObject" sent in list order to each renderer's game
// object, a renderer that a receiver destroys meanwhile neither getting the message nor leaving
// the renderer scene until the messages are over, a whole camera cull over the scene, and the
// shadow casters a cull finds for its shadowed light.
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingCollection.h"
#include "Runtime/Camera/Culling/CullingSetup.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Camera/Culling/CullingVisibleLists.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Drives the culling code with real mesh renderers and checks who gets the message, what ends up
// in the visible and caster lists, and when a destroyed renderer leaves the scene. The message
// callback is a free function, so it writes to the running test's record through a global pointer
// that the fixture sets in SetUp and clears in TearDown. Destruction is triggered from inside the
// code under test in two ways: by the message callback, or by a function registered on
// afterSceneCulled. The camera tests share a setup with identity matrices, looking down -z with
// clip planes at 0.5 and 100.
struct WillRenderRecord
{
    std::vector<int32_t> heard; // game object IDs, in order
    // Taken and cleared by the first message that finds it set, so one message destroys and the
    // later ones just record.
    GameObject* destroyOnFirst = nullptr;
    // Scene entry count read right after the destruction, while the messages are still being sent;
    // it stays 0 if nothing was destroyed.
    uint32_t entriesDuringMessages = 0;
};
// Null between tests, which the callback treats as nobody listening.
WillRenderRecord* s_WillRenderRecord = nullptr;

void OnWillRenderObjectForCullingTest(Object* receiver, int, MessageData&)
{
    if (s_WillRenderRecord == nullptr)
        return;
    // An ID is stored rather than a pointer, so the record can still be compared after an object
    // is gone.
    s_WillRenderRecord->heard.push_back(static_cast<Component*>(receiver)->GetGameObject().GetInstanceID());
    if (GameObject* victim = s_WillRenderRecord->destroyOnFirst)
    {
        // Cleared before the destruction, so that neither a nested message nor the next receiver
        // can destroy the same object again.
        s_WillRenderRecord->destroyOnFirst = nullptr;
        DestroyObjectHighLevel(victim);
        s_WillRenderRecord->entriesDuringMessages = GetRendererScene().GetEntryCount();
    }
}

class CullingMessagesTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // Mesh filters beside the renderers receive the message in this test.
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(TypeOf<MeshFilter>(), kOnWillRenderObject, &OnWillRenderObjectForCullingTest,
                                        nullptr);
        // Has to follow the registration, so that the table is built with the new callback in it.
        handler.BuildSupportTable();
        s_WillRenderRecord = &m_Record;
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so a message sent during that teardown cannot
        // write to the record, which is a member of this fixture.
        s_WillRenderRecord = nullptr;
        UnloadTestFixture::TearDown();
    }
    // Adds a mesh filter, which receives the message, and a renderer to one new game object. No
    // mesh is assigned, so the renderer's box is empty and the tests place it by its transform
    // position alone.
    MeshRenderer& AddRenderer(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        AddComponent(go, TypeOf<MeshFilter>());
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    WillRenderRecord m_Record;
};
} // namespace

TEST_F(CullingMessagesTest, ARendererDestroyedInTheMessagesLeavesTheSceneAfterThem)
{
    RendererScene& scene = GetRendererScene();
    MeshRenderer& a = AddRenderer("a");
    MeshRenderer& b = AddRenderer("b");
    MeshRenderer& c = AddRenderer("c");
    // The entry counts below prove something only if all three renderers are in the scene to begin
    // with.
    ASSERT_TRUE(a.IsInScene() && b.IsInScene() && c.IsInScene());
    const uint32_t before = scene.GetEntryCount();
    // Read now because b's game object can no longer be asked for its ID once it has been
    // destroyed.
    const int32_t ids[3] = {a.GetGameObject().GetInstanceID(), b.GetGameObject().GetInstanceID(),
                            c.GetGameObject().GetInstanceID()};
    // The message to a, first in the list, destroys b before b's own turn comes.
    m_Record.destroyOnFirst = &b.GetGameObject();

    dynamic_array<BaseRenderer*> list(kMemTempAlloc);
    list.push_back(&a);
    list.push_back(&b);
    list.push_back(&c);
    SendWillRenderObjectMessages(list);

    // a and c in list order; b was still in the list when its turn came but got no message.
    EXPECT_EQ(m_Record.heard, (std::vector<int32_t>{ids[0], ids[2]}));
    EXPECT_EQ(m_Record.entriesDuringMessages, before); // removal deferred while the messages ran
    EXPECT_EQ(scene.GetEntryCount(), before - 1);      // and applied afterwards
    EXPECT_FALSE(scene.IsInPendingMode());
    // The ID no longer resolves, so the game object itself is gone and not merely out of the
    // scene.
    EXPECT_EQ(Object::IDToPointer(ids[1]), nullptr);
}

TEST_F(CullingMessagesTest, LocalSpaceBoundsNeedARendererWithABox)
{
    // Starts with non-zero values so that the checks show a failed call overwriting the box
    // instead of leaving it alone.
    AABB out(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
    EXPECT_FALSE(GetRendererLocalSpaceBounds(nullptr, out));
    EXPECT_EQ(out.m_Extent, Vector3f::zero);
    MeshRenderer& renderer = AddRenderer("no mesh");
    // Filled again because the call above has already zeroed it.
    out = AABB(Vector3f(5, 5, 5), Vector3f(5, 5, 5));
    EXPECT_FALSE(GetGameObjectRendererLocalSpaceBounds(renderer.GetGameObject(), out)); // no mesh: empty box
    EXPECT_EQ(out.m_Center, Vector3f::zero);
}

TEST_F(CullingMessagesTest, ACameraCullMarksWhatItSeesInTheRendererScene)
{
    MeshRenderer& ahead = AddRenderer("ahead");
    MeshRenderer& behind = AddRenderer("behind");
    MeshRenderer& hiddenLayer = AddRenderer("hidden layer");
    // With an identity camera the view runs along -z, so z = -10 is in front and z = 10 is behind.
    ahead.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    behind.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, 10));
    hiddenLayer.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    // Same position as the visible renderer, so the layer is the one thing that can hide it.
    hiddenLayer.GetGameObject().SetLayer(5);

    CameraCullingInputs camera;
    camera.cameraToWorld.SetIdentity();
    camera.worldToCamera.SetIdentity();
    camera.nearClip = camera.projectionNear = 0.5f;
    camera.farClip = camera.projectionFar = 100.0f;
    camera.projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    // worldToCamera is identity, so the projection alone takes world space to clip space.
    camera.worldToClip = camera.projection;
    camera.cullingMatrix = camera.projection;
    // Every layer bit set except bit 5, the layer of the hidden renderer.
    camera.cullingMask = ~(1u << 5);
    CullResults results;
    RunCameraCull(camera, kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes, 1, results);

    const SharedRenderData& shared = results.GetOrCreateSharedRenderData();
    const std::vector<BaseRenderer*> visible(shared.visibleRenderers.begin(), shared.visibleRenderers.end());
    EXPECT_NE(std::find(visible.begin(), visible.end(), &ahead), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), &behind), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), &hiddenLayer), visible.end());
    // The flag on the renderer has to agree with the visible list checked above.
    EXPECT_TRUE(ahead.IsVisibleInScene());
    EXPECT_FALSE(behind.IsVisibleInScene());
    EXPECT_FALSE(hiddenLayer.IsVisibleInScene());
}

TEST_F(CullingMessagesTest, RenderersDestroyedByScriptsLeaveTheCollectedLists)
{
    MeshRenderer& a = AddRenderer("a");
    MeshRenderer& b = AddRenderer("b");
    MeshRenderer& c = AddRenderer("c");
    dynamic_array<BaseRenderer*> list(kMemTempAlloc);
    list.push_back(&a);
    list.push_back(&b);
    list.push_back(&c);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // Taken while all three are alive. After the destruction the list still holds b's old address,
    // which must not be dereferenced, so the IDs are what can tell that b is gone.
    GetRendererInstanceIDs(list, ids);
    DestroyObjectHighLevel(&b.GetGameObject());
    RemoveDestroyedRenderers(list, ids);
    // Stops the test here on a wrong size, because the next lines index the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], static_cast<BaseRenderer*>(&a));
    EXPECT_EQ(list[1], static_cast<BaseRenderer*>(&c));
}

// What "OnBecameVisible" would do: destroys the game object it is given once the scene is culled.
void DestroyWhenSceneCulledForCullingTest(void* victim, const CullingVisibleLists&, const void*)
{
    // The user data is the address of the test's own pointer. It is nulled before destroying, so a
    // second call does nothing and the test can see from the null that the callback ran.
    if (GameObject* gameObject = *static_cast<GameObject**>(victim))
    {
        *static_cast<GameObject**>(victim) = nullptr;
        DestroyObjectHighLevel(gameObject);
    }
}

// A script that destroys a visible renderer inside the cull must not make the render read a
// moved or freed table entry: the scene keeps its table as it was until the cull results end.
TEST_F(CullingMessagesTest, ARendererDestroyedDuringTheCullLeavesTheRenderedListAndTheSceneAfterTheRender)
{
    RendererScene& scene = GetRendererScene();
    // The victim is the second of four, so a table that closed the gap at once would move an entry
    // the visible list still refers to.
    MeshRenderer* renderers[4] = {&AddRenderer("a"), &AddRenderer("b"), &AddRenderer("c"), &AddRenderer("d")};
    for (MeshRenderer* renderer : renderers)
        renderer->GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    const uint32_t before = scene.GetEntryCount();
    GameObject* victim = &renderers[1]->GetGameObject();
    // Registers the address of a local variable, so the same pair has to be unregistered before
    // that variable goes out of scope.
    GlobalCallbacks::Get().afterSceneCulled.Register(&DestroyWhenSceneCulledForCullingTest, &victim);
    {
        CameraCullingInputs camera;
        camera.cameraToWorld.SetIdentity();
        camera.worldToCamera.SetIdentity();
        camera.nearClip = camera.projectionNear = 0.5f;
        camera.farClip = camera.projectionFar = 100.0f;
        camera.projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
        camera.worldToClip = camera.cullingMatrix = camera.projection;
        // Declared inside the block on purpose: the scene stays in pending mode while these
        // results live, and the checks after the closing brace depend on their destruction.
        CullResults results;
        RunCameraCull(camera, kCullFlagNeedsLighting, 1, results);
        GlobalCallbacks::Get().afterSceneCulled.Unregister(&DestroyWhenSceneCulledForCullingTest, &victim);
        // Proves that the destruction happened within the cull; otherwise the checks below would
        // pass or fail for the wrong reason.
        ASSERT_EQ(victim, nullptr);
        EXPECT_TRUE(scene.IsInPendingMode());
        EXPECT_EQ(scene.GetEntryCount(), before) << "the table stays as the visible lists index it";

        const SharedRenderData& shared = results.GetOrCreateSharedRenderData();
        const std::vector<BaseRenderer*> visible(shared.visibleRenderers.begin(), shared.visibleRenderers.end());
        // Compared as a whole, so this checks that b is missing and also that the others keep
        // their order.
        EXPECT_EQ(visible, (std::vector<BaseRenderer*>{renderers[0], renderers[2], renderers[3]}));
    }
    EXPECT_FALSE(scene.IsInPendingMode());
    EXPECT_EQ(scene.GetEntryCount(), before - 1) << "the removal applies when the render is over";
}

// The cull schedules caster culling for its shadowed directional light once the scripts are done:
// casters in front of the camera within the shadow distance count, a renderer that casts no
// shadows, one beyond the shadow distance and one a script destroyed during the cull do not.
TEST_F(CullingMessagesTest, ACameraCullFindsTheShadowCastersOfItsShadowedLight)
{
    GameObject& lightObject = MakeGameObject("sun");
    Light* light = static_cast<Light*>(AddComponent(lightObject, TypeOf<Light>()));
    ASSERT_NE(light, nullptr);
    light->SetType(kLightDirectional);
    // Comes before the write below, so that the change goes to data belonging to this light alone.
    light->UnshareLightData();
    light->GetSharedLightData()->m_Shadows.m_Type = 1;
    // Down and away from the camera, so the cut far plane faces the light.
    lightObject.QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(2.356f, 0.0f, 0.0f)));

    MeshRenderer& caster = AddRenderer("caster");
    MeshRenderer& noShadows = AddRenderer("no shadows");
    MeshRenderer& beyond = AddRenderer("beyond the shadow distance");
    MeshRenderer& victim = AddRenderer("destroyed in the cull");
    caster.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    noShadows.GetGameObject().QueryTransform()->SetPosition(Vector3f(1, 0, -10));
    // Inside the far plane at 100 but past the shadow distance of 50, so distance is what rules it
    // out as a caster.
    beyond.GetGameObject().QueryTransform()->SetPosition(Vector3f(0, 0, -90));
    victim.GetGameObject().QueryTransform()->SetPosition(Vector3f(-1, 0, -10));
    for (MeshRenderer* renderer : {&caster, &beyond, &victim})
        renderer->SetCastShadows(1);
    noShadows.SetCastShadows(0);
    // The scene entry takes the renderer's cast-shadows mode when its state is refreshed.
    for (MeshRenderer* renderer : {&caster, &noShadows, &beyond, &victim})
        renderer->RefreshSceneState(false);
    // Kept for comparing addresses only; the renderer is destroyed during the cull and must not be
    // read afterwards.
    const BaseRenderer* victimAddress = &victim;
    GameObject* victimObject = &victim.GetGameObject();
    GlobalCallbacks::Get().afterSceneCulled.Register(&DestroyWhenSceneCulledForCullingTest, &victimObject);

    CameraCullingInputs camera;
    camera.cameraToWorld.SetIdentity();
    camera.worldToCamera.SetIdentity();
    camera.nearClip = camera.projectionNear = 0.5f;
    camera.farClip = camera.projectionFar = 100.0f;
    camera.projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    camera.worldToClip = camera.cullingMatrix = camera.projection;
    camera.qualityShadowDistance = 50.0f;
    CullResults results;
    RunCameraCull(camera, kCullFlagNeedsLighting, 1, results);
    GlobalCallbacks::Get().afterSceneCulled.Unregister(&DestroyWhenSceneCulledForCullingTest, &victimObject);
    ASSERT_EQ(victimObject, nullptr);

    // Guards the index 0 used next, and shows that the sun was taken as a shadowed light.
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    // Complete when the cull returns: the camera's later scripts may destroy renderers.
    ShadowCasterCullJob* job = results.shadowedLights[0].casterCulling;
    ASSERT_NE(job, nullptr);
    // No fence group is left to wait for, so the caster lists can be read straight away.
    EXPECT_FALSE(job->GetFence().HasGroup());
    std::vector<const BaseRenderer*> casters;
    for (int group = 0; group < job->GetGroupCount(); ++group)
    {
        uint32_t count = 0;
        const int32_t* indices = job->GetCasters(group, count);
        // A caster index counts within the node list of its own group, so the group number selects
        // both the caster list and the node list.
        for (uint32_t i = 0; i < count; ++i)
            casters.push_back(results.sceneCullingParameters.nodeLists[group].nodes[indices[i]].renderer);
    }
    EXPECT_EQ(casters, (std::vector<const BaseRenderer*>{&caster}));
    EXPECT_EQ(std::find(casters.begin(), casters.end(), victimAddress), casters.end()) << "destroyed";
    EXPECT_EQ(std::find(casters.begin(), casters.end(), &beyond), casters.end()) << "beyond";
    // The rotation of 2.356 radians is 135 degrees about x, which turns the z axis (0, 0, 1) into
    // (0, -0.707, -0.707).
    EXPECT_NEAR(light->GetSharedLightData()->GetWorldMatrix().GetAxisZ().z, -0.707f, 0.01f);
}
