// Frame settings scripts change: the target frame rate handed to the shell, the callbacks that
// run ahead of rendering in their order, the quality level chosen within the project's levels
// and recorded in the preferences, and the system size of a display the shell knows.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Collections.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/Monitor.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenShellHooks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/Graphics/DisplayBindings.h"
#include "Runtime/Input/TargetFrameRate.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TemporaryFolderTest.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/BeforeRenderCallbacks.h"
#include "ScriptApi/CoreModule/QualitySettings.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"

using TevraEngine::Application;
using TevraEngine::BeforeRenderCallbacks;
using TevraEngine::Events::ListenerAction;

namespace
{
std::vector<int> s_FramerateChanges;
void RecordFramerateChange(int framesPerSecond)
{
    s_FramerateChanges.push_back(framesPerSecond);
}

std::vector<int32_t> s_Rendered;

struct Callback : osk::Object
{
    OSK_CLASS(osk::Object);
    int32_t m_Number;
    void Render();
};

ListenerAction* s_Late = nullptr; // registered by callback 100 while the callbacks run

void Callback::Render()
{
    s_Rendered.push_back(m_Number);
    if (m_Number == 100 && s_Late != nullptr)
    {
        BeforeRenderCallbacks::Register(s_Late, 1000);
        s_Late = nullptr;
    }
    if (m_Number < 0)
        osk::RaiseInvalidOperationException("render failed");
}
OSK_DEFINE_CLASS(Callback, "FrameSettingsTests.dll", "FrameTests")
{
    OSK_FIELD(m_Number);
    OSK_METHOD(Render);
}

ListenerAction* NewCallback(int32_t number)
{
    Callback* target = static_cast<Callback*>(osk::AllocateObject(Callback::GetClass()));
    target->m_Number = number;
    return static_cast<ListenerAction*>(
        osk::CreateDelegate(ListenerAction::GetClass(), target, Callback::GetClass()->methods.back()));
}

class BeforeRenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, Callback::GetClass()) << "the test image was not defined";
        s_Rendered.clear();
        ASSERT_EQ(0, BeforeRenderCallbacks::GetEntries()->size);
    }
    void TearDown() override
    {
        // The list lives for the process: empty it for the next test.
        osk::ListClear(BeforeRenderCallbacks::GetEntries());
    }
};
} // namespace

TEST(ScriptTargetFrameRate, IsStoredAndHandedToTheShell)
{
    SetTargetFrameRateChangedCallback(&RecordFramerateChange);
    s_FramerateChanges.clear();
    EXPECT_EQ(-1, Application::get_targetFrameRate()) << "none asked for at start";
    Application::set_targetFrameRate(60);
    EXPECT_EQ(60, Application::get_targetFrameRate());
    EXPECT_EQ(60, GetTargetFrameRate());
    Application::set_targetFrameRate(0);
    EXPECT_EQ(0, Application::get_targetFrameRate());
    EXPECT_EQ((std::vector<int>{60, 0}), s_FramerateChanges);

    // Without a shell the value is still kept.
    SetTargetFrameRateChangedCallback(nullptr);
    Application::set_targetFrameRate(-1);
    EXPECT_EQ(-1, Application::get_targetFrameRate());
    EXPECT_EQ((std::vector<int>{60, 0}), s_FramerateChanges);
}

TEST_F(BeforeRenderTest, CallbacksRunInTheOrderOfTheirNumbers)
{
    // Nothing registered: the lock is taken and released, nothing runs.
    Application::InvokeOnBeforeRender();
    EXPECT_TRUE(s_Rendered.empty());
    EXPECT_FALSE(osk::MonitorIsEnteredByCurrentThread(BeforeRenderCallbacks::GetEntries()));

    ListenerAction* second = NewCallback(2);
    BeforeRenderCallbacks::Register(NewCallback(5), 10);
    BeforeRenderCallbacks::Register(NewCallback(1), -3);
    BeforeRenderCallbacks::Register(NewCallback(6), 10);
    BeforeRenderCallbacks::Register(second, 0);
    BeforeRenderCallbacks::Register(NewCallback(3), 0);
    // An entry without a callback is skipped.
    const BeforeRenderCallbacks::Entry empty = {20, nullptr};
    osk::ListAdd(BeforeRenderCallbacks::GetEntries(), &empty);
    osk::Collect();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3, 5, 6}), s_Rendered);

    // Removal by target and method: an equal delegate removes it.
    BeforeRenderCallbacks::Unregister(
        static_cast<ListenerAction*>(osk::NewDelegate(ListenerAction::GetClass(), second->target, second->method)));
    s_Rendered.clear();
    Application::InvokeOnBeforeRender();
    EXPECT_EQ((std::vector<int32_t>{1, 3, 5, 6}), s_Rendered);
    EXPECT_EQ("System.ArgumentNullException",
              CatchScriptException([] { BeforeRenderCallbacks::Register(nullptr, 0); }).className);
}

TEST_F(BeforeRenderTest, ACallbackAddedWhileTheyRunRunsInTheSamePassAndAFailureReleasesTheLock)
{
    BeforeRenderCallbacks::Register(NewCallback(100), 0);
    s_Late = NewCallback(7);
    Application::InvokeOnBeforeRender();
    EXPECT_EQ((std::vector<int32_t>{100, 7}), s_Rendered);

    BeforeRenderCallbacks::Register(NewCallback(-1), 500);
    s_Rendered.clear();
    const RaisedScriptException raised = CatchScriptException([] { Application::InvokeOnBeforeRender(); });
    EXPECT_EQ("System.InvalidOperationException", raised.className);
    EXPECT_EQ((std::vector<int32_t>{100, -1}), s_Rendered) << "the callbacks after the failing one do not run";
    EXPECT_FALSE(osk::MonitorIsEnteredByCurrentThread(BeforeRenderCallbacks::GetEntries()));
}

namespace
{
// The engine's hook through the core script classes of a loaded scripting manager.
class BeforeRenderHookTest : public EngineObjectsTest
{
protected:
    void TearDown() override
    {
        osk::ListClear(BeforeRenderCallbacks::GetEntries());
        EngineObjectsTest::TearDown();
    }
};
} // namespace

TEST_F(BeforeRenderHookTest, TheEnginesFrameHookRunsTheCallbacks)
{
    s_Rendered.clear();
    BeforeRenderCallbacks::Register(NewCallback(4), 0);
    BeforeRenderCallbacks::Register(NewCallback(3), -1);
    EXPECT_TRUE(InvokeApplicationBeforeRender());
    EXPECT_EQ((std::vector<int32_t>{3, 4}), s_Rendered);
}

namespace
{
class ScriptQualityTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        MakeFolder("home");
        MakeFolder("Game.app");
        WriteFile("Game.app/Info.plist", "{\"CFBundleIdentifier\": \"com.example.mechs\"}");
        ASSERT_TRUE(foundation::SetHomeDirectory(PathOf("home").c_str()));
        ASSERT_TRUE(NSBundle::SetMainBundlePath(PathOf("Game.app").c_str()));
        StartObjectModelForTests();
        m_Saved = GetManagerContext().m_Managers[ManagerContext::kQualitySettings];
        m_Quality = CreateObjectFromCode<::QualitySettings>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kQualitySettings, m_Quality));
        std::vector<::QualitySettings::QualitySetting> levels(3);
        levels[0].antiAliasing = 0;
        levels[1].antiAliasing = 4;
        levels[2].antiAliasing = 8;
        m_Quality->SetQualityLevels(levels);
    }
    void TearDown() override
    {
        GetManagerContext().m_Managers[ManagerContext::kQualitySettings] = m_Saved;
        DestroySingleObject(m_Quality);
        foundation::SetHomeDirectory(nullptr);
        NSBundle::SetMainBundlePath(nullptr);
        TemporaryFolderTest::TearDown();
    }

    Object* m_Saved = nullptr;
    ::QualitySettings* m_Quality = nullptr;
};
} // namespace

TEST_F(ScriptQualityTest, TheLevelIsClampedToTheProjectsLevelsAndRecorded)
{
    struct Case
    {
        int32_t asked;
        int selected;
    };
    const Case cases[] = {{99, 2}, {1, 1}, {-5, 0}, {2, 2}, {0, 0}};
    for (const Case& test : cases)
    {
        TevraEngine::QualitySettings::SetQualityLevel(test.asked, true);
        EXPECT_EQ(test.selected, m_Quality->GetCurrentIndex()) << test.asked;
        EXPECT_EQ(test.selected, PlayerPrefs::GetInt("TevraGraphicsQuality", -1)) << test.asked;
        EXPECT_EQ(test.selected * 4, m_Quality->GetCurrent().antiAliasing) << test.asked;
    }

    // Without expensive changes the anti-aliasing, which rebuilds the surfaces, stays.
    TevraEngine::QualitySettings::SetQualityLevel(2, false);
    EXPECT_EQ(2, m_Quality->GetCurrentIndex());
    EXPECT_EQ(0, m_Quality->GetCurrent().antiAliasing);
    TevraEngine::QualitySettings::SetQualityLevel(2, true);
    EXPECT_EQ(8, m_Quality->GetCurrent().antiAliasing);
}

namespace
{
int s_KnownScreen = 0;
bool FakeSystemExtents(void* nativeDisplay, int* width, int* height)
{
    if (nativeDisplay != &s_KnownScreen)
        return false;
    *width = 2048;
    *height = 1536;
    return true;
}
} // namespace

TEST(ScriptDisplay, SystemExtentsComeFromTheShellsDisplayConnection)
{
    ScreenShellHooks hooks;
    hooks.systemExtents = &FakeSystemExtents;
    SetScreenShellHooks(hooks);
    struct Case
    {
        void* display;
        int32_t width;
        int32_t height;
    };
    int unknown = 0;
    // A null or unregistered display leaves the outputs as they were.
    const Case cases[] = {{&s_KnownScreen, 2048, 1536}, {nullptr, -7, -7}, {&unknown, -7, -7}};
    for (const Case& test : cases)
    {
        int32_t width = -7;
        int32_t height = -7;
        Display_GetSystemExtImpl(test.display, &width, &height);
        EXPECT_EQ(test.width, width);
        EXPECT_EQ(test.height, height);
    }
    SetScreenShellHooks(ScreenShellHooks());
    int32_t width = -7;
    int32_t height = -7;
    Display_GetSystemExtImpl(&s_KnownScreen, &width, &height);
    EXPECT_EQ(-7, width) << "no shell, no display connections";
}
