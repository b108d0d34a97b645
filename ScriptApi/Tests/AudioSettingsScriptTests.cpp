// OnAudioConfigurationChanged as script code sees it: raised after output resets, with the
// recursion guard for handlers that reset the output themselves.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/fmod.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TestManagerSlot.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/AudioModule/AudioSettings.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace
{
// Each output reset raises OnAudioConfigurationChanged, and the tests check that a handler which
// resets the output again cannot recurse without end. The handler notes the manager's callback
// depth and the device flag in static vectors, then calls ResetOutput, which leads back into the
// handler. The fixture installs an audio manager for each test and detaches the handler
// afterwards, because the event is static and would carry over.
std::vector<int> s_ConfigurationCallDepths;
std::vector<bool> s_ConfigurationDeviceFlags;
osk::Method* s_ConfigurationResettingHandler = nullptr;
} // namespace

namespace audiosettingsscripttests
{
// Outside the anonymous namespace: no test names the class, which its declaration defines.
struct ConfigurationHandlers : osk::Object
{
    OSK_CLASS(osk::Object);
    // Resets the output each time it hears of a change, as a careless handler would.
    static void ResetEveryTime(bool deviceWasChanged)
    {
        AudioManager& manager = GetAudioManager();
        // Noted before the reset below, which can enter this method again; the entries therefore
        // appear in the order the calls began.
        s_ConfigurationCallDepths.push_back(manager.GetConfigurationCallbackDepth());
        s_ConfigurationDeviceFlags.push_back(deviceWasChanged);
        manager.ResetOutput();
    }
};

OSK_DEFINE_CLASS(ConfigurationHandlers, TevraEngine::kAudioModuleImageName, "AudioSettingsScriptTests")
{
    OSK_METHOD(ResetEveryTime, "deviceWasChanged");
    s_ConfigurationResettingHandler = d.Builder().GetClass()->methods[0];
}
} // namespace audiosettingsscripttests

namespace
{
class AudioSettingsScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {TevraEngine::kAudioModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_ConfigurationCallDepths.clear();
        s_ConfigurationDeviceFlags.clear();
        ASSERT_TRUE(m_Audio.Install().InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
    }
    void TearDown() override
    {
        // Cleared before the manager is removed, so nothing later in the teardown or in another
        // test can reach this handler.
        TevraEngine::AudioSettings::OnAudioConfigurationChanged = nullptr;
        m_Audio.Remove();
        EngineObjectsTest::TearDown();
    }
    TestManagerSlot<AudioManager> m_Audio{ManagerContext::kAudioManager};
};

TEST_F(AudioSettingsScriptTest, AHandlerThatResetsTheOutputIsStoppedAfterTwoNestedCalls)
{
    TevraEngine::AudioSettings::OnAudioConfigurationChanged =
        static_cast<TevraEngine::AudioSettingsConfigurationChangeHandler*>(osk::NewDelegate(
            TevraEngine::AudioSettingsConfigurationChangeHandler::GetClass(), nullptr, s_ConfigurationResettingHandler));
    LogCapture capture;
    GetAudioManager().ResetOutput();
    // The outer call runs at depth 1 and its reset brings a second at depth 2. That one resets
    // too, but a third call is refused with the logged message.
    EXPECT_EQ((std::vector<int>{1, 2}), s_ConfigurationCallDepths);
    // The resets come from code and not from a device change, so the flag is false both times.
    EXPECT_EQ((std::vector<bool>{false, false}), s_ConfigurationDeviceFlags);
    EXPECT_TRUE(capture.Contains("It appears that OnAudioConfigurationChanged is being called recursively and therefore "
                                 "the calls have been aborted after two recursions."));
    // The depth must return to 0 after an abort, or later changes would start part way to the
    // limit.
    EXPECT_EQ(0, GetAudioManager().GetConfigurationCallbackDepth());
    EXPECT_FALSE(GetAudioManager().IsConfigurationChangePending());
    EXPECT_NE(nullptr, GetAudioManager().GetFMODSystem()) << "the kit runs after the last reset";
}

TEST_F(AudioSettingsScriptTest, WithoutAHandlerTheNoticeDoesNothing)
{
    LogCapture capture;
    // The event holds no delegate here, so the reset must neither fail nor count as a callback.
    GetAudioManager().ResetOutput();
    EXPECT_FALSE(capture.Contains("recursively"));
    EXPECT_EQ(0, GetAudioManager().GetConfigurationCallbackDepth());
}
} // namespace
