#pragma once
// For tests that play sounds: a kit on the manual output (it mixes only when the test advances
// it, at a low rate to keep long clips cheap) and clips whose sound is silence of a given length
// in a small sample bank written to a temporary folder.
//
//   SampleBankClipsForTests sounds;            // after the object model has started
//   AudioClip* clip = sounds.MakeClip(2.0f);
//   ... play it ...
//   sounds.Advance(2.1);                       // mixes 2.1 s and runs the audio update
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Testing/TestManagerSlot.h"

class SampleBankClipsForTests
{
public:
    static constexpr int kRate = 8000;

    SampleBankClipsForTests()
    {
        AudioManager& audio = m_Manager.Install();
        audio.m_SampleRate = kRate;
        m_Started = audio.InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL);
        static int s_Folders = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("sample-bank-clips-" + std::to_string(::getpid()) + "-" + std::to_string(++s_Folders));
        std::filesystem::create_directories(m_Folder);
    }
    ~SampleBankClipsForTests()
    {
        for (int32_t id : m_Clips)
            if (Object* clip = Object::IDToPointer(id))
                DestroySingleObject(clip);
        m_Manager.Remove();
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    SampleBankClipsForTests(const SampleBankClipsForTests&) = delete;
    SampleBankClipsForTests& operator=(const SampleBankClipsForTests&) = delete;

    bool Started() const { return m_Started; }
    AudioManager& Audio() { return *m_Manager.Get(); }

    // A mono 16-bit clip, loaded: silence, or a constant level for a clip a mix should hold.
    AudioClip* MakeClip(float seconds, int16_t level = 0)
    {
        const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
        SampleBankToWrite bank;
        bank.codec = FMOD_SOUND_FORMAT_PCM16;
        SampleBankSampleToWrite sample;
        sample.rate = kRate;
        sample.frames = frames;
        sample.data = SampleBankPcm16Bytes(std::vector<int16_t>(frames, level));
        bank.samples.push_back(sample);
        const std::vector<uint8_t> bytes = WriteSampleBank(bank);
        const std::string path = (m_Folder / ("clip-" + std::to_string(m_Clips.size()) + ".resource")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        StreamedResource resource;
        resource.m_Source = path.c_str();
        resource.m_Size = bytes.size();
        clip->SetSettings(0, 1, kRate, seconds, true, false);
        clip->SetResource(resource, 0);
        clip->LoadAudioData();
        m_Clips.push_back(clip->GetInstanceID());
        return clip;
    }
    // Runs the audio update (which starts queued sources), mixes `seconds` of output and runs the
    // update again (which ends the sounds that have finished).
    void Advance(double seconds)
    {
        Audio().Update();
        Audio().GetFMODSystem()->mixManual(nullptr, static_cast<unsigned int>(seconds * Audio().GetOutputSampleRate()));
        Audio().Update();
    }

    // Like Advance, keeping the mix: the largest magnitude of its samples.
    float AdvancePeak(double seconds)
    {
        Audio().Update();
        const unsigned int frames = static_cast<unsigned int>(seconds * Audio().GetOutputSampleRate());
        std::vector<float> mix(size_t(frames) * 8);
        Audio().GetFMODSystem()->mixManual(mix.data(), frames);
        Audio().Update();
        float peak = 0.0f;
        for (float sample : mix)
            peak = std::max(peak, sample < 0.0f ? -sample : sample);
        return peak;
    }

private:
    TestManagerSlot<AudioManager> m_Manager{ManagerContext::kAudioManager};
    std::filesystem::path m_Folder;
    std::vector<int32_t> m_Clips;
    bool m_Started = false;
};
