// The audio settings' stored form from arbitrary bytes, read into an audio manager and kept in
// range as loading does. The first byte picks the mode: bit 0 the other byte order; bit 1 a
// stored tree read from the input (blob form) instead of the manager's own, and the rest of the
// input read through it (older versions, missing and retyped fields); with both bits clear also
// the plain reader. The kit is never started. Every refusal must be clean; nothing may crash,
// hang or allocate by a bad count (the two plug-in names are strings of stored length).
#include <cstddef>
#include <cstdint>
#include "Fuzz/FuzzSetup.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBlob.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"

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
    s_Manager = NewObjectUnregistered<AudioManager>();
    Object::AllocateInstanceIDAndRegister(s_Manager);
    s_Manager->Reset();
    s_Tree = new TypeTree();
    TypeTreeGenerate generate(*s_Tree);
    s_Manager->VirtualTransfer(generate);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_Manager == nullptr)
        return 0;
    const uint8_t mode = data[0];
    const uint32_t options = (mode & 1) ? kTransferSwapEndian : 0;
    s_Manager->Reset();
    if ((mode & 2) == 0)
    {
        if ((mode & 1) == 0)
        {
            BinaryRead plain(data + 1, size - 1);
            s_Manager->VirtualTransfer(plain);
            CheckRanges(*s_Manager);
            s_Manager->Reset();
        }
        SafeBinaryRead reader(*s_Tree, data + 1, size - 1, options);
        s_Manager->VirtualTransfer(reader);
        CheckRanges(*s_Manager);
        return 0;
    }
    const uint8_t* cursor = data + 1;
    TypeTree stored;
    if (!ReadTypeTree(stored, cursor, data + size, 22, false))
        return 0;
    SafeBinaryRead reader(stored, cursor, static_cast<size_t>(data + size - cursor), options);
    s_Manager->VirtualTransfer(reader);
    CheckRanges(*s_Manager);
    return 0;
}
