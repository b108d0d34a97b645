// Wind zones as content carries them: written by DataBuilder's serialized-file writer, loaded back
// through the persistent manager, damaged values refused on load, and
// DataBuilder's inspection reading them with the engine's reader.
#include <gtest/gtest.h>
#include <cmath>
#include <sstream>
#include <string>
#include "DataBuilder/SerializedFileInspector.h"
#include "Modules/Wind/WindManager.h"
#include "Modules/Wind/WindZone.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/PersistentTestFiles.h"

namespace
{
// Keeps instance IDs of what a test made, not pointers, so TearDown can look each object up again
// and pass over one that no longer exists.
class WindZoneStoredFormTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        for (int32_t id : m_Created)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
    }

    // A file with one game object holding a zone set up by the caller.
    template <class Setup>
    std::string WriteZone(Setup setup)
    {
        // The ID is recorded before the zone is added or the file written, so the object is
        // destroyed in TearDown even when a later expectation fails.
        GameObject* gameObject = CreateGameObject("Gust", "Transform", nullptr);
        m_Created.push_back(gameObject->GetInstanceID());
        auto* zone = static_cast<WindZone*>(AddComponent(*gameObject, TypeOf<WindZone>()));
        setup(*zone);
        const std::string path = MakeTestFilePath("wind.prefab");
        std::vector<TestFileObject> objects = {{gameObject, 1}};
        // The game object has local ID 1 and its components follow from 2, so component 0 is
        // stored as 2 and component 1 as 3. Load relies on the 1 to find the game object again.
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            objects.push_back({gameObject->GetComponentAtIndex(i), 2 + i});
        EXPECT_TRUE(WriteTestFile(path, objects));
        return path;
    }

    // Returns null when local ID 1 does not resolve to a game object. The checks here are EXPECT
    // ones, because gtest's ASSERT macros need a void function; callers must therefore ASSERT on
    // the result before using it.
    WindZone* Load(const std::string& path)
    {
        EXPECT_EQ(0, GetPersistentManager().LoadWholeFile(core::string(path.c_str())));
        const int32_t id = GetPersistentManager().PathAndLocalIDToInstanceID(core::string(path.c_str()), 1);
        auto* loaded = dynamic_cast<GameObject*>(Object::IDToPointer(id));
        if (loaded == nullptr)
            return nullptr;
        m_Created.push_back(loaded->GetInstanceID());
        return loaded->QueryComponent<WindZone>();
    }

    std::vector<int32_t> m_Created;
};

// The settings are all exact in binary floating point, so the loaded values can be compared with
// plain equality and the inspector prints them as short decimals.
TEST_F(WindZoneStoredFormTest, AStoredZoneLoadsWithItsSettingsIntoTheWindList)
{
    const std::string path = WriteZone([](WindZone& zone) {
        zone.SetMode(WindZone::kSpherical);
        zone.SetRadius(15.0f);
        zone.SetWindMain(2.5f);
        zone.SetWindTurbulence(0.25f);
        zone.SetWindPulseMagnitude(0.75f);
        zone.SetWindPulseFrequency(0.5f);
    });
    WindZone* zone = Load(path);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->GetMode(), WindZone::kSpherical);
    EXPECT_EQ(zone->GetRadius(), 15.0f);
    EXPECT_EQ(zone->GetWindMain(), 2.5f);
    EXPECT_EQ(zone->GetWindTurbulence(), 0.25f);
    EXPECT_EQ(zone->GetWindPulseMagnitude(), 0.75f);
    EXPECT_EQ(zone->GetWindPulseFrequency(), 0.5f);
    // Compares addresses: the manager must hand out the loaded zone's own data, not a copy with
    // equal values.
    EXPECT_EQ(GetWindManager().GetWindZoneData(zone->GetGameObject()), &zone->GetData());

    std::ostringstream out;
    EXPECT_EQ(0, InspectSerializedFile(path, "wind.prefab", false, out));
    EXPECT_NE(out.str().find("wind zone: enabled, spherical, radius 15, main 2.5, turbulence 0.25, pulse 0.75 at 0.5"),
              std::string::npos)
        << out.str();
}

void ExpectZeroForce(const WindZone& zone)
{
    const Vector4f force = WindManager::ComputeZoneForce(zone, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0.0f);
    EXPECT_EQ(force, Vector4f(0, 0, 0, 0));
}

TEST_F(WindZoneStoredFormTest, StoredValuesNoZoneCanUseAreRefusedWhenLoaded)
{
    // The setters let these values through to the file, which the inspection text below confirms;
    // the refusal under test belongs to loading.
    const std::string path = WriteZone([](WindZone& zone) {
        zone.SetMode(7);
        zone.SetRadius(-2.0f);
        zone.SetWindTurbulence(std::nanf(""));
    });
    std::ostringstream out;
    // Inspection still returns 0 for refused values: it reports them in the text and does not
    // count them as a failure.
    EXPECT_EQ(0, InspectSerializedFile(path, "wind.prefab", false, out));
    EXPECT_NE(out.str().find("(refused when loaded: mode 7; a value that is not a finite number; a negative radius)"),
              std::string::npos)
        << out.str();

    // Must exist before Load, since the messages it looks for are logged while the file loads.
    LogCapture capture;
    WindZone* zone = Load(path);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(capture.Contains("WindZone mode 7 is neither directional (0) nor spherical (1)"));
    EXPECT_TRUE(capture.Contains("WindZone turbulence is not a finite number"));
    EXPECT_TRUE(capture.Contains("WindZone radius -2 is negative"));
    // Each refused value gets its own replacement: mode 7 becomes spherical, radius -2 becomes 0,
    // and the NaN turbulence becomes the default of a fresh WindZoneData.
    EXPECT_EQ(zone->GetMode(), WindZone::kSpherical);
    EXPECT_EQ(zone->GetRadius(), 0.0f);
    EXPECT_EQ(zone->GetWindTurbulence(), WindZoneData().windTurbulence);
    // What the loaded zone gives any box is a number: a spherical zone of radius 0 gives nothing.
    ExpectZeroForce(*zone);
}
} // namespace
