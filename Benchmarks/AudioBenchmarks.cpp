// The audio kit's mixing against a plain loop doing the same work: 64 mono 16-bit voices at
// rates other than the output's (linear resampling), each with its own volume and equal-power
// pan, summed into one stereo block of 1024 frames at 48000 Hz. Both report frames per second;
// the kit should stay within 1.2x of the loop.
#include <cmath>
#include <cstdint>
#include <vector>
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/AudioKit/fmod.h"

namespace
{
constexpr int kVoices = 64;
constexpr unsigned int kBlock = 1024;
constexpr unsigned int kSoundFrames = 48000;

struct VoiceSetup
{
    float frequency;
    float volume;
    float pan;
};

std::vector<VoiceSetup> MakeVoices()
{
    std::vector<VoiceSetup> voices;
    uint32_t state = 12345;
    for (int i = 0; i < kVoices; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const float frequency = 22050.0f + static_cast<float>(state % 30000u); // never the output's rate
        voices.push_back({frequency, 0.1f + 0.01f * static_cast<float>(i % 10), -1.0f + 2.0f * static_cast<float>(i) / kVoices});
    }
    return voices;
}

std::vector<int16_t> MakeTone()
{
    std::vector<int16_t> pcm(kSoundFrames);
    for (unsigned int i = 0; i < kSoundFrames; ++i)
        pcm[i] = static_cast<int16_t>(std::lrint(12000.0 * std::sin(i * 0.0575)));
    return pcm;
}

void BM_KitMixesResampledVoices(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
    system->setSoftwareChannels(kVoices);
    system->init(kVoices, FMOD_INIT_NORMAL, nullptr);
    const std::vector<int16_t> pcm = MakeTone();
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = kSoundFrames * 2;
    info.numchannels = 1;
    info.defaultfrequency = 48000;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    FMOD::Sound* sound = nullptr;
    system->createSound(reinterpret_cast<const char*>(pcm.data()), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL, &info, &sound);
    for (const VoiceSetup& voice : MakeVoices())
    {
        FMOD::Channel* channel = nullptr;
        system->playSound(sound, nullptr, true, &channel);
        channel->setFrequency(voice.frequency);
        channel->setVolume(voice.volume);
        channel->setPan(voice.pan);
        channel->setPaused(false);
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        system->mixManual(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
    system->release();
}
BENCHMARK(BM_KitMixesResampledVoices);

// The same mix written out directly: per voice, linear interpolation at a fractional step with
// looping, times constant equal-power gains, added into the stereo block.
void BM_PlainLoopMixesResampledVoices(benchmark::State& state)
{
    const std::vector<int16_t> pcm = MakeTone();
    const std::vector<VoiceSetup> setups = MakeVoices();
    struct Voice
    {
        double position = 0.0;
        double step;
        float left, right;
    };
    std::vector<Voice> voices;
    for (const VoiceSetup& setup : setups)
    {
        const float angle = (setup.pan + 1.0f) * 0.78539816f;
        voices.push_back({0.0, setup.frequency / 48000.0, setup.volume * std::cos(angle), setup.volume * std::sin(angle)});
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        std::fill(out.begin(), out.end(), 0.0f);
        for (Voice& voice : voices)
        {
            for (unsigned int i = 0; i < kBlock; ++i)
            {
                const unsigned int index = static_cast<unsigned int>(voice.position);
                const float frac = static_cast<float>(voice.position - index);
                const unsigned int next = index + 1 < kSoundFrames ? index + 1 : 0;
                const float a = pcm[index] / 32768.0f;
                const float sample = a + (pcm[next] / 32768.0f - a) * frac;
                out[2 * i] += sample * voice.left;
                out[2 * i + 1] += sample * voice.right;
                voice.position += voice.step;
                if (voice.position >= kSoundFrames)
                    voice.position -= kSoundFrames;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}
BENCHMARK(BM_PlainLoopMixesResampledVoices);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
