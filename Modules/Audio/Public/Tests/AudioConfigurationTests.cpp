#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// The GUID the kit reports for a driver index.
std::vector<uint8_t> AudioConfigDriverGUID(AudioManager& manager, int index)
{
    FMOD_GUID guid{};
    EXPECT_EQ(FMOD_OK, manager.GetFMODSystem()->getDriverInfo(index, nullptr, 0, &guid));
    std::vector<uint8_t> bytes(16);
    std::memcpy(bytes.data(), &guid, 16);
    return bytes;
}

int AudioConfigCurrentDriver(AudioManager& manager)
{
    int driver = -1;
    manager.GetFMODSystem()->getDriver(&driver);
    return driver;
}

void AudioConfigNotifyFromAnotherThread(unsigned int type)
{
    std::thread kitThread([type] { AudioManager::SystemCallback(nullptr, type, nullptr, nullptr); });
    kitThread.join();
}
} // namespace

TEST_F(AudioManagerTest, SystemNotificationAnswers)
{
    int data = 0;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioManager::SystemCallback(nullptr, 7, nullptr, &data));
    EXPECT_EQ(FMOD_OK, AudioManager::SystemCallback(nullptr, 7, &data, nullptr));
    EXPECT_EQ(FMOD_OK, AudioManager::SystemCallback(nullptr, 12, &data, &data));
    EXPECT_EQ(FMOD_OK, AudioManager::SystemCallback(nullptr, 0, nullptr, nullptr)) << "no manager";
}

TEST_F(AudioManagerTest, ADeviceChangeIsOnlyRecordedOnTheKitThreadAndSelectedByTheNextUpdate)
{
    AudioManager& manager = StartManualManager();
    FMOD_SetDriverCountForTests(2);
    FMOD_SetFailingDriverSwitchForTests(true);
    manager.GetFMODSystem()->mixManual(nullptr, 1000);
    LogCapture capture;
    AudioConfigNotifyFromAnotherThread(0);
    EXPECT_FALSE(capture.Contains("Default audio device was changed")) << "nothing is tried on the kit's thread";
    EXPECT_EQ(1000u, manager.GetDSPClock());

    // The default device cannot be started: the update resets the output instead.
    manager.Update();
    EXPECT_TRUE(capture.Contains("Default audio device was changed, but the audio system failed to initialize it. "
                                 "Attempting to reset sound system."));
    EXPECT_EQ(0u, manager.GetDSPClock()) << "a fresh kit";
    EXPECT_FALSE(manager.IsResetRequested());

    // With no driver at all the notice does nothing.
    capture.Clear();
    FMOD_SetDriverCountForTests(0);
    manager.GetFMODSystem()->mixManual(nullptr, 500);
    AudioConfigNotifyFromAnotherThread(0);
    manager.Update();
    EXPECT_FALSE(capture.Contains("Default audio device was changed"));
    EXPECT_EQ(500u, manager.GetDSPClock());
}

TEST_F(AudioManagerTest, SelectingADeviceByGUID)
{
    AudioManager& manager = StartManualManager();
    FMOD_SetDriverCountForTests(3);
    const std::vector<uint8_t> second = AudioConfigDriverGUID(manager, 1);
    ASSERT_TRUE(manager.SelectOutputDevice(second.data()));
    EXPECT_EQ(1, AudioConfigCurrentDriver(manager));
    EXPECT_EQ(0, std::memcmp(second.data(), manager.GetCurrentDeviceGUID(), 16));
    EXPECT_TRUE(manager.IsConfigurationChangePending());
    manager.DispatchConfigurationChanged();
    EXPECT_FALSE(manager.IsConfigurationChangePending());

    // The current device again: nothing changes.
    EXPECT_TRUE(manager.SelectOutputDevice(second.data()));
    EXPECT_FALSE(manager.IsConfigurationChangePending());

    // A device that fails to start leaves the previous one in place.
    FMOD_SetFailingDriverSwitchForTests(true);
    const std::vector<uint8_t> third = AudioConfigDriverGUID(manager, 2);
    EXPECT_FALSE(manager.SelectOutputDevice(third.data()));
    EXPECT_EQ(1, AudioConfigCurrentDriver(manager));
    FMOD_SetFailingDriverSwitchForTests(false);

    std::vector<uint8_t> unknown(16, 0xAB);
    EXPECT_FALSE(manager.SelectOutputDevice(unknown.data()));
    EXPECT_TRUE(manager.SelectOutputDevice(nullptr)) << "null selects the default";
    EXPECT_EQ(0, AudioConfigCurrentDriver(manager));
}

TEST_F(AudioManagerTest, TheRecorderRendersOnDemandAndAChangeWhileRecordingWaitsWithACopyOfTheGUID)
{
    AudioManager& manager = StartManualManager();
    FMOD_SetDriverCountForTests(2);
    {
        LogCapture capture;
        EXPECT_FALSE(manager.StopRecording());
        EXPECT_TRUE(capture.Contains("Error: AudioRender.Stop() called while system was not recording."));
    }
    ASSERT_TRUE(manager.StartRecording());
    int rate = 0, channels = 0;
    AudioManager::GetRecorderFormat(rate, channels);
    EXPECT_EQ(48000, rate);
    EXPECT_EQ(2, channels);
    EXPECT_EQ(FMOD_OK, manager.GetFMODSystem()->mixManual(nullptr, 256)) << "the recorder's owner asks for frames";

    std::vector<uint8_t> guid = AudioConfigDriverGUID(manager, 1);
    const std::vector<uint8_t> wanted = guid;
    EXPECT_TRUE(manager.SelectOutputDevice(guid.data()));
    EXPECT_EQ(0, AudioConfigCurrentDriver(manager)) << "deferred";
    std::fill(guid.begin(), guid.end(), 0xEE); // the caller's bytes are gone

    EXPECT_TRUE(manager.StopRecording());
    EXPECT_FALSE(manager.IsRecording());
    EXPECT_EQ(1, AudioConfigCurrentDriver(manager));
    EXPECT_EQ(0, std::memcmp(wanted.data(), manager.GetCurrentDeviceGUID(), 16));
    EXPECT_TRUE(manager.IsConfigurationChangePending());
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    manager.GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_MANUAL, output);
}
