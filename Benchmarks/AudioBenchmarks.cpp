// The audio kit's mixing against a plain loop doing the same work: 64 mono 16-bit voices at
// rates other than the output's (linear resampling), each with its own volume and equal-power
// pan, summed into one stereo block of 1024 frames at 48000 Hz. Both report frames per second;
// the kit should stay within 1.2x of the loop. Each run first checks that the two mixes agree.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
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

// The kit's system with the 64 voices playing; Mix writes the next block.
struct KitMix
{
    FMOD::System* system = nullptr;
    FMOD::Sound* sound = nullptr;
    std::vector<int16_t> pcm = MakeTone();

    KitMix()
    {
        FMOD::System_Create(&system);
        system->setOutput(FMOD_OUTPUTTYPE_MANUAL);
        system->setSoftwareChannels(kVoices);
        system->init(kVoices, FMOD_INIT_NORMAL, nullptr);
        FMOD_CREATESOUNDEXINFO info{};
        info.cbsize = sizeof(info);
        info.length = kSoundFrames * 2;
        info.numchannels = 1;
        info.defaultfrequency = 48000;
        info.format = FMOD_SOUND_FORMAT_PCM16;
        system->createSound(reinterpret_cast<const char*>(pcm.data()), FMOD_OPENMEMORY | FMOD_OPENRAW | FMOD_LOOP_NORMAL,
                            &info, &sound);
        for (const VoiceSetup& voice : MakeVoices())
        {
            FMOD::Channel* channel = nullptr;
            system->playSound(sound, nullptr, true, &channel);
            channel->setFrequency(voice.frequency);
            channel->setVolume(voice.volume);
            channel->setPan(voice.pan);
            channel->setPaused(false);
        }
    }
    ~KitMix() { system->release(); }
    KitMix(const KitMix&) = delete;
    KitMix& operator=(const KitMix&) = delete;

    void Mix(float* out) { system->mixManual(out, kBlock); }
};

// The same mix written out directly: per voice, linear interpolation at a fractional step with
// looping, times constant equal-power gains, added into the stereo block.
struct PlainMix
{
    struct Voice
    {
        double position = 0.0;
        double step;
        float left, right;
    };
    std::vector<int16_t> pcm = MakeTone();
    std::vector<Voice> voices;

    PlainMix()
    {
        for (const VoiceSetup& setup : MakeVoices())
        {
            const float angle = (setup.pan + 1.0f) * 0.78539816f;
            voices.push_back({0.0, setup.frequency / 48000.0, setup.volume * std::cos(angle), setup.volume * std::sin(angle)});
        }
    }

    void Mix(float* out)
    {
        std::fill(out, out + 2 * kBlock, 0.0f);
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
    }
};

// Both mixes from their start over enough blocks for every voice to wrap round its sound at least
// once: an empty string when every sample agrees within kSampleTolerance (the two sum the voices
// in their own orders), else the first sample that does not. Each timed run checks before it
// starts, so neither figure stands for a mix the other did not make.
constexpr unsigned int kCheckedBlocks = 112;
constexpr float kSampleTolerance = 1.0e-5f;

std::string MixesDisagree()
{
    KitMix kit;
    PlainMix plain;
    std::vector<float> a(kBlock * 2), b(kBlock * 2);
    double energy = 0.0;
    for (unsigned int block = 0; block < kCheckedBlocks; ++block)
    {
        kit.Mix(a.data());
        plain.Mix(b.data());
        for (size_t i = 0; i < a.size(); ++i)
        {
            energy += double(b[i]) * double(b[i]);
            if (!(std::fabs(a[i] - b[i]) <= kSampleTolerance))
                return "the kit's mix and the plain loop's differ at block " + std::to_string(block) + ", sample " +
                       std::to_string(i) + ": " + std::to_string(a[i]) + " against " + std::to_string(b[i]);
        }
    }
    return energy > 0.0 ? std::string() : std::string("both mixes are silent");
}

// One block a run from a fresh mixer, after the check.
template <class Mixer>
void MixResampledVoices(benchmark::State& state)
{
    if (const std::string disagreement = MixesDisagree(); !disagreement.empty())
    {
        state.SkipWithError(disagreement.c_str());
        return;
    }
    Mixer mixer;
    std::vector<float> out(kBlock * 2);
    for (auto _ : state)
    {
        mixer.Mix(out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
}

void BM_KitMixesResampledVoices(benchmark::State& state)
{
    MixResampledVoices<KitMix>(state);
}
BENCHMARK(BM_KitMixesResampledVoices);

void BM_PlainLoopMixesResampledVoices(benchmark::State& state)
{
    MixResampledVoices<PlainMix>(state);
}
BENCHMARK(BM_PlainLoopMixesResampledVoices);
} // namespace

int main(int argc, char** argv)
{
    return RunRuntimeBenchmarks(argc, argv);
}
