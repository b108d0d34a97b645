// Wind zones from script code: added to a game object by their script class, their mode,
// radius, strength, turbulence and pulse read and written through the wind module's internal
// calls, values no zone can use refused with an error, and a disabled zone leaving the wind.
#include <gtest/gtest.h>
#include <cmath>
#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/WindZone.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
namespace te = TevraEngine;

class WindZoneScriptTest : public EngineObjectsTest
{
};

TEST_F(WindZoneScriptTest, ScriptCodeSetsUpAZoneThatTheWindManagerSums)
{
    te::GameObject* gameObject = Wrap<te::GameObject>(MakeGameObject("Gale"));
    te::WindZone* zone = te::GameObject::AddComponent<te::WindZone>(gameObject);
    osk::Collect();
    ASSERT_NE(zone, nullptr);
    auto* native = reinterpret_cast<::WindZone*>(zone->m_CachedPtr);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(te::WindZone::get_mode(zone), te::WindZoneMode::Directional);

    te::WindZone::set_mode(zone, te::WindZoneMode::Spherical);
    te::WindZone::set_radius(zone, 12.0f);
    te::WindZone::set_windMain(zone, 3.0f);
    te::WindZone::set_windTurbulence(zone, 0.5f);
    te::WindZone::set_windPulseMagnitude(zone, 0.0f);
    te::WindZone::set_windPulseFrequency(zone, 0.2f);
    EXPECT_EQ(te::WindZone::get_mode(zone), te::WindZoneMode::Spherical);
    EXPECT_EQ(te::WindZone::get_radius(zone), 12.0f);
    EXPECT_EQ(te::WindZone::get_windMain(zone), 3.0f);
    EXPECT_EQ(te::WindZone::get_windTurbulence(zone), 0.5f);
    EXPECT_EQ(te::WindZone::get_windPulseMagnitude(zone), 0.0f);
    EXPECT_EQ(te::WindZone::get_windPulseFrequency(zone), 0.2f);
    EXPECT_EQ(native->GetRadius(), 12.0f);

    // 6 from the zone at the origin: falloff 1 - 36/144, no pulse, blowing along +z.
    const Vector4f force = GetWindManager().ComputeWindForce(AABB(Vector3f(0, 0, 6), Vector3f(0, 0, 0)));
    EXPECT_NEAR(force.z, 3.0f * 0.75f, 1e-5f);
    EXPECT_NEAR(force.w, 0.5f * 0.75f, 1e-5f);

    LogCapture capture;
    te::WindZone::set_windMain(zone, std::nanf(""));
    te::WindZone::set_mode(zone, static_cast<te::WindZoneMode>(4));
    te::WindZone::set_radius(zone, -1.0f);
    EXPECT_TRUE(capture.Contains("WindZone.windMain: the value is not a finite number; it is unchanged."));
    EXPECT_TRUE(capture.Contains("WindZone.mode: 4 is not a WindZoneMode; it is unchanged."));
    EXPECT_EQ(te::WindZone::get_windMain(zone), 3.0f);
    EXPECT_EQ(te::WindZone::get_mode(zone), te::WindZoneMode::Spherical);
    EXPECT_EQ(te::WindZone::get_radius(zone), 0.0f);

    native->SetEnabled(false);
    EXPECT_FALSE(native->IsInWindList());
}
} // namespace
