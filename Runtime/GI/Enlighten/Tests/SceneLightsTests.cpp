// The GI runtime's light mirror: which requested records join the set, when the set changes, and
// the set and hash it hands out with real-time GI on and off.
#include <gtest/gtest.h>
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/SceneLights.h"

namespace
{
// Writes straight to byte offsets: the ID in bytes 0 to 3, the range in bytes 64 to 67, then one
// byte each for type and mode. The rest is zeroed, so two records made with the same range and
// mode differ only in their ID.
LightDataGIRecord SceneLightsTestRecord(int32_t instanceID, float range, uint8_t mode)
{
    LightDataGIRecord record;
    memset(&record, 0, sizeof(record));
    memcpy(record.bytes, &instanceID, 4);
    memcpy(record.bytes + 64, &range, 4);
    record.bytes[84] = 1; // point
    record.bytes[85] = mode;
    return record;
}
} // namespace

TEST(SceneLights, InactiveGIHandsOutNothingAndAnEmptySetIsAllOnes)
{
    SceneLights lights("SceneLightsTest", true);
    const LightDataGIRecord record = SceneLightsTestRecord(5, 2.0f, 0);
    lights.ApplyRequestedRecords(&record, 1);
    // Starts non-zero, so the check for a zero hash below shows that GetLights writes it even when
    // it hands out nothing.
    Hash128 hash(1, 2);
    EXPECT_TRUE(lights.GetLights(hash, false).empty());
    EXPECT_EQ(Hash128(), hash);
    EXPECT_EQ(1u, lights.GetLights(hash, true).size());
    EXPECT_NE(Hash128(), hash);

    SceneLights none("SceneLightsTestEmpty", true);
    EXPECT_TRUE(none.GetLights(hash, true).empty());
    // An active but empty set hashes to all ones, which keeps it apart from the all-zero hash of
    // inactive GI.
    EXPECT_EQ(Hash128(~0ull, ~0ull), hash);
}

TEST(SceneLights, LightsEqualPastTheirIDAppearOnce)
{
    SceneLights lights("SceneLightsTest", true);
    const LightDataGIRecord records[] = {SceneLightsTestRecord(1, 4.0f, 0), SceneLightsTestRecord(2, 4.0f, 0),
                                         SceneLightsTestRecord(3, 9.0f, 0)};
    lights.ApplyRequestedRecords(records, 3);
    // The count goes by ID, so all three lights are held. The set handed out has two entries,
    // because lights 1 and 2 share range 4 and mode 0.
    EXPECT_EQ(3u, lights.GetLightCount());
    Hash128 first;
    const dynamic_array<LightDataGIRecord>& set = lights.GetLights(first, true);
    ASSERT_EQ(2u, set.size());
    // The set is ordered by record hash, not by ID or order of arrival; the strict comparison also
    // shows that the two hashes differ.
    EXPECT_TRUE(ComputeLightDataGIRecordHash(set[0]) < ComputeLightDataGIRecordHash(set[1]));

    // The same record again changes nothing; another range does, and so does the hash.
    lights.ApplyRequestedRecords(&records[2], 1);
    // The first request did change the set, but it has been handed out since.
    EXPECT_FALSE(lights.IsDirty());
    const LightDataGIRecord moved = SceneLightsTestRecord(3, 10.0f, 0);
    lights.ApplyRequestedRecords(&moved, 1);
    EXPECT_TRUE(lights.IsDirty());
    Hash128 second;
    lights.GetLights(second, true);
    EXPECT_NE(first, second);
}

TEST(SceneLights, ModesDecideWhichLightsBelong)
{
    // With the filter on, modes 0 and 4 belong; with it off, 1 and 4. Mode 3 belongs to neither.
    const struct
    {
        bool realtimeFilter;
        uint8_t mode;
        bool belongs;
    } cases[] = {{true, 0, true}, {true, 1, false}, {true, 3, false}, {true, 4, true},
                 {false, 0, false}, {false, 1, true}, {false, 3, false}, {false, 4, true}};
    for (const auto& c : cases)
    {
        SceneLights lights("SceneLightsTest", c.realtimeFilter);
        // A light first in the set leaves it when a request gives it a mode that does not belong.
        const LightDataGIRecord kept = SceneLightsTestRecord(7, 1.0f, c.realtimeFilter ? 0 : 1);
        lights.ApplyRequestedRecords(&kept, 1);
        // Without this, the expected counts of 0 would also pass if the light had never been
        // accepted.
        ASSERT_EQ(1u, lights.GetLightCount());
        const LightDataGIRecord requested = SceneLightsTestRecord(7, 1.0f, c.mode);
        lights.ApplyRequestedRecords(&requested, 1);
        // Light 7 requested again with mode 4 is still one light, while mode 1 under the real-time
        // filter takes the count from 1 to 0.
        EXPECT_EQ(c.belongs ? 1u : 0u, lights.GetLightCount())
            << "filter " << c.realtimeFilter << " mode " << int(c.mode);
    }
}

TEST(SceneLights, TheRuntimesMirrorWatchesTransformsUnderItsName)
{
    ASSERT_NE(nullptr, GetEnlightenSceneLights());
    EXPECT_EQ("EnlightenRuntime.m_TCSHandle", GetEnlightenSceneLights()->GetTransformSystemName());
    EXPECT_GE(GetEnlightenSceneLights()->GetTransformSystem(), 0);
}

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
class SceneLightsListenerTest : public UnloadTestFixture
{
};
} // namespace

// A light that joins (or changes) has its transform marked, so the next update requests it; one
// that leaves is forgotten.
TEST_F(SceneLightsListenerTest, LightsThatJoinOrChangeAreQueuedForTheNextRequest)
{
    SceneLights lights("SceneLightsListenerTest", true);
    ASSERT_GE(lights.GetTransformSystem(), 0);
    GameObject& go = MakeGameObject("Lamp");
    Light* light = static_cast<Light*>(AddComponent(go, TypeOf<Light>()));
    ASSERT_NE(nullptr, light);
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    // Takes whatever is already queued for this system, so the counts below come from the listener
    // calls alone.
    dispatch.GetChangedTransforms(lights.GetTransformSystem(), changed);

    lights.OnLightAdded(*light);
    changed.clear();
    dispatch.GetChangedTransforms(lights.GetTransformSystem(), changed);
    ASSERT_EQ(1u, changed.size());
    // A change is reported as a hierarchy and an index into it, so the Transform has to be looked
    // up there.
    EXPECT_EQ(light->QueryTransform(), changed[0].hierarchy->transforms[changed[0].index]);

    lights.OnLightChanged(*light);
    changed.clear();
    dispatch.GetChangedTransforms(lights.GetTransformSystem(), changed);
    // One and not two: the query above already took the mark left by OnLightAdded.
    EXPECT_EQ(1u, changed.size());

    LightDataGIRecord record;
    memset(&record, 0, sizeof(record));
    const int32_t id = light->GetInstanceID();
    // Only the ID is filled in. The zero bytes give mode 0, which a set with the real-time filter
    // on accepts.
    memcpy(record.bytes, &id, 4);
    lights.ApplyRequestedRecords(&record, 1);
    EXPECT_EQ(1u, lights.GetLightCount());
    lights.OnLightRemoved(*light);
    EXPECT_EQ(0u, lights.GetLightCount());
    // No longer watched: a change queues nothing.
    lights.OnLightChanged(*light);
    changed.clear();
    dispatch.GetChangedTransforms(lights.GetTransformSystem(), changed);
    EXPECT_EQ(0u, changed.size());
}
