// Culling groups: the state bytes the culling jobs write (distance bands, visibility, the
// beyond-the-last-band rule), the work split, and the two SendEvents calls per group that a
// camera's cull makes, observed through the test image's TevraEngine.CullingGroup.SendEvents.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Tests/CameraNullDeviceFixture.h"
#include "Runtime/Scripting/Tests/ManagerTestImages.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using managertests::GetCullingGroupSendCalls;

// The comparison is strict, so a measure equal to a threshold stays in the nearer band: 16 against
// 15 gives band 1, but 16 against 16 gives band 0. With no thresholds the band is 0.
TEST(CullingGroupBands, TheBandCountsTheThresholdsStrictlyBelowTheMeasure)
{
    // A sphere 5 away with radius 3: the measure is 25 - 9 = 16.
    const float sphere[4] = {5.0f, 0.0f, 0.0f, 3.0f};
    struct Case
    {
        std::vector<float> thresholds;
        uint8_t band;
    };
    const Case cases[] = {
        {{}, 0},
        {{15.0f}, 1},
        {{16.0f}, 0},
        {{10.0f, 16.0f, 20.0f}, 1},
        {{1.0f, 2.0f, 15.9f}, 3},
    };
    for (const Case& c : cases)
    {
        // One vector per threshold, the value repeated in all four components, which is the form
        // CullingGroupProcessRange takes its bands in.
        std::vector<Vector4f> bands;
        for (float t : c.thresholds)
            bands.push_back(Vector4f(t, t, t, t));
        // Starts as the visible bit 0x80 plus band 5. A result equal to the bare band number shows
        // that both the old band and the visible bit were overwritten, even when there are no
        // thresholds.
        uint8_t state = 0x85;
        CullingGroupProcessRange(sphere, &state, 1, kCullingGroupJobDistanceBands, Vector3f(0, 0, 0), bands.data(),
                                 static_cast<int>(bands.size()), false, nullptr, 0);
        EXPECT_EQ(state, c.band) << c.thresholds.size() << " thresholds; bands clear the visible bit";
    }
}

// Both spheres have the measure 16 - 1 = 15, past the threshold of 1, so each lands in band 1 and
// they differ only in which side of the plane they are on.
TEST(CullingGroupBands, VisibilityFollowsThePlanesAndTheLastBandRule)
{
    // Inside the half-space x >= 0 one sphere, outside the other; both beyond the only threshold.
    const float spheres[8] = {4.0f, 0.0f, 0.0f, 1.0f, -4.0f, 0.0f, 0.0f, 1.0f};
    const Plane plane(Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
    PlaneGroup groups[1];
    TransposePlanesToGroupsOfFour(&plane, 1, groups);
    const Vector4f bands[1] = {Vector4f(1.0f, 1.0f, 1.0f, 1.0f)};
    struct Case
    {
        int jobType;
        bool force;
        uint8_t first;
        uint8_t second;
    };
    // With the force flag, a sphere past the last band loses its visible bit although it is inside
    // the plane: 0x81 becomes 0x01. The visibility and clear jobs leave the low seven bits alone,
    // so the first sphere keeps band 5: 0x85 stays or turns into 0x05.
    const Case cases[] = {
        {kCullingGroupJobBandsThenVisibility, false, 0x81, 0x01},
        {kCullingGroupJobBandsThenVisibility, true, 0x01, 0x01},
        {kCullingGroupJobVisibility, false, 0x85, 0x00},
        {kCullingGroupJobClearVisibility, false, 0x05, 0x00},
    };
    for (const Case& c : cases)
    {
        // The first sphere starts visible in band 5 and the second visible in band 0. The second
        // lies outside the plane, so its visible bit has to go in every row.
        uint8_t states[2] = {0x85, 0x80};
        // Job types are bit flags. Only those with the distance-band bit are given the threshold;
        // the others get a count of 0.
        const int bandCount = (c.jobType & kCullingGroupJobDistanceBands) != 0 ? 1 : 0;
        CullingGroupProcessRange(spheres, states, 2, c.jobType, Vector3f(0, 0, 0), bands, bandCount, c.force, groups, 1);
        EXPECT_EQ(states[0], c.first) << "job type " << c.jobType << " force " << c.force;
        EXPECT_EQ(states[1], c.second) << "job type " << c.jobType << " force " << c.force;
    }
}

TEST(CullingGroupBands, TheWorkIsSplitAtMost256SpheresAndSixteenJobs)
{
    struct Case
    {
        int spheres;
        int workers;
        int jobs;
    };
    // 1000 spheres in pieces of 256 need 4 jobs. 5000 would need 20, but one worker holds them to
    // 4, so a job can then take more than 256 spheres. 100000 stop at 16. Without workers
    // everything is a single job, and no spheres make no job.
    const Case cases[] = {{0, 4, 0}, {5000, 0, 1}, {100, 4, 1}, {1000, 4, 4}, {5000, 1, 4}, {100000, 15, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(CullingGroupJobCount(c.spheres, c.workers), c.jobs) << c.spheres << " spheres, " << c.workers;
}

// Owns the groups a test makes and turns the recorded SendEvents calls into text. The record is
// shared by all the tests, so it is emptied on both sides of each one.
class CullingGroupTest : public CameraNullDeviceTest
{
protected:
    void SetUp() override
    {
        CameraNullDeviceTest::SetUp();
        GetCullingGroupSendCalls().clear();
    }
    void TearDown() override
    {
        // Groups go before the base tear-down takes away the device and the scene. Each pointer
        // left in m_Groups must still be live here, so a test that destroys a group itself has to
        // erase it from the list.
        for (CullingGroup* group : m_Groups)
            CullingGroup::Destroy(group);
        GetCullingGroupSendCalls().clear();
        CameraNullDeviceTest::TearDown();
    }
    // A group whose script object is a new TevraEngine.CullingGroup of the test image.
    CullingGroup* MakeGroup(osk::Object*& scriptObject, int32_t target)
    {
        CullingGroup* group = CullingGroup::Create();
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_NE(group, nullptr);
        scriptObject = osk::AllocateObject(
            managertests::FindTestClass(managertests::kCoreModuleImage, "TevraEngine", "CullingGroup"));
        group->SetScriptObject(ScriptingObjectPtr(scriptObject));
        // The target is a camera's instance ID. Tests that never cull pass 0.
        group->SetTargetCamera(target);
        m_Groups.push_back(group);
        return group;
    }
    // Runs one whole cull and drops its results; the tests look at the SendEvents calls made on
    // the way.
    static void Cull(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
    }
    // The calls so far as text, each "[events]" with "index:prev>state" entries; cleared.
    static std::string TakeCalls()
    {
        std::string text;
        for (const managertests::CullingGroupSendCall& call : GetCullingGroupSendCalls())
        {
            // The brackets are written even for a call without events, so the text also shows how
            // many calls were made: two empty calls give "[][]".
            text += "[";
            for (size_t i = 0; i < call.events.size(); ++i)
                text += (i == 0 ? "" : " ") + std::to_string(call.events[i].index) + ":" +
                        std::to_string(call.events[i].prevState) + ">" + std::to_string(call.events[i].thisState);
            text += "]";
        }
        // Taking the calls empties the record, so each later check sees just the culls made since
        // the last one.
        GetCullingGroupSendCalls().clear();
        return text;
    }

    std::vector<CullingGroup*> m_Groups;
};

// The first of the two calls carries the sphere that became visible, the second the one that
// stopped being visible. Without distance bands the state is just the visible bit, 128 or 0.
TEST_F(CullingGroupTest, ASphereEnteringTheFrustumIsReportedFirstAndLeavingItSecond)
{
    Camera& camera = MakeCamera("Eye");
    osk::Object* script = nullptr;
    CullingGroup* group = MakeGroup(script, camera.GetInstanceID());
    // The camera looks along +z from the origin.
    float spheres[4] = {0.0f, 0.0f, -20.0f, 1.0f};
    // The group reads this array again at each cull: the test moves the sphere by writing to the
    // array, without a second SetSpheres. The array therefore has to outlive the culls.
    ASSERT_TRUE(group->SetSpheres(spheres, 1));
    Cull(camera);
    EXPECT_EQ(TakeCalls(), "[][]") << "behind the camera: no change, still two calls";

    spheres[2] = 20.0f;
    Cull(camera);
    EXPECT_EQ(TakeCalls(), "[0:0>128][]");
    Cull(camera);
    EXPECT_EQ(TakeCalls(), "[][]") << "a state reported once is not reported again";
    spheres[2] = -20.0f;
    Cull(camera);
    EXPECT_EQ(TakeCalls(), "[][0:128>0]");
    ASSERT_EQ(GetCullingGroupSendCalls().size(), 0u);
    (void)script;
}

// Both groups target camera A. The group without spheres shows that the pair of calls does not
// depend on having anything to report.
TEST_F(CullingGroupTest, OnlyGroupsTargetingTheCullingCameraSendAndOthersLoseTheirVisibleBits)
{
    Camera& a = MakeCamera("A");
    Camera& b = MakeCamera("B");
    osk::Object* emptyScript = nullptr;
    osk::Object* bandedScript = nullptr;
    MakeGroup(emptyScript, a.GetInstanceID());
    CullingGroup* banded = MakeGroup(bandedScript, a.GetInstanceID());
    float spheres[4] = {0.0f, 0.0f, 20.0f, 1.0f};
    banded->SetSpheres(spheres, 1);
    const float thresholds[1] = {100.0f};
    banded->SetDistanceBands(thresholds, 1);
    // Without this the sphere, which is past the only threshold, would be reported as 1 instead of
    // 129, that is band 1 plus the visible bit 128.
    banded->SetKeepSpheresBeyondLastBandVisible(true);

    Cull(a);
    // Fatal, since the next lines index the record. Calls 0 and 1 belong to the first group made,
    // 2 and 3 to the second.
    ASSERT_EQ(GetCullingGroupSendCalls().size(), 4u) << "two calls for each group, the empty one too";
    EXPECT_EQ(GetCullingGroupSendCalls()[0].group, emptyScript);
    EXPECT_EQ(GetCullingGroupSendCalls()[2].group, bandedScript);
    EXPECT_EQ(TakeCalls(), "[][][0:0>129][]") << "visible, beyond the threshold (399 > 100)";

    Cull(b);
    EXPECT_EQ(TakeCalls(), "") << "B's cull sends nothing for A's groups";
    EXPECT_EQ(banded->GetState(0), 1) << "its band recomputed, its visible bit cleared";
    // Events compare with the state last reported to the script, not with the byte B's cull left
    // behind. The byte goes from 129 to 1 and back to 129, so there is nothing to send.
    Cull(a);
    EXPECT_EQ(TakeCalls(), "[][][][]") << "A still sees it as it last reported";
}

TEST_F(CullingGroupTest, WithoutKeepingThemVisibleSpheresBeyondTheLastBandAreReportedInvisible)
{
    Camera& camera = MakeCamera("Eye");
    osk::Object* script = nullptr;
    CullingGroup* group = MakeGroup(script, camera.GetInstanceID());
    // The measures are 25 - 1 = 24, below the threshold of 100, and 2500 - 1 = 2499, above it. The
    // near sphere gets band 0 and is visible; the far one gets band 1 and is not.
    float spheres[8] = {0.0f, 0.0f, 5.0f, 1.0f, 0.0f, 0.0f, 50.0f, 1.0f};
    group->SetSpheres(spheres, 2);
    const float thresholds[1] = {100.0f};
    group->SetDistanceBands(thresholds, 1);
    group->SetKeepSpheresBeyondLastBandVisible(false);
    Cull(camera);
    // The far sphere's change from 0 to 1 comes in the second call: its band changed but it did
    // not become visible.
    EXPECT_EQ(TakeCalls(), "[0:0>128][1:0>1]") << "the far sphere is in view but past the last band";
}

TEST_F(CullingGroupTest, TheDistanceOriginIsTheReferenceTransformWhenItResolves)
{
    osk::Object* script = nullptr;
    CullingGroup* group = MakeGroup(script, 0);
    // The point counts as long as no transform is set; once one is, its position wins although the
    // point is still there.
    group->SetReferencePoint(Vector3f(1, 2, 3));
    EXPECT_EQ(group->GetDistanceOrigin(), Vector3f(1, 2, 3));
    Camera& camera = MakeCamera("Anchor");
    Transform* anchor = camera.GetGameObject().QueryComponent<Transform>();
    anchor->SetPosition(Vector3f(7, 0, 0));
    group->SetReferenceTransform(anchor);
    EXPECT_EQ(group->GetDistanceOrigin(), Vector3f(7, 0, 0));
}

TEST_F(CullingGroupTest, MoreThan127BandsAreRefused)
{
    osk::Object* script = nullptr;
    CullingGroup* group = MakeGroup(script, 0);
    // Holds 128 values so that the refused call also has a full array behind it. The state byte
    // keeps the band in its low seven bits, so 127 is the highest band it can hold.
    std::vector<float> thresholds(128);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = float(i);
    EXPECT_TRUE(group->SetDistanceBands(thresholds.data(), 127));
    LogCapture capture;
    EXPECT_FALSE(group->SetDistanceBands(thresholds.data(), 128));
    EXPECT_TRUE(capture.Contains("A culling group takes at most 127 distance bands, not 128")) << capture.Text();
    EXPECT_EQ(group->GetDistanceBandCount(), 127) << "the bands stay as they were";
    // A null array with a count above zero is refused as well.
    EXPECT_FALSE(group->SetSpheres(nullptr, 3));
}

TEST_F(CullingGroupTest, DestroyingAGroupInTheMiddleMovesTheLastIntoItsPlace)
{
    osk::Object* scripts[3] = {};
    CullingGroup* first = MakeGroup(scripts[0], 0);
    CullingGroup* middle = MakeGroup(scripts[1], 0);
    CullingGroup* last = MakeGroup(scripts[2], 0);
    // Counted after the three are made, so the check doesn't depend on groups that existed before.
    const size_t before = GetCullingGroupCount();
    CullingGroup::Destroy(middle);
    // The group is already destroyed, and TearDown would otherwise destroy it a second time.
    m_Groups.erase(m_Groups.begin() + 1);
    EXPECT_EQ(GetCullingGroupCount(), before - 1);
    // The last group takes over the freed index, the one right after the first group's. An index
    // kept from before a destroy may therefore belong to another group.
    EXPECT_EQ(last->GetManagerIndex(), first->GetManagerIndex() + 1);
    EXPECT_FALSE(IsLiveCullingGroup(middle));
    EXPECT_TRUE(IsLiveCullingGroup(last));
}
} // namespace
