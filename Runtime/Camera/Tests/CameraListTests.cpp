// The list of every existing camera: joined when a camera is made, enabled or not, and left in
// its clean-up before destruction, before it is handed to another thread for deletion.
#include <gtest/gtest.h>
#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Managed/Tests/BehaviourSceneFixture.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
bool Listed(const Camera* camera)
{
    const dynamic_array<Camera*>& cameras = Camera::GetAllCameras();
    return std::find(cameras.begin(), cameras.end(), camera) != cameras.end();
}

class CameraList : public BehaviourSceneTest
{
protected:
    Camera& AddCamera(GameObject& gameObject)
    {
        Component* component = AddComponent(gameObject, TypeOf<Camera>(), nullptr, nullptr);
        EXPECT_NE(nullptr, component);
        return *static_cast<Camera*>(component);
    }
};
} // namespace

TEST_F(CameraList, HoldsEveryCameraFromItsConstructionInCreationOrder)
{
    const size_t before = Camera::GetAllCameras().size();
    GameObject* first = &MakeGameObject("First");
    GameObject* second = &MakeGameObject("Second");
    GameObject* third = &MakeGameObject("Third");
    third->SetActive(false);
    Camera* a = &AddCamera(*first);
    Camera* b = &AddCamera(*second);
    Camera* c = &AddCamera(*third);
    ASSERT_EQ(before + 3, Camera::GetAllCameras().size());
    EXPECT_EQ(a, Camera::GetAllCameras()[before]);
    EXPECT_EQ(b, Camera::GetAllCameras()[before + 1]);
    EXPECT_EQ(c, Camera::GetAllCameras()[before + 2]) << "a camera on an inactive object is listed";

    // Disabling and deactivating neither remove nor reorder.
    a->SetEnabled(false);
    EXPECT_TRUE(Listed(a));
    a->SetEnabled(true);
    second->SetActive(false);
    EXPECT_TRUE(Listed(b));
    second->SetActive(true);
    ASSERT_EQ(before + 3, Camera::GetAllCameras().size());
    EXPECT_EQ(a, Camera::GetAllCameras()[before]);
    EXPECT_EQ(b, Camera::GetAllCameras()[before + 1]);

    // The last camera takes the place of a destroyed one.
    DestroyObjectHighLevel(a);
    ASSERT_EQ(before + 2, Camera::GetAllCameras().size());
    EXPECT_EQ(c, Camera::GetAllCameras()[before]);
    EXPECT_EQ(b, Camera::GetAllCameras()[before + 1]);
    DestroyObjectHighLevel(b);
    DestroyObjectHighLevel(c);
    EXPECT_EQ(before, Camera::GetAllCameras().size());
}

// A disabled camera rendering into a texture lets go of it too when the texture is destroyed,
// without the error an active camera's target gets.
TEST_F(CameraList, ADestroyedRenderTextureLeavesADisabledCameraThatRendersIntoIt)
{
    Camera* camera = &AddCamera(MakeGameObject("Idle"));
    camera->SetEnabled(false);
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    camera->SetTargetTexture(target);
    ASSERT_EQ(target, camera->GetTargetTexture());
    LogCapture capture;
    DestroySingleObject(target);
    EXPECT_FALSE(capture.Contains("Releasing render texture that is set as Camera.targetTexture!"));
    EXPECT_EQ(0, camera->GetTargetTextureInstanceID());
    DestroyObjectHighLevel(camera);
}

// A camera destroyed without being removed from the managers first (its game object untouched)
// leaves the list on the main thread, when it is unregistered, not when the batch deleter runs
// its destructor on its own thread.
TEST_F(CameraList, ACameraDestroyedInABatchLeavesTheListWhenItIsUnregistered)
{
    CreateBatchDeleteThread();
    Camera* camera = &AddCamera(MakeGameObject("Owner"));
    ASSERT_TRUE(Listed(camera));
    BatchDelete batch = CreateBatchDelete(1);
    batch.objects[batch.objectCount++] = camera;
    CommitBatchDelete(batch);
    EXPECT_FALSE(Listed(camera));
    // A camera made while the deleter frees the other one.
    Camera& next = AddCamera(MakeGameObject("Next"));
    EXPECT_TRUE(Listed(&next));
    StopBatchDeleteThread();
}

TEST_F(CameraList, ADestroyedRenderTextureLeavesTheCamerasThatRenderIntoIt)
{
    GameObject* eye = &MakeGameObject("Eye");
    Camera* camera = &AddCamera(*eye);
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    camera->SetTargetTexture(target);
    ASSERT_EQ(target, camera->GetTargetTexture());
    LogCapture capture;
    DestroySingleObject(target);
    EXPECT_TRUE(capture.Contains("Releasing render texture that is set as Camera.targetTexture!"));
    EXPECT_EQ(nullptr, camera->GetTargetTexture());
    DestroyObjectHighLevel(camera);
}

namespace
{
int CountWarnings(const LogCapture& capture, const std::string& text)
{
    int count = 0;
    for (const LogCapture::Print& print : capture.Prints())
        count += print.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}
} // namespace

TEST_F(CameraList, DestroyedTargetSurfacesAreDroppedAndWarnedForActiveDisplayCameras)
{
    RenderSurfaceBase color = {};
    RenderSurfaceBase depth = {};
    RenderSurfaceBase other = {};
    RenderSurfaceBase* colors[] = {&color};
    RenderSurfaceBase* otherColors[] = {&other};
    Camera* onScreen = &AddCamera(MakeGameObject("OnScreen"));
    Camera* disabled = &AddCamera(MakeGameObject("Disabled"));
    Camera* offScreen = &AddCamera(MakeGameObject("OffScreen"));
    Camera* elsewhere = &AddCamera(MakeGameObject("Elsewhere"));
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    for (Camera* camera : {onScreen, disabled, offScreen})
        camera->SetTargetBuffers(1, colors, &depth);
    elsewhere->SetTargetBuffers(1, otherColors, nullptr);
    disabled->SetEnabled(false);
    offScreen->SetTargetTexture(target);

    LogCapture capture;
    RenderSurfaceBase* const going[] = {&color, nullptr, &depth};
    Camera::OnRenderSurfacesDestroyed(going, 3, 0);
    for (Camera* camera : {onScreen, disabled, offScreen})
    {
        EXPECT_FALSE(camera->HasExplicitTargetBuffers());
        EXPECT_EQ(nullptr, camera->GetTargetColorBuffer(0));
        EXPECT_EQ(nullptr, camera->GetTargetDepthBuffer());
    }
    EXPECT_TRUE(elsewhere->HasExplicitTargetBuffers());
    EXPECT_EQ(1, CountWarnings(capture, "Releasing a render texture which is being used as a camera target (via "
                                        "Camera.SetTargetBuffers) for camera with name 'OnScreen'."));
    EXPECT_EQ(0, CountWarnings(capture, "'Disabled'"));
    EXPECT_EQ(0, CountWarnings(capture, "'OffScreen'"));

    // A destroyed camera leaves the list of cameras with target buffers.
    DestroyObjectHighLevel(elsewhere);
    Camera::OnRenderSurfacesDestroyed(otherColors, 1, 0);
    offScreen->SetTargetTexture(nullptr);
    DestroySingleObject(target);
    for (Camera* camera : {onScreen, disabled, offScreen})
        DestroyObjectHighLevel(camera);
}

// A display that goes away: the cameras rendering into its colour or depth buffer go back to the
// back buffer, dropping their target texture too; a camera on other buffers keeps them.
TEST_F(CameraList, CamerasOnAGoingDisplaysBuffersReturnToTheBackBuffer)
{
    RenderSurfaceBase color = {};
    RenderSurfaceBase depth = {};
    RenderSurfaceBase other = {};
    RenderSurfaceBase* colors[] = {&color};
    RenderSurfaceBase* otherColors[] = {&other};
    Camera* onColor = &AddCamera(MakeGameObject("OnColor"));
    Camera* onDepth = &AddCamera(MakeGameObject("OnDepth"));
    Camera* elsewhere = &AddCamera(MakeGameObject("Elsewhere"));
    RenderTexture* target = CreateObjectFromCode<RenderTexture>(kMemRenderTexture);
    onColor->SetTargetBuffers(1, colors, nullptr);
    onColor->SetTargetTexture(target);
    onDepth->SetTargetBuffers(1, otherColors, &depth);
    elsewhere->SetTargetBuffers(1, otherColors, nullptr);

    Camera::DetachFromDisplayBuffers(&color, &depth);
    for (Camera* camera : {onColor, onDepth})
    {
        EXPECT_FALSE(camera->HasExplicitTargetBuffers()) << camera->GetName();
        EXPECT_EQ(nullptr, camera->GetTargetColorBuffer(0)) << camera->GetName();
        EXPECT_EQ(nullptr, camera->GetTargetDepthBuffer()) << camera->GetName();
    }
    EXPECT_EQ(nullptr, onColor->GetTargetTexture()) << "its target texture goes too";
    EXPECT_TRUE(elsewhere->HasExplicitTargetBuffers());
    EXPECT_EQ(&other, elsewhere->GetTargetColorBuffer(0));

    Camera::DetachFromDisplayBuffers(nullptr, nullptr);
    EXPECT_TRUE(elsewhere->HasExplicitTargetBuffers()) << "no surface matches nothing";
    DestroySingleObject(target);
    for (Camera* camera : {onColor, onDepth, elsewhere})
        DestroyObjectHighLevel(camera);
}
