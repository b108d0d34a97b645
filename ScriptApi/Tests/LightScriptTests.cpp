// The light's script side against engine lights: every read, the area light's reach, and the
// exception of a destroyed light.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;

// Makes engine lights on game objects of their own. The tests change the engine light and read it
// through its script wrapper.
class LightScriptTest : public EngineObjectsTest
{
protected:
    ::Light& MakeLight(const char* name)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        return *static_cast<::Light*>(AddComponent(*gameObject, "Light"));
    }
};

TEST_F(LightScriptTest, ReadsTheLightsSettings)
{
    ::Light& light = MakeLight("Lamp");
    light.SetType(kLightSpot);
    light.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light.SetIntensity(3.0f);
    light.SetSpotAngle(45.0f);
    light.SetRange(7.0f);
    te::Light* script = Wrap<te::Light>(&light);
    // The script numbers a spot light 0, the same value its GI record carries.
    EXPECT_EQ(te::Light::get_type(script), 0);
    const te::Color color = te::Light::get_color(script);
    // Exact comparison works because 0.5 and 0.75 have exact float values and the colour comes
    // back unconverted.
    EXPECT_EQ(color.g, 0.5f);
    EXPECT_EQ(color.b, 0.75f);
    EXPECT_EQ(te::Light::get_intensity(script), 3.0f);
    // Bounce intensity and shadows were not set above, so these two reads show the defaults of a
    // new light, 1 and 0.
    EXPECT_EQ(te::Light::get_bounceIntensity(script), 1.0f);
    EXPECT_EQ(te::Light::get_spotAngle(script), 45.0f);
    EXPECT_EQ(te::Light::get_range(script), 7.0f);
    EXPECT_EQ(te::Light::get_shadows(script), 0);
}

TEST_F(LightScriptTest, AreaLightAnswersItsAreaRange)
{
    ::Light& light = MakeLight("Panel");
    light.SetType(kLightDisc);
    light.SetAreaSize(Vector2f(2.0f, 2.0f));
    light.SetRange(10.0f);
    // The range set is 10 but 11 is read: for a disc of this size the getter adds to the stored
    // range, while the spot light above gets its 7 back unchanged.
    EXPECT_FLOAT_EQ(te::Light::get_range(Wrap<te::Light>(&light)), 11.0f);
}

TEST_F(LightScriptTest, ADestroyedLightRaisesNullReference)
{
    ::Light& light = MakeLight("Gone");
    // The wrapper is taken while the light still exists. It outlives the engine object, and its
    // getters must then raise the exception instead of reading the destroyed light.
    te::Light* script = Wrap<te::Light>(&light);
    DestroyObjectHighLevel(&light);
    EXPECT_EQ(CatchScriptException([&] { te::Light::get_range(script); }).className, "System.NullReferenceException");
    EXPECT_EQ(CatchScriptException([&] { te::Light::get_color(script); }).className, "System.NullReferenceException");
}
} // namespace
