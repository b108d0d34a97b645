// The audio settings' stored form from arbitrary bytes, read into an audio manager and kept in
// range as loading does. The first byte picks the reader and byte order as every stored-form
// target does (Fuzz/FuzzStoredForm.h): a stored tree read from the input (older versions, missing
// and retyped fields), the plain reader, or the manager's own tree. The kit is never started.
// Every refusal must be clean; nothing may crash, hang or allocate by a bad count (the two
// plug-in names are strings of stored length).
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Fuzz/FuzzStoredForm.h"
#include "Modules/Audio/Public/AudioManager.h"

namespace
{
AudioManager* s_Manager = nullptr;
TypeTree* s_Tree = nullptr;

// What a loaded manager must hold whatever the bytes said.
void CheckRanges(AudioManager& manager)
{
    manager.CheckConsistency();
    if (manager.m_DefaultSpeakerMode < 1 || manager.m_DefaultSpeakerMode > 7 || manager.m_SampleRate < 0 ||
        manager.m_SampleRate > 96000 || manager.m_RealVoiceCount < 1 || manager.m_RealVoiceCount > 255 ||
        manager.m_VirtualVoiceCount < 1 || manager.m_VirtualVoiceCount > 4095 || manager.m_DSPBufferSize < 0 ||
        manager.m_DSPBufferSize > 8192 || manager.m_RequestedDSPBufferSize < 0 ||
        manager.m_RequestedDSPBufferSize > 8192 || !(manager.m_Volume >= 0.0f && manager.m_Volume <= 1.0f))
        __builtin_trap();
}
} // namespace

extern "C" const char* __asan_default_options()
{
    return "leak_check_at_exit=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!FuzzStartEngine())
        return 1;
    s_Manager = FuzzNewResetObject<AudioManager>();
    s_Tree = FuzzGenerateOwnTree<AudioManager>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Manager == nullptr)
        return 0;
    const uint32_t options = (data[0] & 1) != 0 ? uint32_t(kTransferSwapEndian) : 0u;
    s_Manager->Reset();
    FuzzReadStoredForm(*s_Manager, *s_Tree, data, size, options);
    CheckRanges(*s_Manager);
    return 0;
}
