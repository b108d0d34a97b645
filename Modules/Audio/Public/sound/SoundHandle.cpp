#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryMacros.h"

SoundHandle::Instance::Instance(FMOD::Sound* sound) : m_Sound(sound), m_Mode(0), m_UserData(this)
{
    if (m_Sound != nullptr)
    {
        m_Sound->getMode(&m_Mode);
        m_Sound->setUserData(&m_UserData);
    }
}

SoundHandle::Instance::~Instance()
{
    if (m_Sound != nullptr)
        m_Sound->release();
}

SoundHandle SoundHandle::Wrap(FMOD::Sound* sound)
{
    SoundHandle handle;
    if (sound != nullptr)
        handle.m_Instance = TEVRA_NEW(Instance, kMemAudio)(sound);
    return handle;
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Instance(other.m_Instance)
{
    if (m_Instance != nullptr)
        ++m_Instance->m_References;
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Instance != nullptr)
        ++other.m_Instance->m_References;
    Release();
    m_Instance = other.m_Instance;
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

void SoundHandle::Release()
{
    if (m_Instance == nullptr)
        return;
    AUDIO_MAIN_THREAD_ONLY("void SoundHandle::Release()");
    if (--m_Instance->m_References == 0)
        TEVRA_DELETE(m_Instance, kMemAudio);
    m_Instance = nullptr;
}
