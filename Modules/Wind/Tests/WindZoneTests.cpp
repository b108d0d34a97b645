// Wind zones and the wind manager: the force a directional or spherical zone gives a box, the
// pulse at given times, the sum of several zones, the mode-filtered wind vector, and which zones
// the manager lists.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kWindTolerance = 1e-5f;

// Each object a test makes goes into m_Objects and is destroyed afterwards. The manager outlives a
// single test, so a zone left behind would blow into the sums of the next one.
class WindZoneTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
    }

    // Builds a zone on a new object and leaves the rotation alone, so a directional zone made here
    // blows along +z. The default pulse magnitude of 0 keeps the pulse factor at exactly 1, which
    // lets tests that are not about the pulse ignore time.
    WindZone& Zone(int32_t mode, const Vector3f& position, float main, float turbulence, float radius = 10.0f,
                   float pulseMagnitude = 0.0f, float pulseFrequency = 0.0f)
    {
        GameObject* gameObject = CreateGameObject("Wind", "Transform", nullptr);
        m_Objects.push_back(gameObject);
        gameObject->QueryComponent<Transform>()->SetPosition(position);
        auto* zone = static_cast<WindZone*>(AddComponent(*gameObject, TypeOf<WindZone>()));
        zone->SetMode(mode);
        zone->SetWindMain(main);
        zone->SetWindTurbulence(turbulence);
        zone->SetRadius(radius);
        zone->SetWindPulseMagnitude(pulseMagnitude);
        zone->SetWindPulseFrequency(pulseFrequency);
        return *zone;
    }

    // The first three components are the force and w is the turbulence.
    static void ExpectForce(const Vector4f& force, const Vector4f& expected, const char* what)
    {
        EXPECT_NEAR(force.x, expected.x, kWindTolerance) << what;
        EXPECT_NEAR(force.y, expected.y, kWindTolerance) << what;
        EXPECT_NEAR(force.z, expected.z, kWindTolerance) << what;
        EXPECT_NEAR(force.w, expected.w, kWindTolerance) << what;
    }

    std::vector<GameObject*> m_Objects;
};

TEST_F(WindZoneTest, TheManagerIsTheWindInterfaceAndListsEnabledZonesOnActiveObjects)
{
    WindManager& manager = GetWindManager();
    EXPECT_EQ(GetIWind(), &manager);
    // Counts are compared with this starting value, since the list belongs to the whole process
    // and need not be empty.
    const size_t before = manager.GetWindZones().Count();
    WindZone& zone = Zone(WindZone::kDirectional, Vector3f(0, 0, 0), 1.0f, 1.0f);
    EXPECT_EQ(manager.GetWindZones().Count(), before + 1);
    EXPECT_TRUE(zone.IsActive());
    EXPECT_EQ(manager.GetWindZoneData(zone.GetGameObject()), &zone.GetData());
    // The owner pointer in the data is filled in when the zone joins the list, so it can be
    // checked only after that.
    EXPECT_EQ(zone.GetData().gameObject, zone.GetGameObjectPtr());

    zone.SetEnabled(false);
    EXPECT_FALSE(zone.IsInWindList());
    EXPECT_FALSE(zone.IsActive());
    zone.SetEnabled(true);
    EXPECT_TRUE(zone.IsInWindList());
    // Switching the object off takes the zone out of the list although its own enabled flag is
    // still set.
    zone.GetGameObject().SetActive(false);
    EXPECT_FALSE(zone.IsInWindList());
    zone.GetGameObject().SetActive(true);
    EXPECT_TRUE(zone.IsInWindList());

    GameObject* plain = CreateGameObject("Still", "Transform", nullptr);
    m_Objects.push_back(plain);
    // An object without a wind zone gives null, not default data.
    EXPECT_EQ(manager.GetWindZoneData(*plain), nullptr);

    DestroyObjectHighLevel(&zone.GetGameObject());
    // The zone's object was the first one pushed. Its pointer now dangles and has to go before
    // TearDown, which would destroy it a second time.
    m_Objects.erase(m_Objects.begin());
    EXPECT_EQ(manager.GetWindZones().Count(), before);
}

TEST_F(WindZoneTest, ADirectionalZoneBlowsAlongItsForwardAxisEverywhere)
{
    WindZone& zone = Zone(WindZone::kDirectional, Vector3f(50, 0, 0), 2.0f, 0.5f);
    // A quarter turn about y points the forward axis along x.
    zone.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    // Neither the zone's position at x = 50 nor the place of the box changes the result: full main
    // strength along x and full turbulence in both places.
    for (const Vector3f& where : {Vector3f(0, 0, 0), Vector3f(-1000, 30, 7)})
        ExpectForce(WindManager::ComputeZoneForce(zone, AABB(where, Vector3f(0, 0, 0)), 0.0f),
                    Vector4f(2.0f, 0.0f, 0.0f, 0.5f), "directional, no pulse");
}

TEST_F(WindZoneTest, SphericalZonesFadeWithTheSquaredDistanceAndStopAtTheirRadius)
{
    WindZone& zone = Zone(WindZone::kSpherical, Vector3f(0, 0, 0), 3.0f, 2.0f, 10.0f);
    struct Case
    {
        const char* what;
        AABB box;
        Vector4f expected;
    };
    // Falloff 1 - d²/r²; the wind points from the zone to half-way up the box.
    const float up = 1.0f / std::sqrt(37.0f);
    // A point at 6 gives 1 - 36/100 = 0.64. The second box is nearest at z = 5, giving 1 - 25/100
    // = 0.75, and its target lies 1 above the centre, so the direction is (0, 1, 6) / √37. The box
    // around 11 is nearest at exactly 10, where the falloff is 0 and the zone no longer counts.
    const Case cases[] = {
        {"point at 6", AABB(Vector3f(0, 0, 6), Vector3f(0, 0, 0)), Vector4f(0, 0, 3.0f * 0.64f, 2.0f * 0.64f)},
        {"box reaching to 5, top at +2", AABB(Vector3f(0, 0, 6), Vector3f(1, 2, 1)),
         Vector4f(0, 3.0f * 0.75f * up, 3.0f * 0.75f * 6.0f * up, 2.0f * 0.75f)},
        {"box reaching exactly to the radius", AABB(Vector3f(0, 0, 11), Vector3f(1, 1, 1)), Vector4f(0, 0, 0, 0)},
        {"point outside the radius", AABB(Vector3f(0, 0, 10.5f), Vector3f(0, 0, 0)), Vector4f(0, 0, 0, 0)},
        {"point far outside", AABB(Vector3f(300, 0, 0), Vector3f(0, 0, 0)), Vector4f(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        ExpectForce(WindManager::ComputeZoneForce(zone, c.box, 0.0f), c.expected, c.what);

    // The box surrounds this zone, so the distance is 0 and only the radius can be what rules it
    // out.
    WindZone& pointless = Zone(WindZone::kSpherical, Vector3f(0, 0, 0), 3.0f, 2.0f, 0.0f);
    ExpectForce(WindManager::ComputeZoneForce(pointless, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0.0f),
                Vector4f(0, 0, 0, 0), "radius 0 reaches nothing");
}

TEST_F(WindZoneTest, ThePulseFollowsMagnitudeFrequencyTimeAndPlace)
{
    struct Case
    {
        const char* what;
        float magnitude, frequency, time;
        Vector3f centre;
        float factor; // 1 + magnitude × (cos a + cos 0.375a + cos 0.05a) × 0.333
    };
    // The phase a is 0.1 × (x + z) + π × time × frequency. Time 2 at frequency 0.5 and time 4 at
    // 0.25 both give π, whose cosines are -1, 0.38268343 and 0.98768834. Centre (10, 5, 10) gives
    // phase 2, so the height does not matter. At phase 0 the three cosines add up to 3, hence 3 ×
    // 0.333 = 0.999.
    const Case cases[] = {
        {"no magnitude", 0.0f, 3.0f, 7.0f, Vector3f(0, 0, 0), 1.0f},
        {"phase 0", 0.5f, 0.01f, 0.0f, Vector3f(0, 0, 0), 1.0f + 0.5f * 0.999f},
        {"phase pi by time", 0.5f, 0.5f, 2.0f, Vector3f(0, 0, 0),
         1.0f + 0.5f * 0.333f * (-1.0f + 0.38268343f + 0.98768834f)},
        {"phase pi by frequency", 0.5f, 0.25f, 4.0f, Vector3f(0, 0, 0),
         1.0f + 0.5f * 0.333f * (-1.0f + 0.38268343f + 0.98768834f)},
        {"phase 2 by place", 1.0f, 0.0f, 9.0f, Vector3f(10, 5, 10),
         1.0f + 0.333f * (std::cos(2.0f) + std::cos(0.75f) + std::cos(0.1f))},
        {"magnitude 2 at phase 0", 2.0f, 1.0f, 0.0f, Vector3f(0, 0, 0), 1.0f + 2.0f * 0.999f},
    };
    for (const Case& c : cases)
    {
        // The zones of earlier cases stay listed until TearDown, but the calls below look at the
        // one zone passed in, so they do not add up.
        WindZone& zone = Zone(WindZone::kDirectional, Vector3f(0, 0, 0), 2.0f, 1.0f, 10.0f, c.magnitude, c.frequency);
        const AABB box(c.centre, Vector3f(0, 0, 0));
        EXPECT_NEAR(WindManager::ComputePulse(zone.GetData(), box, c.time), c.factor, kWindTolerance) << c.what;
        // With main strength 2 and turbulence 1, the z force is twice the factor and w is the
        // factor itself.
        ExpectForce(WindManager::ComputeZoneForce(zone, box, c.time), Vector4f(0, 0, 2.0f * c.factor, c.factor), c.what);
    }
}

TEST_F(WindZoneTest, ThePulseOfASphericalZoneIsWeightedByItsFalloff)
{
    WindZone& zone = Zone(WindZone::kSpherical, Vector3f(0, 0, 0), 1.0f, 1.0f, 10.0f, 0.5f, 0.5f);
    // The phase is 0.1 × 6 from the place plus 2 × 0.5 × π from the time. The falloff of 0.64
    // scales the whole factor, including its constant 1, and applies to force and turbulence
    // alike.
    const float factor = 1.0f + 0.5f * 0.333f * (std::cos(0.6f + 3.1415927f) + std::cos(0.375f * (0.6f + 3.1415927f)) +
                                                 std::cos(0.05f * (0.6f + 3.1415927f)));
    ExpectForce(WindManager::ComputeZoneForce(zone, AABB(Vector3f(0, 0, 6), Vector3f(0, 0, 0)), 2.0f),
                Vector4f(0, 0, factor * 0.64f, factor * 0.64f), "pulse times falloff");
}

TEST_F(WindZoneTest, TheManagerSumsEveryListedZoneAndFiltersTheWindVectorByMode)
{
    WindManager& manager = GetWindManager();
    const AABB box(Vector3f(0, 0, 6), Vector3f(0, 0, 0));
    // Whatever is listed beforehand is measured first and added to the expected sum.
    const Vector4f none = WindManager::ComputeWindForceAtTime(manager.GetWindZones(), box, 0.0f);
    Zone(WindZone::kDirectional, Vector3f(0, 0, 0), 2.0f, 0.5f);
    Zone(WindZone::kSpherical, Vector3f(0, 0, 0), 3.0f, 2.0f, 10.0f);
    WindZone& far = Zone(WindZone::kSpherical, Vector3f(500, 0, 0), 3.0f, 2.0f, 10.0f);
    // At distance 6 the near spherical zone adds 3 × 0.64 = 1.92 to z and 2 × 0.64 = 1.28 to w.
    // The zone at x = 500 does not reach the box and adds nothing.
    ExpectForce(WindManager::ComputeWindForceAtTime(manager.GetWindZones(), box, 0.0f),
                Vector4f(none.x, none.y, none.z + 2.0f + 1.92f, none.w + 0.5f + 1.28f), "sum");
    // The zones made here have no pulse, so reading the clock once on each side cannot make their
    // share differ.
    ExpectForce(manager.ComputeWindForce(box),
                WindManager::ComputeWindForceAtTime(manager.GetWindZones(), box, WindManager::GetWindTime()), "now");

    // No pulse, no falloff weighting: unit directions times main strength.
    const Vector3f directional = manager.ComputeWindVector(box, WindZone::kDirectional);
    EXPECT_NEAR(directional.z, 2.0f, kWindTolerance);
    const Vector3f spherical = manager.ComputeWindVector(box, WindZone::kSpherical);
    // The near zone counts with its full 3 despite a falloff of 0.64, while the far one is still
    // left out because it is out of reach.
    EXPECT_NEAR(spherical.z, 3.0f, kWindTolerance);
    far.SetEnabled(false);
    // No zone has mode 7, so nothing is summed and the vector stays zero.
    EXPECT_EQ(manager.ComputeWindVector(box, 7), Vector3f(0, 0, 0));
}

TEST_F(WindZoneTest, StoredValuesNoZoneCanUseAreRefusedWithAnError)
{
    WindZone& zone = Zone(WindZone::kDirectional, Vector3f(0, 0, 0), 1.0f, 1.0f);
    // The setters store these values as they are; the replacement happens in CheckConsistency,
    // which is why the log capture starts just before that call.
    zone.SetMode(5);
    zone.SetRadius(-3.0f);
    zone.SetWindMain(std::nanf(""));
    zone.SetWindPulseFrequency(INFINITY);
    LogCapture capture;
    zone.CheckConsistency();
    EXPECT_TRUE(capture.Contains("WindZone mode 5 is neither directional (0) nor spherical (1)"));
    EXPECT_TRUE(capture.Contains("WindZone radius -3 is negative"));
    EXPECT_TRUE(capture.Contains("WindZone main strength is not a finite number"));
    EXPECT_TRUE(capture.Contains("WindZone pulse frequency is not a finite number"));
    EXPECT_EQ(zone.GetMode(), WindZone::kSpherical);
    // A negative radius becomes 0 and not the default, unlike the values that are not finite.
    EXPECT_EQ(zone.GetRadius(), 0.0f);
    // Expected values come from a fresh WindZoneData, so the test still holds if the defaults
    // change.
    EXPECT_EQ(zone.GetWindMain(), WindZoneData().windMain);
    EXPECT_EQ(zone.GetWindPulseFrequency(), WindZoneData().windPulseFrequency);
}
} // namespace
