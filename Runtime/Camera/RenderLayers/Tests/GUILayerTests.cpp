// The GUI layer beside a camera: which screen points it tests, and that an empty element set
// hits and draws nothing.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/Tests/CameraSceneFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
class GUILayerTest : public CameraSceneTest
{
};

TEST_F(GUILayerTest, OnlyPointsInsideTheViewportAreTested)
{
    // The fixture's screen is 640 x 480 and the camera covers it whole.
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    struct Case
    {
        float x;
        float y;
        bool tested;
    };
    const Case cases[] = {
        {640.0f, 240.0f, false},        // viewport x 1.0
        {639.36f, 240.0f, true},        // viewport x 0.999
        {0.0f, 0.0f, true},
        {-0.5f, 10.0f, false},
        {320.0f, 480.0f, false},
    };
    for (const Case& c : cases)
    {
        Vector2f pixel(-1.0f, -1.0f);
        EXPECT_EQ(GUILayerScreenToPixel(camera, Vector2f(c.x, c.y), pixel), c.tested) << c.x << ", " << c.y;
        if (c.tested)
        {
            EXPECT_NEAR(pixel.x, c.x, 1e-2f);
            EXPECT_NEAR(pixel.y, c.y, 1e-2f);
        }
    }
}

TEST_F(GUILayerTest, ALayerWithNoElementsHitsAndDrawsNothing)
{
    Camera& camera = MakeCamera("Eye", 0.0f, false);
    GUILayer* layer = static_cast<GUILayer*>(AddComponent(camera.GetGameObject(), "GUILayer"));
    ASSERT_NE(layer, nullptr) << "a camera takes a GUI layer";
    EXPECT_EQ(layer->HitTest(Vector2f(320.0f, 240.0f)), nullptr);
    ShaderPassContext context;
    layer->Render(0xFFFFFFFFu, context, camera.GetScreenViewportRect());
    EXPECT_EQ(layer->HitTest(Vector2f(640.0f, 240.0f)), nullptr);
}
} // namespace
