#pragma once
// The sound manager: every sound the kit opened for the engine (loading, loaded and disposed
// instances, shared between clips that name the same resource), every live sound-channel
// instance, and their per-frame update.
// Sound-channel, sound-handle and sound-manager operations run on the main thread only: on any
// other thread they log "Function %s may only be called from main thread!" and stop the program.
#include <cstddef>
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundLinks.h"

class SoundChannelInstance;

// The main-thread rule; the text names the operation's full signature.
void CheckAudioMainThread(const char* signature);
#define AUDIO_MAIN_THREAD_ONLY(signature) CheckAudioMainThread(signature)

class SoundManager
{
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // A handle on the sound of a stored resource: a loaded instance of the same resource,
    // sub-sound and mode is shared unless forceNew; otherwise the resource is opened.
    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                          int clipInstanceID, bool forceNew = false);
    // Opens a sound by name (a path, or memory where the mode says so) with a creation record.
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& out,
                                    uint32_t flags, int clipInstanceID);
    // A handle on an instance whose kit sound was opened elsewhere.
    SoundHandle GetHandleFromFMODSound(SoundHandleInstance* instance, uint32_t flags);
    SoundHandle IntegrateFMODSound(SoundHandleInstance* instance, const StreamedResource& resource, uint32_t flags,
                                   int subSoundIndex, SoundHandleInstance::LoadState state);

    // The per-frame update: channels, sounds still loading (and the channels waiting for them),
    // and the destruction of disposed sounds the kit has finished with.
    void Update();
    void UpdateChannels();
    void DisposeSound(SoundHandleInstance* instance);
    // Blocks until every disposed sound is destroyed.
    void FlushDisposedSounds();
    // Disposes every sound of a clip (by its instance ID or, with no clip, by resource) and flushes.
    void UnloadClip(int clipInstanceID, const StreamedResource& resource);

    void LinkChannel(SoundChannelLink& link) { m_Channels.PushBack(link); }
    size_t GetChannelCount() const;
    size_t GetLoadingCount() const { return CountInstances(m_Loading); }
    size_t GetLoadedCount() const { return CountInstances(m_Loaded); }
    size_t GetDisposedCount() const { return CountInstances(m_Disposed); }
    void LinkLoaded(SoundHandleInstance& instance) { m_Loaded.PushBack(instance.m_ManagerLink); }

private:
    FMOD_RESULT LoadSound(SoundHandleInstance** out, const char* name, FMOD_MODE mode, int clipInstanceID, uint64_t size,
                          uint64_t offset, FMOD_CREATESOUNDEXINFO* info);
    // Plays the channels waiting for a loaded sound; `report` logs the kit's refusals.
    void StartPendingChannels(SoundHandleInstance& instance, bool report);
    static size_t CountInstances(const SoundInstanceLink& head);
    static void DestroyInstance(SoundHandleInstance* instance);

    SoundChannelLink m_Channels;
    SoundInstanceLink m_Loading;
    SoundInstanceLink m_Loaded;
    SoundInstanceLink m_Disposed;
};

SoundManager* GetSoundManager();
// Finds the sub-sound `index` of a bank; null when there is none.
FMOD::Sound* FindSubSound(FMOD::Sound* sound, int index);
