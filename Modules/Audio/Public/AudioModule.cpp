// The audio module joins the engine at the static start-up walk: it registers its script calls
// and its phases; the initialisation phase creates its interface and player-loop entries.
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Connects the engine's audio interface to the audio manager and ties its lifetime to the module
// registry. The static node calls RegisterModule_Audio, whose early phase creates the module,
// publishes it through SetIAudio and installs the player-loop steps; the cleanup phase undoes
// this. The steps reach the module through GetIAudio, and its methods look the manager up on each
// call, so either may be absent.
bool s_Created = false;
// Not reset by DestroyAudioModule, unlike s_Created: the module can be created again, but its
// phases are registered once per process.
bool s_Registered = false;
AudioModule* s_Module = nullptr;

// The video textures the module walks; nothing in this build registers one.
dynamic_array<void*>& VideoTextures()
{
    // Built on the first call rather than during static initialisation, so it does not depend on
    // the order in which static objects are set up.
    static dynamic_array<void*> s_VideoTextures(kMemAudio);
    return s_VideoTextures;
}

void AudioFixedUpdateStep()
{
    // Skipped in frames where the world is not playing, whereas UpdateAudioStep has no such
    // condition.
    if (IsWorldPlayingThisFrame() && GetIAudio() != nullptr)
        GetIAudio()->FixedUpdate();
}

void UpdateAudioStep()
{
    if (GetIAudio() != nullptr)
        GetIAudio()->Update();
}

void UpdateVideoTexturesStep()
{
    // The empty test comes first, so the interface is not even looked up while there are no
    // textures.
    if (!VideoTextures().empty() && GetIAudio() != nullptr)
        GetIAudio()->UpdateVideoTextures();
}

void AudioFirstPhase() {}

// The registry's start-up phase, run once every module has registered.
void CreateAudioModuleAtStartUp(ModuleRegistry&)
{
    CreateAudioModule();
}

void StartAudioModule(void*)
{
    RegisterModule_Audio();
}
// Constructing this static object is what hooks the module into start-up; no other code here calls
// StartAudioModule.
StaticCallbackNode s_StartNode(&StartAudioModule, nullptr, kStaticCallbackOrderDefault);
} // namespace

void RegisterModule_Audio()
{
    if (s_Registered)
        return;
    // Set before the registrations, so a second call, whether direct or through the start node,
    // cannot enter the phases or the script calls twice.
    s_Registered = true;
    ModuleRegistry& registry = GetModuleRegistry();
    registry.GetSecondPhase().Register(&AudioFirstPhase);
    registry.GetEarlyPhase().Register(&CreateAudioModuleAtStartUp);
    registry.GetCleanupPhase().Register(&DestroyAudioModule);
    RegisterAudioBindings();
}

void CreateAudioModule()
{
    if (s_Created)
        return;
    s_Module = TEVRA_NEW_ALIGNED(AudioModule, kMemAudio, 16)();
    // The interface is published before the loop entries are installed, so the steps find it from
    // their first run.
    SetIAudio(s_Module);
    SetPlayerLoopSystemFunction("FixedUpdate/AudioFixedUpdate", &AudioFixedUpdateStep);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateAudio", &UpdateAudioStep);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateVideoTextures", &UpdateVideoTexturesStep);
    s_Created = true;
}

void DestroyAudioModule()
{
    if (!s_Created)
        return;
    // Teardown order matters: the loop entries go first, then the interface pointer, then the
    // object. Deleting earlier would leave steps or callers with a freed module.
    SetPlayerLoopSystemFunction("FixedUpdate/AudioFixedUpdate", nullptr);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateAudio", nullptr);
    SetPlayerLoopSystemFunction("PostLateUpdate/UpdateVideoTextures", nullptr);
    // If another implementation has been installed in the meantime, it stays in place.
    if (GetIAudio() == s_Module)
        SetIAudio(nullptr);
    TEVRA_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
    s_Created = false;
}

bool IsAudioModuleCreated()
{
    return s_Created;
}

void AudioModule::SetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::SetApplicationPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetApplicationPause(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // The manager is updated before its sound manager, which may be absent.
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

uint64_t AudioModule::GetDSPClock()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // A result of 0 can also mean that there is no manager, so callers cannot tell that from a
    // clock at its start.
    return manager != nullptr ? manager->GetDSPClock() : 0;
}

int AudioModule::GetOutputSampleRate()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputSampleRate() : 0;
}

int AudioModule::GetDSPBufferSize()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPBufferSize() : 0;
}

void AudioModule::PrepareVideoTextures() {}
void AudioModule::UpdateOutput()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UpdateOutput();
}

void AudioModule::UpdateVideoTextures() {}
void AudioModule::VideoTextureStepA() {}
void AudioModule::VideoTextureStepB() {}
void AudioModule::VideoTextureStepC() {}

// Clips, custom filters and sample providers are not part of this build: their operations
// answer empty.
Object* AudioModule::CreateAudioClipForDownload(Object*, const char*, bool, bool, int)
{
    return nullptr;
}

bool AudioModule::IsSupportedAudioFile(const char*)
{
    return false;
}

FMOD::DSP* AudioModule::GetOrCreateCustomFilterDSP(AudioCustomFilter* filter)
{
    // Filter calls are forwarded to AudioCustomFilter; a null filter gives a null unit. This call
    // may create the unit, while GetCustomFilterDSP asks for the existing one.
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateCustomFilter(ScriptBehaviour* behaviour)
{
    return AudioCustomFilter::Create(behaviour);
}

void AudioModule::DestroyCustomFilter(AudioCustomFilter* filter)
{
    AudioCustomFilter::Destroy(filter);
}

FMOD::DSP* AudioModule::GetCustomFilterDSP(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

void AudioModule::SetDSPBypass(FMOD::DSP* dsp, bool bypass)
{
    if (dsp != nullptr)
        dsp->setBypass(bypass);
}

void AudioModule::ReapplyAudioSettings(int awakeMode)
{
    // The mode arrives as a plain integer and is cast without a range check, so callers must pass
    // a valid AwakeFromLoadMode value.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad(static_cast<AwakeFromLoadMode>(awakeMode));
}

bool AudioModule::SetOutputDevice(const uint8_t* guid)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return false;
    // The request is recorded before the switch is tried, so it is kept even when selection fails.
    // During a recording, the call returns true although the switch is still to come.
    manager->SetRequestedDeviceGUID(guid);
    return manager->SelectOutputDevice(guid);
}

bool AudioModule::SetRequestedOutputDevice(const uint8_t* guid)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return false;
    // Records the wish alone: the current driver keeps playing, and true just means that a manager
    // was there to take it.
    manager->SetRequestedDeviceGUID(guid);
    return true;
}

AudioSampleProvider* AudioModule::AcquireSampleProvider(uint32_t id, bool addReference)
{
    // Must start as null, because Acquire releases whatever provider the variable held before.
    AudioSampleProvider* provider = nullptr;
    if (!AudioSampleProvider::Acquire(id, provider))
        return nullptr;
    // Without a reference of its own the caller relies on the registry's.
    if (!addReference)
        provider->Release();
    // With addReference true, the caller owns a reference and has to release it.
    return provider;
}

bool AudioModule::SampleProviderExists(uint32_t id)
{
    return AudioSampleProvider::Exists(id);
}

void AudioModule::SetSampleProviderActive(AudioSampleProvider* provider, bool active)
{
    if (provider != nullptr)
        provider->SetConsumeEnabled(active);
}

uint32_t AudioModule::ConsumeSampleFrames(AudioSampleProvider* provider, float* buffer, uint32_t frames)
{
    if (provider == nullptr)
        return 0;
    // The provider counts single samples, not frames: 256 frames of 2 channels ask for 512 floats,
    // and the buffer must have room for them. The cast widens the frame count before the
    // multiplication.
    return provider->ConsumeSampleFrames(buffer, size_t(frames) * provider->GetChannelCount());
}

uint16_t AudioModule::GetSampleProviderChannelCount(AudioSampleProvider* provider)
{
    return provider != nullptr ? provider->GetChannelCount() : 0;
}

uint32_t AudioModule::GetSampleProviderSampleRate(AudioSampleProvider* provider)
{
    return provider != nullptr ? provider->GetSampleRate() : 0;
}

bool AudioModule::IsAudioAvailable()
{
    // Tests for the manager's existence, not for working output: a manager with audio disabled
    // makes both this and IsAudioDisabled true.
    return GetAudioManagerPtr() != nullptr;
}

int AudioModule::GetOutputDriverCount()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetOutputDriverCount() : 0;
}

bool AudioModule::IsAudioDisabled()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled.
    return manager == nullptr || manager->m_DisableAudio;
}
