// The light records of real-time GI from the script side: linear colours split into colour and
// intensity, cone angles in radians, the built-in conversion by light type through RequestLights,
// and replacing and restoring the handler.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/CoreModule/Light.h"
#include "ScriptApi/CoreModule/Lightmapping.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

namespace
{
namespace te = TevraEngine;
namespace gi = TevraEngine::Experimental::GlobalIllumination;

// Adds engine lights and a graphics settings slot to the base fixture. The slot starts unfilled,
// and a test that depends on the intensity mode installs the settings itself.
class LightDataGIScriptTest : public EngineObjectsTest
{
protected:
    ::Light& MakeLight(const char* name, int32_t type)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        ::Light& light = *static_cast<::Light*>(AddComponent(*gameObject, "Light"));
        light.SetType(type);
        return light;
    }
    void TearDown() override
    {
        // The handler is static and outlives the test, so it is put back here even when a test
        // fails before restoring it.
        gi::Lightmapping::ResetDelegate();
        EngineObjectsTest::TearDown();
    }
    TestManagerSlot<GraphicsSettings> m_GraphicsSettings{ManagerContext::kGraphicsSettings};
};

te::Color LightDataGITestColor(float r, float g, float b)
{
    te::Color color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = 1.0f;
    return color;
}

TEST_F(LightDataGIScriptTest, LinearColourSplitsIntoColourAndIntensity)
{
    // The mode decides how FromColor combines colour and intensity, so it is set before the first
    // conversion.
    m_GraphicsSettings.Install().SetLightsUseLinearIntensity(true);
    const gi::LinearLightColor white = gi::LinearLightColor::FromColor(LightDataGITestColor(1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(1.0f, white.red);
    EXPECT_FLOAT_EQ(1.0f, white.green);
    EXPECT_FLOAT_EQ(1.0f, white.blue);
    EXPECT_FLOAT_EQ(2.0f, white.intensity);

    // The largest channel becomes 1; black (or no intensity) is all zero.
    const gi::LinearLightColor red = gi::LinearLightColor::FromColor(LightDataGITestColor(1, 0, 0), 3.0f);
    EXPECT_FLOAT_EQ(1.0f, red.red);
    EXPECT_FLOAT_EQ(0.0f, red.green);
    EXPECT_FLOAT_EQ(3.0f, red.intensity);
    // With intensity 0 the largest channel is 0 as well, and the expected result is plain zeros,
    // not a division of zero by zero.
    const gi::LinearLightColor none = gi::LinearLightColor::FromColor(LightDataGITestColor(1, 1, 1), 0.0f);
    EXPECT_EQ(0.0f, none.red);
    EXPECT_EQ(0.0f, none.intensity);

    // In gamma intensity mode the intensity is applied before the colour goes linear.
    m_GraphicsSettings.Install().SetLightsUseLinearIntensity(false);
    // 0.5 * 2 = 1 in gamma space, which is also 1 in linear space, so colour and intensity are
    // both 1. Going linear first would turn 0.5 into about 0.214 and give an intensity of about
    // 0.43, so the intensity check tells the two orders apart.
    const gi::LinearLightColor gamma = gi::LinearLightColor::FromColor(LightDataGITestColor(0.5f, 0.5f, 0.5f), 2.0f);
    EXPECT_FLOAT_EQ(1.0f, gamma.red);
    EXPECT_FLOAT_EQ(1.0f, gamma.intensity);
}

TEST_F(LightDataGIScriptTest, SpotConeAnglesAreInRadians)
{
    ::Light& spot = MakeLight("Spot", kLightSpot);
    // The angle is that of the whole cone: 90 degrees gives pi / 2, and the outer half-angle of 45
    // degrees has the tangent 1, which leaves 46/64 for the inner one.
    spot.SetSpotAngle(90.0f);
    const gi::SpotLight record = gi::LightExtraction::ExtractSpot(Wrap<te::Light>(&spot));
    EXPECT_FLOAT_EQ(float(M_PI / 2), record.coneAngle);
    // The inner cone's half-angle tangent is 46/64 of the outer one's: 2 atan(46/64).
    EXPECT_NEAR(2.0 * std::atan(46.0 / 64.0), record.innerConeAngle, 1e-6);
    EXPECT_NEAR(1.24640, record.innerConeAngle, 1e-5);
    EXPECT_EQ(3, record.falloff);
    EXPECT_EQ(spot.GetInstanceID(), record.instanceID);
}

TEST_F(LightDataGIScriptTest, RequestLightsConvertsEveryLightByItsType)
{
    ::Light& spot = MakeLight("Spot", kLightSpot);
    // Only the spot gets a shadow type, so the shadow column below differs between the lights.
    spot.SetShadowType(1);
    ::Light& sun = MakeLight("Sun", kLightDirectional);
    ::Light& bulb = MakeLight("Bulb", kLightPoint);
    bulb.SetRange(6.0f);
    ::Light* lights[] = {&spot, &sun, &bulb};
    // The script array holds the wrappers in the order of the engine lights, so record i belongs
    // to light i.
    osk::Array* array = osk::NewArray(te::Light::GetClass(), 3);
    for (int i = 0; i < 3; ++i)
        osk::SetArrayElement(array, i, Wrap<te::Light>(lights[i]));
    gi::LightDataGI records[3];
    // The filler makes each unwritten byte 0xCD, so a field the conversion skips cannot pass for
    // an expected 0, such as the mode or the range of the directional light.
    memset(records, 0xCD, sizeof(records));
    // The buffer travels as a plain integer address, so the last argument is what tells the call
    // how many records fit.
    gi::Lightmapping::RequestLights(array, reinterpret_cast<intptr_t>(records), 3);

    // The rows follow the order of the lights array: spot, directional, point.
    const struct
    {
        uint8_t type;
        uint8_t falloff;
        uint8_t shadow;
    } expected[] = {{2, 3, 1}, {0, 4, 0}, {1, 3, 0}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(lights[i]->GetInstanceID(), records[i].instanceID) << i;
        EXPECT_EQ(expected[i].type, records[i].type) << i;
        EXPECT_EQ(expected[i].falloff, records[i].falloff) << i;
        EXPECT_EQ(expected[i].shadow, records[i].shadow) << i;
        EXPECT_EQ(0, records[i].mode) << i;
    }
    EXPECT_FLOAT_EQ(6.0f, records[2].range);
    // A directional light has no reach, and its record must say 0 explicitly over the filler.
    EXPECT_EQ(0.0f, records[1].range);

    // Fewer records than lights: refused, never written past the buffer.
    EXPECT_EQ(CatchScriptException([&] { gi::Lightmapping::RequestLights(array, reinterpret_cast<intptr_t>(records), 2); })
                  .className,
              "System.IndexOutOfRangeException");
}

TEST_F(LightDataGIScriptTest, HandlerIsReplacedAndRestored)
{
    gi::LightmappingLightRequestHandler* builtIn = gi::Lightmapping::GetDelegate();
    ASSERT_NE(nullptr, builtIn);
    // This delegate calls the same method as the built-in handler but is a separate object, so the
    // comparisons below are about identity, not behaviour.
    gi::LightmappingLightRequestHandler* other = static_cast<gi::LightmappingLightRequestHandler*>(
        osk::NewDelegate(gi::LightmappingLightRequestHandler::GetClass(), nullptr,
                         osk::detail::HandlerMethod<&gi::Lightmapping::DefaultRequestLights>()));
    gi::Lightmapping::SetDelegate(other);
    EXPECT_EQ(other, gi::Lightmapping::GetDelegate());
    // Setting null does not leave the handler empty: it brings the built-in one back.
    gi::Lightmapping::SetDelegate(nullptr);
    EXPECT_EQ(builtIn, gi::Lightmapping::GetDelegate());
    // The other handler is set again because null has already restored the built-in one, and
    // ResetDelegate would otherwise have nothing to undo.
    gi::Lightmapping::SetDelegate(other);
    gi::Lightmapping::ResetDelegate();
    EXPECT_EQ(builtIn, gi::Lightmapping::GetDelegate());
}
} // namespace
