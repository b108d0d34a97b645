#pragma once
// A counted handle on a sound: the instance keeps the kit sound and releases it when the last
// handle goes. Main thread only.
#include <cstdint>
#include "Modules/Audio/Public/sound/SoundUserData.h"
#include "Platform/AudioKit/fmod.h"

class SoundHandle
{
public:
    class Instance
    {
    public:
        static constexpr const char* kSoundUserDataName = "SoundHandle::Instance";
        explicit Instance(FMOD::Sound* sound);
        ~Instance();
        FMOD::Sound* m_Sound;
        FMOD_MODE m_Mode;
        SoundUserDataGeneric<Instance> m_UserData;
        int m_References = 1;
    };

    SoundHandle() = default;
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();
    // A handle that owns the kit sound from now on (null: an empty handle).
    static SoundHandle Wrap(FMOD::Sound* sound);

    Instance* GetInstance() const { return m_Instance; }
    FMOD::Sound* GetSound() const { return m_Instance != nullptr ? m_Instance->m_Sound : nullptr; }
    bool IsValid() const { return m_Instance != nullptr; }
    void Release();

private:
    Instance* m_Instance = nullptr;
};
