// A camera rendering into the faces of a cube: the faces of the mask only, each with a square
// 90-degree view along its axis, the camera given back as it was, and the targets refused.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The tests render a camera into cube faces on the null device and look at it during and after the
// render. A handler on the OnPreRender message records the view while each face is set up, and the
// camera's own settings are compared once the call returns. Textures made here are added to
// m_Made, and targets of the wrong kind are checked by their return value and log message.
class CameraCubemapTest : public CameraNullDeviceTest
{
protected:
    RenderTexture* MakeTarget(int dimension)
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetDimension(dimension);
        m_Made.push_back(texture);
        return texture;
    }
    // A print counts once however often it contains the text.
    static int Count(const LogCapture& capture, const std::string& text)
    {
        int count = 0;
        for (const LogCapture::Print& print : capture.Prints())
            count += print.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(CameraCubemapTest, OnlyTheFacesOfTheMaskRenderAndTheCameraIsGivenBack)
{
    Camera& camera = MakeCamera("Probe");
    camera.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    camera.SetFov(50.0f);
    camera.SetAspect(1.5f);
    RenderTexture* other = MakeTarget(2);
    camera.SetTargetTexture(other);
    RenderTexture* cube = MakeTarget(4);
    std::vector<Vector3f> forwards;
    OnMessage("Probe", "OnPreRender", [&] {
        // Only the direction is transformed, so the camera's position of (1, 2, 3) does not affect
        // the result.
        forwards.push_back(camera.GetWorldToCameraMatrix().MultiplyVector3(Vector3f(0, 0, 1)));
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(0, 0), camera.GetProjectionMatrix().Get(1, 1))
            << "square, 90 degrees";
        // The vertical scale is 1 / tan(45 degrees) = 1 for a 90-degree view, and an aspect of 1
        // makes the horizontal scale equal to it.
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(1, 1), 1.0f);
    });
    TakeLog();
    EXPECT_TRUE(camera.RenderToCubemap(cube, 0)) << "no face: nothing drawn, still done";
    EXPECT_TRUE(TakeMessages("OnPreRender").empty());

    // Bit n selects face n, so this mask is 2 + 16 = 18. The faces render in ascending order:
    // forwards[0] belongs to face 1 and forwards[1] to face 4.
    EXPECT_TRUE(camera.RenderToCubemap(cube, (1 << 1) | (1 << 4)));
    EXPECT_EQ(TakeMessages("OnPreRender").size(), 2u);
    ASSERT_EQ(forwards.size(), 2u);
    // Camera space looks down -z: world +z in view space of face 4 (+z) is straight ahead.
    EXPECT_NEAR(forwards[1].z, -1.0f, 1e-5f);
    EXPECT_NEAR(forwards[0].x, 1.0f, 1e-5f) << "face 1 (-x) sees world +z on its right";

    EXPECT_FLOAT_EQ(camera.GetFov(), 50.0f);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.5f);
    EXPECT_EQ(camera.GetTargetTexture(), other);
    // The aspect was set by hand, so giving back 1.5 is not enough: it must also not return to
    // following the screen.
    EXPECT_TRUE(camera.IsImplicitAspect() == false);
    EXPECT_EQ(GetRenderBufferManagerPtr()->GetFreeTextureCount(), 1) << "the face texture is back in the pool";
}

TEST_F(CameraCubemapTest, TargetsThatAreNoCubeAreRefused)
{
    Camera& camera = MakeCamera("Probe", 0.0f, false);
    Texture2D* notReadable = CreateObjectFromCode<Texture2D>(kMemTexture);
    m_Made.push_back(notReadable);
    const struct
    {
        Texture* target;
        const char* message;
    } cases[] = {
        {MakeTarget(2), "Render texture must be a cubemap for camera with name 'Probe'"},
        {notReadable, "A valid cubemap texture or render texture must be provided for camera with name 'Probe'."},
        {nullptr, "A valid cubemap texture or render texture must be provided for camera with name 'Probe'."},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case keeps the counts apart, as two cases expect the same
        // message.
        LogCapture capture;
        // The mask 63 has bits 0 to 5 set and asks for all six faces, so the refusal comes from
        // the target; an empty mask would return true for a cube.
        EXPECT_FALSE(camera.RenderToCubemap(c.target, 63)) << c.message;
        EXPECT_EQ(Count(capture, c.message), 1) << c.message;
    }
}
} // namespace
