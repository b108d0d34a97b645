#pragma once
// The object model for each audio test, an audio manager in its slot (made on demand), and the
// kit's test hooks put back afterwards.
#include <gtest/gtest.h>
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        m_Manager.Remove();
        FMOD_SetFailingOutputsForTests(0);
        FMOD_SetDriverCountForTests(-1);
        FMOD_SetFailingDriverSwitchForTests(false);
        FMOD_SetChannelCallLogForTests(nullptr, nullptr);
        FMOD_SetNotReadyPositionsForTests(0);
    }
    AudioManager& InstallManager() { return m_Manager.Install(); }
    // A manager whose kit mixes only when the test asks (the manual output).
    AudioManager& StartManualManager()
    {
        AudioManager& manager = InstallManager();
        EXPECT_TRUE(manager.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL));
        return manager;
    }

    TestManagerSlot<AudioManager> m_Manager{ManagerContext::kAudioManager};
};
