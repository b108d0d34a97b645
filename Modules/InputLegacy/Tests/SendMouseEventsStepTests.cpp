// The legacy input module's mouse-event step calls the scripts through the module's table.
#include <gtest/gtest.h>
#include "Modules/InputLegacy/InputLegacyModule.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/InputLegacyScriptingClasses.h"
#include "Runtime/Scripting/Tests/ModuleTestImages.h"
#include "Runtime/Testing/LogCapture.h"

using namespace managertests;

namespace
{
// Build settings whose scripts handle mouse events, in the manager context while alive.
class MouseEventsBuild
{
public:
    // m_Previous is declared before m_Build, so the old manager is noted before the new one is
    // created.
    MouseEventsBuild() : m_Previous(GetBuildSettingsPtr()), m_Build(CreateObjectFromCode<BuildSettings>())
    {
        m_Build->usesOnMouseEvents = true;
        SetManagerInContext(ManagerContext::kBuildSettings, m_Build);
    }
    ~MouseEventsBuild()
    {
        // The context is switched back before the object goes, so it never points at destroyed
        // settings.
        SetManagerInContext(ManagerContext::kBuildSettings, m_Previous);
        DestroySingleObject(m_Build);
    }
    // A copy would restore the context and destroy m_Build a second time.
    MouseEventsBuild(const MouseEventsBuild&) = delete;
    MouseEventsBuild& operator=(const MouseEventsBuild&) = delete;
    BuildSettings& Get() { return *m_Build; }

private:
    BuildSettings* m_Previous;
    BuildSettings* m_Build;
};
} // namespace

TEST_F(ModuleImagesTest, TheMouseEventStepCallsTheScriptsWhileTheBuildUsesMouseEvents)
{
    MouseEventsBuild build;
    // The step is expected to call the scripts only in a playing world, so the test stops here
    // otherwise.
    ASSERT_TRUE(IsWorldPlayingThisFrame());
    SendMouseEventsStep();
    EXPECT_EQ(std::vector<int32_t>{1}, GetSendMouseEventsCalls());
    build.Get().usesOnMouseEvents = false;
    SendMouseEventsStep();
    // The list keeps the earlier call, so a size still at 1 means the second step added none.
    EXPECT_EQ(1u, GetSendMouseEventsCalls().size());
}

TEST_F(LoadedManagerTest, TheMouseEventStepWithoutItsScriptMethodStaysQuietEveryFrame)
{
    MouseEventsBuild build;
    (void)GetInputLegacyScriptingClasses(); // the build reports the missing methods, once
    GetSendMouseEventsCalls().clear();
    // The capture starts after the one-time report above, so only what the steps log can fill it.
    LogCapture capture;
    // Three frames would expose a message repeated per step.
    for (int frame = 0; frame < 3; ++frame)
        SendMouseEventsStep();
    EXPECT_EQ("", capture.Text());
    EXPECT_TRUE(GetSendMouseEventsCalls().empty());
}
