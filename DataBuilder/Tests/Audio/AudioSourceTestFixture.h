/*
 * Prepares what the audio source tests share: a manager that mixes on request, a bank file in a
 * temporary folder and a loaded clip that streams from it. A test makes sources through the
 * helpers, starts them, and then moves time forward by mixing frames and updating the manager.
 * Objects made by the helpers are recorded and destroyed before the clip, the manager and the
 * folder they depend on.
 */
#pragma once
// Audio sources over a clip of one second of a constant 0.25 signal (48000 Hz mono 16-bit) in a
// small bank written by DataBuilder, on a manager whose kit mixes only when a test asks.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioSource.h"
#include "Modules/Audio/Public/Tests/AudioTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"

class AudioSourcePlayTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Audio = &StartManualManager();
        // The process id and test name keep tests running side by side out of each other's folder.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("audio-source-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_PCM16;
        SampleBankSampleToWrite sample;
        sample.rate = 48000;
        sample.frames = 48000; // one second
        // 8192 / 32768 gives the 0.25 signal.
        sample.data = SampleBankPcm16Bytes(std::vector<int16_t>(48000, 8192));
        bank.samples.push_back(sample);
        const std::vector<uint8_t> bytes = WriteSampleBank(bank);
        const std::string path = (m_Folder / "sources.resource").string();
        // The temporary stream closes at the end of this statement, so the whole bank is on disk
        // before the clip loads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        m_Clip = CreateObjectFromCode<AudioClip>();
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Size = bytes.size();
        m_Clip->SetSettings(0, 1, 48000, 1.0f, true, false);
        m_Clip->SetResource(resource, 0);
        m_Clip->LoadAudioData();
    }
    void TearDown() override
    {
        // Looked up by instance id, so an object that a test has already destroyed is skipped.
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        DestroySingleObject(m_Clip);
        AudioManagerTest::TearDown();
        std::error_code error;
        // The overload with an error code does not throw, so a failed removal does not fail the
        // test.
        std::filesystem::remove_all(m_Folder, error);
    }
    GameObject& MakeObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        m_Made.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }
    // A source added while its game object is inactive, so that play-on-awake waits for the test.
    AudioSource& MakeSource(const char* name, bool playOnAwake = false)
    {
        GameObject& gameObject = MakeObject(name);
        // Must come before the component is added; in an active object a source with play-on-awake
        // on could start before its clip is set.
        gameObject.Deactivate();
        AudioSource& source = *static_cast<AudioSource*>(AddComponent(gameObject, AudioSource::GetTypeStatic()));
        source.SetClip(PPtr<AudioClip>(m_Clip));
        if (!playOnAwake)
            source.SetPlayOnAwake(false);
        return source;
    }
    // Without an output buffer the mix only moves the DSP clock and the voices forward.
    void Mix(unsigned frames) { ASSERT_EQ(FMOD_OK, m_Audio->GetFMODSystem()->mixManual(nullptr, frames)); }
    uint64_t StartClock(const AudioSource& source)
    {
        unsigned int high = 0, low = 0;
        EXPECT_EQ(FMOD_OK, source.GetChannel()->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low));
        // The clock comes in two 32-bit halves: high 1 and low 5 make 4294967301.
        return (static_cast<uint64_t>(high) << 32) | low;
    }

    AudioManager* m_Audio = nullptr;
    std::filesystem::path m_Folder;
    AudioClip* m_Clip = nullptr;
    // Ids and not pointers, because pointers could outlive their objects.
    std::vector<int32_t> m_Made;
};
