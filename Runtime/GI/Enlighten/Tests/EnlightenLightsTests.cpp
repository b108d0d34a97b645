// The GI runtime's lights: falloff tables by kind and range, the conversions of scene-light
// records and culled lights into kit lights, and the keyed diff that adds and withdraws kit lights.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GI/Enlighten/EnlightenLights.h"
#include "Runtime/GI/Enlighten/SceneLights.h"

namespace
{
// The type of the argument decides how many bytes are written: 1.0f fills four with a float, an
// int8_t just one. An integer literal in place of a float would store the wrong bits.
template <class T>
void GILightsTestWrite(LightDataGIRecord& record, size_t offset, T value)
{
    memcpy(record.bytes + offset, &value, sizeof(T));
}

// A scene-light record of the kind (0 directional, 1 point, 2 spot, 3 rectangle), white of the
// colour scale, at the position, identity rotation, of the range and falloff kind.
LightDataGIRecord GILightsTestRecord(int32_t id, int8_t kind, float colourScale, float x, float range,
                                     uint8_t falloff)
{
    LightDataGIRecord record;
    // Fields not written below count as zero: the mode byte 85 means real-time, y and z of the
    // position are 0, and so are x, y and z of the rotation, which with w = 1 makes the identity.
    memset(record.bytes, 0, sizeof(record.bytes));
    GILightsTestWrite(record, 0, id);
    // The three colour channels lie at 20, 24 and 28; the scale at 32 is stored apart and
    // multiplied in by the conversion.
    for (size_t c = 0; c < 3; ++c)
        GILightsTestWrite(record, 20 + 4 * c, 1.0f);
    GILightsTestWrite(record, 32, colourScale);
    GILightsTestWrite(record, 48, 1.0f); // rotation w
    GILightsTestWrite(record, 52, x);
    GILightsTestWrite(record, 64, range);
    GILightsTestWrite(record, 84, kind);
    GILightsTestWrite(record, 87, falloff);
    return record;
}

// Owns a kit for one test. The worker thread is turned off, and the tests look into the kit
// straight after UpdateLights.
struct GILightsKitHolder
{
    GILightsKitHolder()
    {
        Enlighten::UpdateManagerProperties properties;
        properties.m_UseWorkerThread = false;
        kit = Enlighten::MultithreadCpuUpdateManager::Create(properties);
    }
    ~GILightsKitHolder() { kit->Release(); }
    Enlighten::MultithreadCpuUpdateManager* kit;
};

// The kit finds a light by a GUID made from the two 64-bit halves of its key, so the tests can
// look one up from the record hash alone.
Geo::GeoGuid GILightsTestGuid(const Hash128& key)
{
    return Geo::GeoGuid::Create(key.hashData.u64[0], key.hashData.u64[1]);
}
} // namespace

TEST(GIFalloffTable, LinearKindHoldsDistancesUpToTheRange)
{
    Enlighten::InputLightFalloffTable table;
    // Entry i holds (i - 1) / 13 of the range, so a range of 13 makes the steps exactly 1: entry 2
    // is 1 and entry 14 is the full 13. Entries 0 and 15 stand outside this rule, at 0 and 1.
    FillGIFalloffTable(2, 13.0f, table.m_Values);
    EXPECT_EQ(0.0f, table.m_Values[0]);
    EXPECT_EQ(0.0f, table.m_Values[1]);
    for (int i = 2; i <= 14; ++i)
        EXPECT_NEAR(float(i - 1), table.m_Values[i], 1e-5f) << "entry " << i;
    EXPECT_EQ(1.0f, table.m_Values[15]);
}

TEST(GIFalloffTable, KindsAtTheirEdges)
{
    struct Case
    {
        int32_t kind;
        float range;
        int entry;
        float expected;
    };
    // In order, the expected values come to 10000, 10000, 1, about 0.9922, about 0.3902 and about
    // 0.0793. Entry 8 lies at a quarter of the range, entry 2 at about 0.681 of it.
    const Case cases[] = {
        // A range window of 0 uses the floor in place of both squares: 1 / 1e-4.
        {0, 0.0f, 2, 10000.0f},
        {0, 0.0f, 14, 10000.0f},
        // Inverse square at d = 0.25 × 4 = 1.
        {1, 4.0f, 8, 1.0f},
        // The window at d = 0.25 × 4: w = 1 - (1/16)², entry w² / 1.
        {0, 4.0f, 8, (1.0f - 1.0f / 256.0f) * (1.0f - 1.0f / 256.0f)},
        // The standard attenuation at t² = 0.0625: 1 / (1 + 25 × 0.0625).
        {3, 50.0f, 8, 1.0f / (1.0f + 25.0f * 0.0625f)},
        // At t = 0.68138516, t² = 0.4643 is below the cut-off of the linear tail.
        {4, 0.0f, 2, 1.0f / (1.0f + 25.0f * 0.68138516f * 0.68138516f)},
    };
    for (const Case& c : cases)
    {
        Enlighten::InputLightFalloffTable table;
        FillGIFalloffTable(c.kind, c.range, table.m_Values);
        // A range of 0 would divide by zero without the floor, and this reports it more plainly
        // than a failed comparison.
        EXPECT_TRUE(std::isfinite(table.m_Values[c.entry]));
        // The tolerance is relative because the expected values lie far apart: 0.1 at 10000, but
        // less than a millionth at 0.0793.
        EXPECT_NEAR(c.expected, table.m_Values[c.entry], std::fabs(c.expected) * 1e-5f)
            << "kind " << c.kind << " range " << c.range << " entry " << c.entry;
        EXPECT_EQ(1.0f, table.m_Values[15]);
    }
    // Kinds the engine has no model for keep the kit's defaults.
    Enlighten::InputLightFalloffTable defaults;
    Enlighten::InputLightFalloffTable other;
    // Both tables start from the same constructor, so equal bytes afterwards show that an unknown
    // kind changed nothing.
    FillGIFalloffTable(7, 5.0f, other.m_Values);
    EXPECT_EQ(0, memcmp(defaults.m_Values, other.m_Values, sizeof(defaults.m_Values)));
}

TEST(GISceneLightConversion, KindsColourAndSkippedLights)
{
    KitLightRecord record;
    // Asserted rather than expected, since the checks below read a record that a refused light
    // need not fill.
    ASSERT_TRUE(ConvertLightDataGIToKitLight(GILightsTestRecord(1, 2, 0.5f, 3.0f, 9.0f, 1), record));
    EXPECT_EQ(0, record.type) << "a spot light";
    // White times the scale 0.5; the fourth component stays 1 and is not scaled.
    EXPECT_FLOAT_EQ(0.5f, record.colour[0]);
    EXPECT_FLOAT_EQ(1.0f, record.colour[3]);
    EXPECT_FLOAT_EQ(3.0f, record.position[0]);
    EXPECT_FLOAT_EQ(1.0f, record.direction[2]) << "forward of the identity rotation";
    EXPECT_FLOAT_EQ(9.0f, record.range);
    EXPECT_EQ(1, record.falloffKind);

    // Indexed by the scene kind: directional becomes 1, point 2, spot 0 and rectangle 3, so the
    // two numberings must not be mixed.
    const int32_t kitTypes[] = {1, 2, 0, 3};
    for (int8_t kind = 0; kind < 4; ++kind)
    {
        ASSERT_TRUE(ConvertLightDataGIToKitLight(GILightsTestRecord(1, kind, 1.0f, 0, 1, 3), record));
        EXPECT_EQ(kitTypes[kind], record.type);
    }
    EXPECT_FALSE(ConvertLightDataGIToKitLight(GILightsTestRecord(1, 1, 0.0f, 0, 1, 3), record)) << "colour scale 0";
    // 4 and -1 lie just outside the known kinds 0 to 3. The kind is read as signed; read as
    // unsigned, -1 would be 255.
    EXPECT_FALSE(ConvertLightDataGIToKitLight(GILightsTestRecord(1, 4, 1.0f, 0, 1, 3), record));
    EXPECT_FALSE(ConvertLightDataGIToKitLight(GILightsTestRecord(1, -1, 1.0f, 0, 1, 3), record));
}

TEST(GICulledLightConversion, PointSpotAndColour)
{
    SharedLightData point(kMemDefault);
    point.m_Type = kLightPoint;
    point.m_Color = ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f);
    // Both intensities are 1, so the colour below shows the gamma conversion alone: ((0.5 + 0.055)
    // / 1.055) ^ 2.4 is about 0.214, while 1 stays 1.
    point.m_Intensity = 1.0f;
    point.m_BounceIntensity = 1.0f;
    KitLightRecord record;
    ConvertSharedLightToKitLight(point, false, record);
    EXPECT_EQ(2, record.type);
    EXPECT_EQ(0.0f, record.direction[0]);
    EXPECT_EQ(0.0f, record.direction[1]);
    EXPECT_EQ(0.0f, record.direction[2]) << "point lights send no direction";
    EXPECT_NEAR(0.21404114f, record.colour[0], 1e-6f) << "gamma 0.5 to linear";
    EXPECT_EQ(1.0f, record.colour[1]);
    EXPECT_EQ(3, record.falloffKind);

    SharedLightData spot(kMemDefault);
    spot.m_Type = kLightSpot;
    spot.m_SpotAngle = 90.0f;
    // The record still holds the point light's values, so the forward direction checked below must
    // have been written by this call.
    ConvertSharedLightToKitLight(spot, false, record);
    EXPECT_FLOAT_EQ(1.5707964f, record.outerAngle);
    // At 90 degrees the tangent of the half angle is 1, which leaves the factor 0.71875 on its
    // own: an inner angle of about 1.246 radians inside the outer 1.571.
    EXPECT_NEAR(2.0f * std::atan(0.71875f), record.innerAngle, 1e-6f);
    EXPECT_FLOAT_EQ(1.0f, record.direction[2]);
}

// Follows one scene through three updates: first send, no change, and one light gone. Kit lights
// are keyed by record hash, so the test finds them by hashing the same records.
TEST(GIRuntimeLights, DiffSendsAddsWithdrawsAndNeverSendsAreaLights)
{
    GILightsKitHolder holder;
    EnlightenRuntimeLights lights;
    // Two point lights that differ in ID and x position, and a rectangle. The position alone keeps
    // the points apart, as the ID is not hashed; at the same place they would share one key.
    std::vector<LightDataGIRecord> scene = {GILightsTestRecord(1, 1, 1.0f, 0.0f, 5.0f, 2),
                                            GILightsTestRecord(2, 1, 1.0f, 4.0f, 5.0f, 2),
                                            GILightsTestRecord(3, 3, 1.0f, 8.0f, 5.0f, 2)};
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(2u, lights.GetSentCount()) << "the rectangle light is not sent";
    EXPECT_EQ(2u, holder.kit->GetLightCount());
    EXPECT_EQ(nullptr, holder.kit->FindLight(GILightsTestGuid(ComputeLightDataGIRecordHash(scene[2]))));
    const Enlighten::InputLightState* sent =
        holder.kit->FindLight(GILightsTestGuid(ComputeLightDataGIRecordHash(scene[1])));
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(Enlighten::kInputLightPoint, sent->m_Kind);
    EXPECT_FLOAT_EQ(4.0f, sent->m_Position[0]);
    // Entry 5 is (5 - 1) / 13 of the range 5, about 1.54.
    EXPECT_FLOAT_EQ(4.0f / 13.0f * 5.0f, sent->m_Falloff.m_Values[5]) << "the linear table of range 5";
    EXPECT_EQ(1u, lights.GetFalloffTableCount()) << "two lights of one kind and range share a table";

    // Again unchanged: nothing is re-sent, the rectangle is offered again and refused again.
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(2u, lights.GetSentCount());

    // The second point light goes: the kit loses it, the first keeps the shared table.
    scene.erase(scene.begin() + 1);
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(1u, lights.GetSentCount());
    EXPECT_EQ(1u, holder.kit->GetLightCount());
    EXPECT_NE(nullptr, holder.kit->FindLight(GILightsTestGuid(ComputeLightDataGIRecordHash(scene[0]))));
    // The table must outlive the light that went, because the remaining one has the same kind and
    // range.
    EXPECT_EQ(1u, lights.GetFalloffTableCount());
}

TEST(GIRuntimeLights, ExplicitListSkipsLightsThatDoNotBounceAndDuplicates)
{
    SharedLightData bright(kMemDefault);
    bright.m_Type = kLightDirectional;
    SharedLightData same(bright);
    SharedLightData dark(kMemDefault);
    dark.m_Type = kLightPoint;
    dark.m_BounceIntensity = 0.0f;
    // Four entries, one survivor: the copy has the same key as the first, the third has no bounce
    // intensity, and the null entry is skipped.
    const SharedLightData* list[] = {&bright, &same, &dark, nullptr};
    EnlightenRuntimeLights lights;
    lights.SetLights(list, 4);
    EXPECT_EQ(1u, lights.GetExplicitCount());

    GILightsKitHolder holder;
    // No scene lights are passed, so the one light in the kit can only come from the explicit
    // list.
    lights.UpdateLights(nullptr, 0, *holder.kit);
    ASSERT_EQ(1u, holder.kit->GetLightCount());
    const Enlighten::InputLightState* sent = holder.kit->FindLight(GILightsTestGuid(GetGILightKey(bright, false)));
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(Enlighten::kInputLightDirectional, sent->m_Kind);
    EXPECT_TRUE(sent->m_FirstFlag);

    // Replacing the list does not reach the kit by itself; the light is withdrawn by the diff in
    // the next UpdateLights.
    lights.SetLights(nullptr, 0);
    lights.UpdateLights(nullptr, 0, *holder.kit);
    EXPECT_EQ(0u, holder.kit->GetLightCount());
}

// Unused tables stay until twice the number of lights falls below the number of tables, so a light
// that comes and goes does not cost a new table each time.
TEST(GIRuntimeLights, FalloffCacheIsPrunedWhenItHoldsTwiceTheLights)
{
    GILightsKitHolder holder;
    EnlightenRuntimeLights lights;
    std::vector<LightDataGIRecord> scene;
    // Ranges 1 to 5 of the same falloff kind, so no two lights can share a table.
    for (int i = 0; i < 5; ++i)
        scene.push_back(GILightsTestRecord(i, 1, 1.0f, float(i), float(i + 1), 1));
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(5u, lights.GetFalloffTableCount());
    scene.resize(3);
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(5u, lights.GetFalloffTableCount()) << "6 is not below 5 tables";
    // Now 2 x 2 = 4 is below 5, so the three unused tables go and those of ranges 1 and 2 stay.
    scene.resize(2);
    lights.UpdateLights(scene.data(), scene.size(), *holder.kit);
    EXPECT_EQ(2u, lights.GetFalloffTableCount()) << "only the tables the two lights use";
    // The lookup makes a table when none is cached, so the count afterwards is the real check: had
    // range 1 been pruned, it would now be 3.
    ASSERT_NE(nullptr, lights.GetFalloffTable(1, 1.0f));
    EXPECT_EQ(2u, lights.GetFalloffTableCount()) << "a kept table is found, not made again";
}
