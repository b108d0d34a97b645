#pragma once
// The sound manager: the list of every live sound-channel instance and their per-frame update.
// Sound-channel, sound-handle and sound-manager operations run on the main thread only: on any
// other thread they log "Function %s may only be called from main thread!" and stop the program.
#include <cstddef>

class SoundChannelInstance;

// The main-thread rule; the text names the operation's full signature.
void CheckAudioMainThread(const char* signature);
#define AUDIO_MAIN_THREAD_ONLY(signature) CheckAudioMainThread(signature)

// An intrusive list link (previous, next, owner) of a sound-channel instance.
struct SoundChannelLink
{
    SoundChannelLink* previous = nullptr;
    SoundChannelLink* next = nullptr;
    SoundChannelInstance* owner = nullptr;
    bool IsLinked() const { return previous != nullptr; }
    void Unlink();
};

class SoundManager
{
public:
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The per-frame update: every channel instance's own update.
    void Update();
    void UpdateChannels();
    void LinkChannel(SoundChannelLink& link);
    size_t GetChannelCount() const;

private:
    SoundChannelLink m_Channels;
};

SoundManager* GetSoundManager();
