// The probe manager's refresh queue over a recording capture service: time slicing, removal in
// mid-refresh, repeated requests, the quality switch, the recursion guard and the one-bounce
// blackout of other probes.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCameraCapture.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// Records each step as "<probe name> <what>"; an optional hook runs inside face rendering.
class RefreshRecordingCapture : public ReflectionProbeCaptureService
{
public:
    // Draws nothing and notes the request. The mask has one bit per face, so 63 = 1 + 2 + 4 + 8 +
    // 16 + 32 is the whole cube. The entry is added before the hook runs, so whatever the hook
    // causes comes later in the list.
    void RenderFaces(ReflectionProbe& probe, ReflectionProbeCaptureRecord&, int32_t faceMask) override
    {
        steps.push_back(std::string(probe.GetName()) + " faces " + std::to_string(faceMask));
        // An empty std::function throws when called, and most tests leave the hook unset.
        if (duringFaces)
            duringFaces(probe);
    }
    // No probe is passed in, so these entries carry no name; a test tells whose they are by their
    // place after the face entries.
    void ConvolveMips(ReflectionProbeCaptureRecord&, int32_t firstLevel, int32_t, bool) override
    {
        steps.push_back("mips " + std::to_string(firstLevel));
    }
    // Entries pile up for the whole test and are not cleared between updates, so a comparison
    // covers everything since SetUp.
    std::vector<std::string> steps;
    std::function<void(ReflectionProbe&)> duringFaces;
};

class ReflectionProbeRefreshTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // A manager that is already there is reused. The flag records whether this fixture made
        // one, so that TearDown removes no other.
        if (GetReflectionProbes() == nullptr)
        {
            ReflectionProbes::Initialize();
            m_MadeManager = true;
        }
        GetReflectionProbes()->SetCaptureService(&m_Capture);
        QualitySettings& quality = m_Quality.Install();
        // The level is copied, changed and written back whole, so its other settings keep their
        // values.
        QualitySettings::QualitySetting current = quality.GetCurrent();
        // With this switch off, Update runs no queued step, and the refresh tests would record
        // nothing.
        current.realtimeReflectionProbes = true;
        quality.SetCurrent(current);
    }
    void TearDown() override
    {
        // The service goes first: a manager that was there before the test outlives m_Capture and
        // would keep a pointer to a dead object. Cleanup comes last, so probes destroyed by the
        // base TearDown still have a manager to leave.
        GetReflectionProbes()->SetCaptureService(nullptr);
        UnloadTestFixture::TearDown();
        if (m_MadeManager)
            ReflectionProbes::Cleanup();
    }
    void SetRealtimeSwitch(bool on)
    {
        QualitySettings::QualitySetting current = GetQualitySettingsPtr()->GetCurrent();
        current.realtimeReflectionProbes = on;
        GetQualitySettingsPtr()->SetCurrent(current);
    }
    // A real-time probe added while its refresh mode is still "via scripting", so that enabling
    // queues nothing; the test then picks its refresh mode.
    ReflectionProbe& AddRealtimeProbe(const char* name, int32_t refreshMode, int32_t slicing)
    {
        GameObject& go = MakeGameObject(name);
        auto* probe = static_cast<ReflectionProbe*>(AddComponent(go, TypeOf<ReflectionProbe>()));
        EXPECT_NE(probe, nullptr);
        probe->SetMode(kReflectionProbeRealtime);
        // The slicing value sets how many updates a refresh takes. With 0 it takes three: the six
        // faces together, mips 1, mips 2. With 1 it takes eight, one for each face and then the
        // two mip steps. With 2 everything runs in one update.
        probe->SetTimeSlicingMode(slicing);
        probe->SetRefreshMode(refreshMode);
        return *probe;
    }
    ReflectionProbes& Probes() { return *GetReflectionProbes(); }

    RefreshRecordingCapture m_Capture;
    TestManagerSlot<QualitySettings> m_Quality{ManagerContext::kQualitySettings};
    bool m_MadeManager = false;
};

// Both probes ask for a refresh every frame, but a sliced refresh runs to its end before the next
// probe starts: updates 0 to 7 belong to A and 8 to 15 to B. Interleaved steps would fail the name
// prefix.
TEST_F(ReflectionProbeRefreshTest, EveryFrameProbesInFaceSlicingAlternateInBlocksOfEight)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshEveryFrame, 1);
    ReflectionProbe& b = AddRealtimeProbe("B", kReflectionProbeRefreshEveryFrame, 1);
    std::vector<bool> finished;
    std::vector<bool> aHasTexture;
    for (int update = 0; update < 16; ++update)
    {
        // True comes back from the update that runs the last step of a sliced refresh, here
        // updates 7 and 15.
        finished.push_back(Probes().Update());
        aHasTexture.push_back(a.GetTexture() != nullptr);
    }
    const std::vector<std::string> block = {"faces 1", "faces 2", "faces 4", "faces 8",
                                            "faces 16", "faces 32", "mips 1", "mips 2"};
    ASSERT_EQ(m_Capture.steps.size(), 16u);
    for (size_t i = 0; i < 16; ++i)
    {
        const std::string& expected = block[i % 8];
        const std::string prefix = i < 8 ? "A " : "B ";
        // Only the face entries carry a probe name, so the mip entries are compared without the
        // prefix.
        const std::string want = expected.rfind("faces", 0) == 0 ? prefix + expected : expected;
        EXPECT_EQ(m_Capture.steps[i], want) << i;
        EXPECT_EQ(finished[i], i % 8 == 7) << i;
        // A's sampled texture appears only when its finishing step has run.
        EXPECT_EQ(aHasTexture[i], i >= 7) << i;
    }
    EXPECT_NE(b.GetTexture(), nullptr);
    // A was queued again by the update after its refresh finished, behind B's block.
    EXPECT_TRUE(a.IsRefreshPending());
    // These are A's next six faces and two mip steps. B finished in the very last update and has
    // not been queued again yet.
    EXPECT_EQ(Probes().GetSlicedSteps().size(), 8u);
}

// Two updates have run two of the eight steps, so six are still queued and a capture record is
// held when the probe is disabled.
TEST_F(ReflectionProbeRefreshTest, ProbeDisabledMidRefreshLosesItsSteps)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 1);
    Probes().RenderProbe(a, 1, nullptr, false);
    Probes().Update();
    Probes().Update();
    ASSERT_NE(a.GetCaptureRecord(), nullptr);
    // The pointer is kept because the probe lets go of its record on disabling. The record itself
    // stays in the manager's pool, which is why inUse can still be read.
    ReflectionProbeCaptureRecord* record = a.GetCaptureRecord();
    a.SetEnabled(false);
    EXPECT_TRUE(Probes().GetSlicedSteps().empty());
    EXPECT_EQ(a.GetCaptureRecord(), nullptr);
    EXPECT_FALSE(record->inUse);
    EXPECT_EQ(a.GetDataIndex(), -1);

    // Re-enabled as an every-frame probe: a fresh full refresh is queued at once.
    a.SetRefreshMode(kReflectionProbeRefreshEveryFrame);
    a.SetEnabled(true);
    // The refresh caused by enabling is one full step in the immediate queue, even though this
    // probe has slicing 1.
    ASSERT_EQ(Probes().GetImmediateSteps().size(), 1u);
    EXPECT_EQ(Probes().GetImmediateSteps()[0].kind, kReflectionProbeStepFull);
}

TEST_F(ReflectionProbeRefreshTest, FullRefreshAskedTwiceQueuesOnce)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 2);
    Probes().RenderProbe(a, 2, nullptr, false);
    Probes().RenderProbe(a, 2, nullptr, false);
    // A direct request for the six faces (63) is also folded into the waiting full step, so the
    // check covers both ways of asking.
    Probes().ScheduleRefresh(kReflectionProbeStepFull, a, 63);
    EXPECT_EQ(Probes().GetImmediateSteps().size(), 1u);
    // The refresh does finish here, yet the answer is false: true was seen for the end of a sliced
    // refresh, not for a full step.
    EXPECT_FALSE(Probes().Update());
    // One run of faces and mips shows that the repeats were dropped and not just merged in the
    // count.
    EXPECT_EQ(m_Capture.steps, (std::vector<std::string>{"A faces 63", "mips 1", "mips 2"}));
    EXPECT_NE(a.GetTexture(), nullptr);
}

TEST_F(ReflectionProbeRefreshTest, QualitySwitchOffHoldsTheQueue)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 0);
    // Queued while the switch is still on: slicing 0 gives three steps, which must outlast the
    // time it is off.
    Probes().RenderProbe(a, 0, nullptr, false);
    SetRealtimeSwitch(false);
    // Four updates are one more than the refresh needs, so a queue that kept running would have
    // emptied.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Probes().Update());
    EXPECT_TRUE(m_Capture.steps.empty());
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_EQ(Probes().GetSlicedSteps().size(), 3u);

    SetRealtimeSwitch(true);
    // No new request is made. The held steps go on from the first one, and the third update
    // reports the end.
    EXPECT_FALSE(Probes().Update());
    EXPECT_FALSE(Probes().Update());
    EXPECT_TRUE(Probes().Update());
    EXPECT_EQ(m_Capture.steps, (std::vector<std::string>{"A faces 63", "mips 1", "mips 2"}));
    EXPECT_NE(a.GetTexture(), nullptr);
}

TEST_F(ReflectionProbeRefreshTest, RefreshFromInsideACaptureIsRefused)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 2);
    ReflectionProbe& b = AddRealtimeProbe("B", kReflectionProbeRefreshViaScripting, 2);
    // The hook asks for B while A's faces are being rendered, so the request arrives from inside
    // Update.
    m_Capture.duringFaces = [&](ReflectionProbe&) { Probes().RenderProbe(b, 2, nullptr, false); };
    Probes().RenderProbe(a, 2, nullptr, false);
    LogCapture log;
    Probes().Update();
    EXPECT_TRUE(log.Contains("Reflection Probe 'B' cannot schedule a refresh at this point. Recursive rendering has "
                             "been detected."));
    // The refused request leaves nothing behind in either queue, so B is not captured later by
    // surprise.
    EXPECT_TRUE(Probes().GetImmediateSteps().empty());
    EXPECT_TRUE(Probes().GetSlicedSteps().empty());
}

TEST_F(ReflectionProbeRefreshTest, OneBounceShowsOtherProbesBlackInACapture)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 2);
    ReflectionProbe& b = AddRealtimeProbe("B", kReflectionProbeRefreshViaScripting, 2);
    // B needs a finished texture of its own first. Without one it could already show black, and
    // the check inside the capture would prove nothing.
    Probes().RenderProbe(b, 2, nullptr, false);
    Probes().Update();
    ASSERT_NE(b.GetTexture(), nullptr);
    const int32_t bTexture = b.GetTextureIDOrBlack();
    ASSERT_NE(bTexture, int32_t(GetBlackCubeTextureID()));

    int32_t seenInCapture = -1;
    // The probe data has to be read inside the hook, since the black texture is in place only
    // while the capture runs. The hook is set after B's own refresh, so it sees A's capture alone.
    m_Capture.duringFaces = [&](ReflectionProbe&) { seenInCapture = Probes().GetProbeData()[b.GetDataIndex()].textureID; };
    Probes().RenderProbe(a, 2, nullptr, false);
    Probes().Update();
    EXPECT_EQ(seenInCapture, int32_t(GetBlackCubeTextureID()));
    // After the capture the real textures are back.
    EXPECT_EQ(Probes().GetProbeData()[b.GetDataIndex()].textureID, bTexture);
}

TEST_F(ReflectionProbeRefreshTest, DisabledProbeRefreshIsIgnoredWithAWarning)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 0);
    a.SetEnabled(false);
    LogCapture log;
    // Slicing 0 would have put three steps in the sliced queue, which is why that queue is checked
    // after the refused call.
    EXPECT_EQ(Probes().RenderProbe(a, 0, nullptr, false), -1);
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_TRUE(Probes().GetSlicedSteps().empty());
}

TEST_F(ReflectionProbeRefreshTest, DestroyedProbeLeavesTheManager)
{
    ReflectionProbe* probe = Make<ReflectionProbe>(false);
    probe->Reset();
    // This probe has no game object, so it is registered by hand and not by being enabled.
    Probes().AddProbe(*probe);
    Probes().RenderProbe(*probe, 1, nullptr, false);
    // The pointer is dead after this call, so the checks ask the manager alone. The last Update
    // shows that no queued step still refers to the probe.
    DestroySingleObject(probe);
    EXPECT_TRUE(Probes().GetEnabledProbes().empty());
    EXPECT_TRUE(Probes().GetSlicedSteps().empty());
    EXPECT_FALSE(Probes().Update());
}

// A's refresh ends within its update and frees its record, so B, with the same settings, takes
// that record and the pool stays at one. Resolution is part of the key: at 64 the free record does
// not fit and a second is made. Both are free at the end, so the release empties the pool.
TEST_F(ReflectionProbeRefreshTest, CaptureRecordsArePooledByKey)
{
    ReflectionProbe& a = AddRealtimeProbe("A", kReflectionProbeRefreshViaScripting, 2);
    ReflectionProbe& b = AddRealtimeProbe("B", kReflectionProbeRefreshViaScripting, 2);
    Probes().RenderProbe(a, 2, nullptr, false);
    Probes().Update();
    Probes().RenderProbe(b, 2, nullptr, false);
    Probes().Update();
    EXPECT_EQ(Probes().GetCapturePool().size(), 1u);
    b.SetResolution(64);
    Probes().RenderProbe(b, 2, nullptr, false);
    Probes().Update();
    EXPECT_EQ(Probes().GetCapturePool().size(), 2u);
    Probes().ReleaseFreeCaptureRecords(true);
    EXPECT_TRUE(Probes().GetCapturePool().empty());
}
// The manager draws real-time probes through the capture camera: one hidden, disabled camera of
// kind 16, placed at the probe with the probe's clip planes for each capture, and the quality
// level's shadow distance back afterwards.
TEST_F(ReflectionProbeRefreshTest, CapturesGoThroughOneHiddenCameraPlacedAtTheProbe)
{
    // Replaces the recording service with the one that really draws; TearDown clears it again.
    GetReflectionProbes()->SetCaptureService(&GetReflectionProbeCameraCapture());
    Camera* camera = GetReflectionProbeCaptureCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, GetReflectionProbeCaptureCamera()) << "made once";
    EXPECT_FALSE(camera->GetEnabled());
    EXPECT_EQ(16, camera->GetCameraKind());
    ASSERT_NE(camera->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(61u, camera->GetGameObjectPtr()->GetHideFlags());
    EXPECT_STREQ("Reflection Probes Camera", camera->GetGameObjectPtr()->GetName());

    ReflectionProbe& probe = AddRealtimeProbe("Captured", kReflectionProbeRefreshViaScripting, 2);
    probe.QueryTransform()->SetPosition(Vector3f(3, 4, 5));
    probe.SetNearClip(0.5f);
    probe.SetFarClip(80.0f);
    // The background as the capture's 8-bit faces hold it, opaque.
    probe.SetBackgroundColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.2f));
    ReflectionProbeCaptureRecord record;
    record.captureTexture = probe.CreateRealtimeTexture(false);
    ASSERT_NE(record.captureTexture, nullptr);
    // 33 is a marker: the capture may change the shadow distance while it draws, and this value
    // must be back afterwards.
    GetQualitySettingsPtr()->SetShadowDistance(33.0f);
    // Called directly and not through the queue, so the local record is enough and no refresh is
    // pending afterwards.
    GetReflectionProbeCameraCapture().RenderFaces(probe, record, 63);
    EXPECT_FLOAT_EQ(33.0f, GetQualitySettingsPtr()->GetShadowDistance()) << "the quality level's distance is back";
    const Vector3f position = camera->QueryTransform()->GetPosition();
    EXPECT_FLOAT_EQ(3.0f, position.x);
    EXPECT_FLOAT_EQ(5.0f, position.z);
    EXPECT_FLOAT_EQ(0.5f, camera->GetNear());
    EXPECT_FLOAT_EQ(80.0f, camera->GetFar());
    EXPECT_EQ(probe.GetCullingMask(), camera->GetCullingMask());
    const ColorRGBAf background = camera->GetBackgroundColor();
    // 0.5 * 255 = 127.5 rounds up to 128, so the camera holds 128/255, about 0.502, and not 0.5.
    // The alpha of 0.2 is replaced by 1.
    EXPECT_FLOAT_EQ(128.0f / 255.0f, background.r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, background.g);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, background.b);
    EXPECT_FLOAT_EQ(1.0f, background.a);
    // The record was never in the manager's pool, so the test has to destroy the texture it made
    // for it.
    DestroySingleObject(record.captureTexture);

    // The ID is taken before the release, since the camera pointer cannot be used afterwards;
    // looking the ID up shows whether the object is gone.
    const int32_t cameraObject = camera->GetGameObjectPtr()->GetInstanceID();
    ReleaseReflectionProbeCaptureCamera();
    EXPECT_EQ(nullptr, Object::IDToPointer(cameraObject)) << "the camera goes with the manager";
}
} // namespace
