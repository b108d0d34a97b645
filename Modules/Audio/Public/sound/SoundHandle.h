#pragma once
// Counted handles on the sounds the sound manager opened. An instance is one opened kit sound
// (the bank it came from, the playable sub-sound), its load state and the channels made from it;
// handles point at it through a shared block and yield null once it was disposed. Main thread
// only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundLinks.h"
#include "Modules/Audio/Public/sound/SoundUserData.h"
#include "Platform/AudioKit/fmod.h"
#include "Runtime/Streaming/StreamedResource.h"

class SoundChannel;
class SoundHandle;
class SoundManager;

struct SoundHandleWeakData
{
    std::atomic<int> references{1};
    SoundHandleInstance* instance = nullptr;
};

class SoundHandleInstance
{
public:
    static constexpr const char* kSoundUserDataName = "SoundHandle::Instance";
    enum LoadState
    {
        kNone = 0,
        kLoadingBank = 1,
        kLoadingSubSound = 2,
        kLoaded = 3,
        kFailed = 4,
    };

    SoundHandleInstance();
    ~SoundHandleInstance();
    SoundHandleInstance(const SoundHandleInstance&) = delete;
    SoundHandleInstance& operator=(const SoundHandleInstance&) = delete;

    LoadState GetLoadState() const { return m_LoadState; }
    // Stops the channels, cuts every handle and hands the instance to the manager for destruction.
    void Dispose();
    // Disposes the instance when nothing but itself holds it and it has finished loading.
    void ReleaseIfNotReferenced();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    void UpdateLoadState();
    void FinishLoading();
    size_t GetChannelCount() const;

    SoundInstanceLink m_ManagerLink;
    uint32_t m_ID;
    SoundUserDataGeneric<SoundHandleInstance> m_UserData;
    int m_SubSoundIndex = -1;
    SoundChannelLink m_Channels; // head of the channels made from this sound
    FMOD_SOUND_FORMAT m_SampleFormat = FMOD_SOUND_FORMAT_NONE;
    uint8_t* m_FSBData = nullptr;
    uint32_t m_FSBDataSize = 0;
    void* m_PCMData = nullptr;
    FMOD::Sound* m_FSB = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    LoadState m_LoadState = kNone;
    FMOD_MODE m_Mode = 0;
    int m_ClipInstanceID = 0; // the owning clip, for log entries
    uint32_t m_Flags = 0;     // bit 0: every channel needs its own instance
    StreamedResource m_Resource;
    SoundChannelLink m_Pending; // head of the channels waiting for this sound to load
    SoundHandleInstance* m_RingNext;
    SoundHandleInstance* m_RingPrevious;
    bool m_Disposed = false;
    SoundHandleWeakData* m_Weak;
    SoundManager* m_Manager = nullptr; // the manager whose lists hold it; none: owned by its handles
    bool m_Ending = false;             // being disposed or destroyed: handle releases change nothing

private:
    void DestroyChannels();
    void LeaveRing();
};

class SoundHandle
{
public:
    using Instance = SoundHandleInstance;
    using LoadState = SoundHandleInstance::LoadState;

    SoundHandle() = default;
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();
    // A handle on an instance (none: an empty handle).
    static SoundHandle Of(Instance* instance);
    // A handle that owns an already opened kit sound from now on (null: an empty handle),
    // through the sound manager when there is one.
    static SoundHandle Wrap(FMOD::Sound* sound);

    Instance* operator->() const;
    Instance* GetInstance() const { return m_Weak != nullptr ? m_Weak->instance : nullptr; }
    FMOD::Sound* GetSound() const;
    bool IsValid() const { return GetInstance() != nullptr; }
    LoadState GetLoadState() const;
    SoundChannel CreateChannel(bool paused);
    void Release();

private:
    SoundHandleWeakData* m_Weak = nullptr;
};
