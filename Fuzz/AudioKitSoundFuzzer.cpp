// The audio kit's sound reader from arbitrary bytes: opened from memory (the WAV reader), or as
// raw PCM when the first byte's bit 0 is set (its bits 1-3 pick the format and channel count),
// then played resampled for a block so that every frame read stays inside the data. Every
// refusal must be clean; nothing may crash, hang or allocate by a stored size.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/AudioKit/fmod.h"

namespace
{
FMOD::System* s_System = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (FMOD::System_Create(&s_System) != FMOD_OK || s_System->setOutput(FMOD_OUTPUTTYPE_MANUAL) != FMOD_OK ||
        s_System->init(4, FMOD_INIT_NORMAL, nullptr) != FMOD_OK)
        return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (s_System == nullptr || size < 2 || size > (1u << 24))
        return 0;
    const uint8_t mode = data[0];
    FMOD_CREATESOUNDEXINFO info{};
    info.cbsize = sizeof(info);
    info.length = static_cast<unsigned int>(size - 1);
    FMOD_MODE openMode = FMOD_OPENMEMORY;
    if ((mode & 1) != 0)
    {
        static const FMOD_SOUND_FORMAT kFormats[] = {FMOD_SOUND_FORMAT_PCM8, FMOD_SOUND_FORMAT_PCM16,
                                                     FMOD_SOUND_FORMAT_PCM24, FMOD_SOUND_FORMAT_PCMFLOAT};
        info.format = kFormats[(mode >> 1) & 3];
        info.numchannels = 1 + ((mode >> 3) & 1);
        info.defaultfrequency = 8000 + (mode >> 4) * 6000;
        openMode |= FMOD_OPENRAW;
    }
    if ((mode & 0x80) != 0)
        openMode |= FMOD_LOOP_NORMAL;
    FMOD::Sound* sound = nullptr;
    if (s_System->createSound(reinterpret_cast<const char*>(data + 1), openMode, &info, &sound) != FMOD_OK)
        return 0;
    FMOD::Channel* channel = nullptr;
    if (s_System->playSound(sound, nullptr, false, &channel) == FMOD_OK)
    {
        channel->setFrequency(static_cast<float>(1000 + mode * 300));
        std::vector<float> out(2 * 512);
        s_System->mixManual(out.data(), 512);
        s_System->update();
    }
    sound->release();
    return 0;
}
