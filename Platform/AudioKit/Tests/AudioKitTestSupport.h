#pragma once
// Kit systems for tests: a manual-output system at 48000 Hz stereo, and sounds made from
// computed samples.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Platform/AudioKit/fmod.h"

namespace audiokit_test
{
// A kit system on the manual output, released at the end of the scope.
struct ManualKit
{
    FMOD::System* system = nullptr;
    explicit ManualKit(int channels = 32, FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_MANUAL)
    {
        EXPECT_EQ(FMOD_OK, FMOD::System_Create(&system));
        EXPECT_EQ(FMOD_OK, system->setOutput(output));
        EXPECT_EQ(FMOD_OK, system->init(channels, FMOD_INIT_NORMAL, nullptr));
    }
    ~ManualKit()
    {
        if (system != nullptr)
            system->release();
    }
    ManualKit(const ManualKit&) = delete;
    ManualKit& operator=(const ManualKit&) = delete;
};

// A mono 16-bit sound of `frames` frames at `rate` whose frame i holds value(i).
template <class Value>
FMOD::Sound* MakeMonoSound(FMOD::System& system, int rate, unsigned int frames, Value value, FMOD_MODE mode = FMOD_2D)
{
    std::vector<int16_t> pcm(frames);
    for (unsigned int i = 0; i < frames; ++i)
        pcm[i] = value(i);
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = frames * 2;
    info.numchannels = 1;
    info.defaultfrequency = rate;
    info.format = FMOD_SOUND_FORMAT_PCM16;
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_OK, system.createSound(reinterpret_cast<const char*>(pcm.data()),
                                          mode | FMOD_OPENMEMORY | FMOD_OPENRAW, &info, &sound));
    return sound;
}

inline int16_t SineSample(unsigned int i, double frequency = 440.0, int rate = 48000)
{
    return static_cast<int16_t>(std::lrint(16384.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
}

inline uint64_t DSPClock(FMOD::System& system)
{
    unsigned int hi = 0, lo = 0;
    system.getDSPClock(&hi, &lo);
    return (static_cast<uint64_t>(hi) << 32) | lo;
}
} // namespace audiokit_test
