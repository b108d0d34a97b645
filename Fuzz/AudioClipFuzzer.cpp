// An audio clip's stored form (load type, channels, rate, bits, length, the bank it refers to: a
// resource file's path, offset and size, and the sub-sound index) read into a fresh clip: first
// byte bit 0 the other byte order, bit 1 a stored tree from the input, bit 2 the plain reader. The
// audio kit runs with the manual output, and the memory file system holds "mem:/clips.resource",
// a resource file of two PCM banks (a second copy starting at byte 4096). The clip is woken as
// loaded, its sound opened through the sound manager as a source's play opens it (held, streamed
// or compressed as its settings say), a channel made, the manager updated and the sound let go:
// a reference past its file or a bank it does not find is refused with a log entry, never read
// past nor sized by the stored numbers alone. With TEVRA_FUZZ_SEED_DIR set it writes seeds there at
// start-up (each load type on each bank, and a sub-sound past the bank).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "DataBuilder/SampleBankWriter.h"
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const char kResourcePath[] = "mem:/clips.resource";
constexpr uint64_t kSecondBank = 4096;
TypeTree* s_Tree = nullptr;
uint64_t s_BankSize = 0;

std::vector<uint8_t> ResourceBytes()
{
    SampleBankToWrite bank;
    bank.codec = FMOD_SOUND_FORMAT_PCM16;
    SampleBankSampleToWrite sample;
    sample.rate = 22050;
    sample.frames = 441;
    std::vector<int16_t> tone(441);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = int16_t((i % 50) * 600 - 15000);
    sample.data = SampleBankPcm16Bytes(tone);
    bank.samples.push_back(sample);
    const std::vector<uint8_t> one = WriteSampleBank(bank);
    s_BankSize = one.size();
    std::vector<uint8_t> bytes(one);
    bytes.resize(kSecondBank, 0);
    bytes.insert(bytes.end(), one.begin(), one.end());
    return bytes;
}

bool WriteResource()
{
    const std::vector<uint8_t> bytes = ResourceBytes();
    FileAccessor file;
    uint64_t written = 0;
    if (!file.Open(kResourcePath, kFileOpenWrite))
        return false;
    const bool ok = file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
    file.Close();
    return ok;
}

void WriteSeeds(const char* folder)
{
    int index = 0;
    for (const int loadType : {0, 1, 2})
    {
        for (const uint64_t offset : {uint64_t(0), kSecondBank})
        {
            AudioClip* clip = FuzzNewResetObject<AudioClip>();
            clip->SetSettings(loadType, 1, 22050, 0.02f, true, false);
            StreamedResource resource;
            resource.m_Source = kResourcePath;
            resource.m_Offset = offset;
            resource.m_Size = s_BankSize;
            clip->SetResource(resource, index == 5 ? 3 : 0);
            FuzzWriteStoredFormSeedPair(folder, ("clip-" + std::to_string(index++)).c_str(), *clip, 0);
            DestroySingleObject(clip);
        }
    }
}

// The memory file system with the resource file, and the audio kit on its manual output.
bool StartAudio()
{
    GetVirtualFileSystem().MountHandler(GetVirtualFileSystem().GetMemoryHandler());
    if (!WriteResource())
        return false;
    AudioManager* audio = FuzzNewResetObject<AudioManager>();
    return SetManagerInContext(ManagerContext::kAudioManager, audio) && audio->InitializeFMOD(FMOD_OUTPUTTYPE_MANUAL);
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return FuzzStartStoredFormTarget<AudioClip>(s_Tree, 0, &WriteSeeds, &StartAudio);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Tree == nullptr)
        return 0;
    AudioClip* clip = FuzzLoadStoredForm<AudioClip>(*s_Tree, data, size);
    clip->LoadAudioData();
    SoundChannel channel = clip->CreateChannel(true);
    GetAudioManagerPtr()->Update();
    if (!channel.IsNull())
        channel->Stop();
    channel.Release();
    clip->UnloadAudioData();
    DestroySingleObject(clip);
    GetAudioManagerPtr()->Update();
    return 0;
}
