// The script render pipeline: the manager's preparing and clean-up, the feature table's lighting
// answers, and the engine's hand-over of its camera lists to a pipeline asset that the graphics
// settings name.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderLoop.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/RenderPipeline.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace renderpipelinetests
{
namespace tr = TevraEngine::Rendering;

// Drives the pipeline manager directly and through the engine's render manager, using a pipeline
// and an asset that do nothing but append to one shared log. Creating, rendering and disposing
// each add a line, and RenderPipelineLogText joins and empties the log, so a check sees just the
// calls since the check before it. The manager keeps its current pipeline between calls, so the
// fixture cleans it up after every test. The engine fixture further down adds graphics settings
// that name the asset.
std::vector<std::string> s_PipelineLog;
// Set by a test: the pipeline's render renders the same cameras again from inside.
bool s_RenderNested = false;

// RenderPipelineTests.RecordingPipeline: logs what it is asked to do.
struct RecordingPipeline : tr::ScriptedRenderPipeline
{
    OSK_CLASS(tr::ScriptedRenderPipeline);
    void Render(tr::ScriptableRenderContext context, osk::Array* cameras)
    {
        // A null camera array is logged as 0, just like an empty one, so the log cannot tell the
        // two apart.
        s_PipelineLog.push_back("render " + std::to_string(cameras != nullptr ? cameras->length : 0) +
                                (context.m_Ptr != 0 ? " with a context" : " without a context"));
        if (!s_RenderNested)
            return;
        // Cleared before the nested call so that the inner Render returns at the check above. Left
        // set, each Render would start another one without end.
        s_RenderNested = false;
        dynamic_array<::Camera*> none(kMemTempAlloc);
        {
            // The block ends the inner context's life before the inside flag is read below.
            ScriptableRenderContext inner;
            RenderCamerasWithScriptablePipeline(inner, none, nullptr, nullptr);
        }
        // Set again so that the next frame nests as well; the two-frame test depends on it.
        s_RenderNested = true;
        // Read while the outer Render is still running. The nested test expects "outside" here,
        // because the end of the inner call has already cleared the state.
        s_PipelineLog.push_back(IsInsideScriptableRenderCall() ? "inside after the nested call"
                                                               : "outside after the nested call");
    }
    void Dispose(bool disposing) { s_PipelineLog.push_back(disposing ? "dispose" : "finalise"); }
};

// RenderPipelineTests.RecordingPipelineAsset: creates a RecordingPipeline.
struct RecordingPipelineAsset : tr::ScriptedRenderPipelineAsset
{
    OSK_CLASS(tr::ScriptedRenderPipelineAsset);
    tr::ScriptedRenderPipeline* CreatePipeline()
    {
        s_PipelineLog.push_back("create");
        return static_cast<RecordingPipeline*>(osk::AllocateObject(RecordingPipeline::GetClass()));
    }
};

// Both methods are registered as virtual because the engine reaches them through the base class,
// for example from InternalRender. The log stays empty if that dispatch does not arrive here.
OSK_DEFINE_CLASS(RecordingPipeline, TevraEngine::kCoreModuleImageName, "RenderPipelineTests")
{
    OSK_METHOD(Render, "context", "cameras", osk::kVirtual);
    OSK_METHOD(Dispose, "disposing", osk::kVirtual);
}

OSK_DEFINE_CLASS(RecordingPipelineAsset, TevraEngine::kCoreModuleImageName, "RenderPipelineTests")
{
    OSK_METHOD(CreatePipeline, osk::kVirtual);
}
} // namespace renderpipelinetests

namespace
{
namespace tr = TevraEngine::Rendering;
using renderpipelinetests::RecordingPipelineAsset;
using renderpipelinetests::s_PipelineLog;

// Joins the lines with "; " and empties the log, so "create" and "dispose" read as "create;
// dispose" and a second call straight after gives an empty string. Call it once per check.
std::string RenderPipelineLogText()
{
    std::string text;
    for (const std::string& line : s_PipelineLog)
        text += (text.empty() ? "" : "; ") + line;
    s_PipelineLog.clear();
    return text;
}

class RenderPipelineScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        // The log and the nesting flag are statics that outlive a test, so a test that stopped
        // early could otherwise leave them set for the next one.
        s_PipelineLog.clear();
        renderpipelinetests::s_RenderNested = false;
    }
    void TearDown() override
    {
        // Runs while the engine objects still exist. It may log a "dispose" of its own, which is
        // why the log is cleared after it and not before.
        tr::RenderPipelineManager::CleanupRenderPipeline();
        s_PipelineLog.clear();
        EngineObjectsTest::TearDown();
    }
    RecordingPipelineAsset* MakeAsset()
    {
        return TevraEngine::ScriptableObject::CreateInstance<RecordingPipelineAsset>();
    }
};

TEST_F(RenderPipelineScriptTest, TheDefaultFeatureTableFallsBackToMixedModeTwoAndRefusesLightmapModeTwo)
{
    tr::RenderPipelineManager::CleanupRenderPipeline();
    tr::SupportedRenderingFeatures::set_active(nullptr);
    // No expected answer is -1, so a query that writes nothing through the address fails the
    // check.
    int32_t fallback = -1;
    tr::SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&fallback));
    EXPECT_EQ(fallback, 2);
    struct Case
    {
        void (*query)(int32_t, intptr_t);
        int32_t value;
        uint8_t expected;
    };
    const Case cases[] = {
        {&tr::SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, 1, 1},
        {&tr::SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef, 8, 0},
        {&tr::SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, 2, 1},
        {&tr::SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef, 3, 0},
        {&tr::SupportedRenderingFeatures::IsLightmapsModeSupportedByRef, 1, 1},
        {&tr::SupportedRenderingFeatures::IsLightmapsModeSupportedByRef, 2, 0},
    };
    for (const Case& c : cases)
    {
        // 0xAA is neither 0 nor 1, so an answer byte that was left unwritten fails for both
        // expected values.
        uint8_t answer = 0xAA;
        c.query(c.value, reinterpret_cast<intptr_t>(&answer));
        EXPECT_EQ(answer, c.expected) << c.value;
    }

    // A table whose default mode it supports falls back to that mode; without the baked type no
    // mixed mode is supported at all.
    tr::SupportedRenderingFeatures* table = tr::SupportedRenderingFeatures::get_active();
    // The mode is stored under one number and answered under another: 2 in this field gives a
    // fallback of 1.
    table->m_DefaultMixedLightingModes = 2;
    tr::SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&fallback));
    EXPECT_EQ(fallback, 1);
    table->m_DefaultMixedLightingModes = 0;
    // Leaves the table with bake type 1 alone. With no default mode either, the fallback ends at 0
    // instead of the 2 seen at the start.
    table->m_LightmapBakeTypes = 1;
    tr::SupportedRenderingFeatures::FallbackMixedLightingModeByRef(reinterpret_cast<intptr_t>(&fallback));
    EXPECT_EQ(fallback, 0);
    // The active table is shared by all tests, so the edited one is dropped here.
    tr::SupportedRenderingFeatures::set_active(nullptr);
}

TEST_F(RenderPipelineScriptTest, OneAssetPreparedTwiceCreatesOnePipelineAndAnotherDisposesItFirst)
{
    RecordingPipelineAsset* first = MakeAsset();
    RecordingPipelineAsset* second = MakeAsset();
    ASSERT_NE(first, nullptr);
    tr::RenderPipelineManager::PrepareRenderPipeline(first);
    tr::ScriptedRenderPipeline* pipeline = tr::RenderPipelineManager::get_currentPipeline();
    // The same asset again must keep the pipeline it has; a second creation would make the log
    // "create; create".
    tr::RenderPipelineManager::PrepareRenderPipeline(first);
    EXPECT_EQ(RenderPipelineLogText(), "create");
    EXPECT_EQ(tr::RenderPipelineManager::get_currentPipeline(), pipeline);

    tr::RenderPipelineManager::PrepareRenderPipeline(second);
    EXPECT_EQ(RenderPipelineLogText(), "dispose; create");
    // Disposal marks the script object and does not free it, so the old pointer can still be read
    // for its flag.
    EXPECT_TRUE(pipeline->m_Disposed);
    EXPECT_NE(tr::RenderPipelineManager::get_currentPipeline(), pipeline);

    tr::RenderPipelineManager::CleanupRenderPipeline();
    tr::RenderPipelineManager::CleanupRenderPipeline();
    EXPECT_EQ(RenderPipelineLogText(), "dispose") << "a second clean-up finds nothing to dispose";
    EXPECT_EQ(tr::RenderPipelineManager::get_currentPipeline(), nullptr);
}

TEST_F(RenderPipelineScriptTest, ADisposedPipelineRefusesToRender)
{
    RecordingPipelineAsset* asset = MakeAsset();
    tr::RenderPipelineManager::PrepareRenderPipeline(asset);
    tr::ScriptedRenderPipeline* pipeline = tr::RenderPipelineManager::get_currentPipeline();
    // Disposes the pipeline without going through the manager, which is how a disposed pipeline
    // can still be handed to InternalRender.
    tr::ScriptedRenderPipeline::DisposePipeline(pipeline);
    bool raised = false;
    try
    {
        tr::ScriptedRenderPipeline::InternalRender(pipeline, tr::ScriptableRenderContext{1}, nullptr);
    }
    catch (const osk::ScriptException&)
    {
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(RenderPipelineLogText(), "create; dispose") << "no render";
}

class RenderPipelineEngineTest : public RenderPipelineScriptTest
{
protected:
    void SetUp() override
    {
        RenderPipelineScriptTest::SetUp();
        // Installs settings only if none exist yet, so settings that are already there are used as
        // they are.
        if (GetGraphicsSettingsPtr() == nullptr)
            m_Settings.Install();
    }
    void TearDown() override
    {
        // The settings may outlive this test, while the asset's native object belongs to it. The
        // reference is therefore cleared before the slot is removed and before the base tear-down.
        if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
            settings->SetCustomRenderPipeline(PPtr<ScriptBehaviour>());
        m_Settings.Remove();
        RenderPipelineScriptTest::TearDown();
    }
    void UseAsset(RecordingPipelineAsset* asset)
    {
        // The script object keeps its native object's address as an integer in m_CachedPtr. The
        // asset must be non-null, as nothing here checks it.
        GetGraphicsSettings().SetCustomRenderPipeline(
            PPtr<ScriptBehaviour>(static_cast<ScriptBehaviour*>(reinterpret_cast<::Object*>(asset->m_CachedPtr))));
    }
    ::Camera& MakeCamera(const char* name)
    {
        return *static_cast<::Camera*>(AddComponent(*MakeGameObject(name), "Camera"));
    }

    TestManagerSlot<GraphicsSettings> m_Settings{ManagerContext::kGraphicsSettings};
};

TEST_F(RenderPipelineEngineTest, WithoutAnAssetTheBuiltInLoopsRenderAndNoContextIsMade)
{
    MakeCamera("Main");
    EXPECT_FALSE(UsesScriptableRenderPipeline());
    LogCapture capture;
    GetRenderManager().RenderOffscreenCameras();
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(RenderPipelineLogText(), "");
    // A context looks for its blit shader, which this scene lacks.
    EXPECT_FALSE(capture.Contains("Unable to use Blit")) << capture.Text();
}

TEST_F(RenderPipelineEngineTest, ThePipelineAssetReceivesBothCameraLists)
{
    MakeCamera("Main");
    MakeCamera("Second");
    UseAsset(MakeAsset());
    ASSERT_TRUE(UsesScriptableRenderPipeline());
    LogCapture capture;
    GetRenderManager().RenderOffscreenCameras();
    // The missing "create" also shows that naming an asset in the settings does not make a
    // pipeline; that waits for the first list handed over.
    EXPECT_EQ(RenderPipelineLogText(), "") << "no off-screen camera: the pipeline is not called";
    EXPECT_FALSE(capture.Contains("Unable to use Blit")) << "and no context is made";
    GetRenderManager().RenderCameras(0, nullptr, nullptr);
    EXPECT_EQ(RenderPipelineLogText(), "create; render 2 with a context");
    EXPECT_TRUE(capture.Contains("Unable to use Blit. Shader is not yet initialized!")) << capture.Text();
    // The pipeline made for display 0 is kept, so "create" does not appear again, and it is called
    // even though neither camera is on display 1.
    GetRenderManager().RenderCameras(1, nullptr, nullptr);
    EXPECT_EQ(RenderPipelineLogText(), "render 0 with a context") << "other displays: an empty list";
}

TEST_F(RenderPipelineEngineTest, ANestedRenderIsLoggedOnceAcrossFramesAndStillRuns)
{
    UseAsset(MakeAsset());
    renderpipelinetests::s_RenderNested = true;
    LogCapture capture;
    // The scene has no cameras, so outer and nested renders both log 0. A second frame is needed
    // to show that the error is not repeated.
    for (int frame = 0; frame < 2; ++frame)
        GetRenderManager().RenderCameras(0, nullptr, nullptr);
    const std::string error =
        "Recursive rendering is not supported in SRP (are you calling Camera.Render from within a render pipeline?).";
    const std::string text = capture.Text();
    ASSERT_NE(text.find(error), std::string::npos) << text;
    // The first and the last position agree only if the text occurs exactly once.
    EXPECT_EQ(text.find(error), text.rfind(error)) << "once across frames";
    // Each frame adds three lines: the outer render, the nested one and the state after it. With
    // the single "create" that makes seven.
    EXPECT_EQ(RenderPipelineLogText(),
              "create; render 0 with a context; render 0 with a context; outside after the nested call; "
              "render 0 with a context; render 0 with a context; outside after the nested call");
    EXPECT_FALSE(IsInsideScriptableRenderCall());
}

TEST_F(RenderPipelineEngineTest, DefaultMaterialsComeFromTheAssetAndIndexEightFromNowhere)
{
    // RecordingPipelineAsset overrides nothing but CreatePipeline, so the material answers are
    // those of the base class.
    UseAsset(MakeAsset());
    for (int index : {-1, 0, 7, 8})
        EXPECT_EQ(GetPipelineDefaultMaterial(index), nullptr) << index << ": the base asset answers null";
    EXPECT_EQ(RenderPipelineLogText(), "") << "no getter creates the pipeline";
}
} // namespace
