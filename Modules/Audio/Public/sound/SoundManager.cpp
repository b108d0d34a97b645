#include "Modules/Audio/Public/sound/SoundManager.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

void CheckAudioMainThread(const char* signature)
{
    if (Thread::IsMainThread())
        return;
    const core::string message = FormatString("Function %s may only be called from main thread!", signature);
    DebugStringToFile(message.c_str(), "Modules/Audio/Public/sound/SoundManager.h", 35, kLogModeError);
    // A contract on callers: the program stops here, as at a debugger trap, once the report is out.
    std::fflush(nullptr);
    std::raise(SIGTRAP);
    std::abort();
}

void SoundChannelLink::Unlink()
{
    if (previous == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

SoundManager::SoundManager()
{
    m_Channels.previous = m_Channels.next = &m_Channels;
}

SoundManager::~SoundManager()
{
    while (m_Channels.next != &m_Channels)
        m_Channels.next->Unlink();
}

void SoundManager::LinkChannel(SoundChannelLink& link)
{
    link.Unlink();
    link.previous = m_Channels.previous;
    link.next = &m_Channels;
    m_Channels.previous->next = &link;
    m_Channels.previous = &link;
}

size_t SoundManager::GetChannelCount() const
{
    size_t count = 0;
    for (const SoundChannelLink* link = m_Channels.next; link != &m_Channels; link = link->next)
        ++count;
    return count;
}

void SoundManager::Update()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    UpdateChannels();
}

void SoundManager::UpdateChannels()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    for (SoundChannelLink* link = m_Channels.next; link != &m_Channels;)
    {
        SoundChannelLink* next = link->next;
        link->owner->Update();
        link = next;
    }
}

SoundManager* GetSoundManager()
{
    AUDIO_MAIN_THREAD_ONLY("SoundManager *GetSoundManager()");
    AudioManager* audio = GetAudioManagerPtr();
    return audio != nullptr ? audio->GetSoundManager() : nullptr;
}
