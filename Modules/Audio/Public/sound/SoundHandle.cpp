/*
 * Holds a kit sound, its load state and the voices played from it. Handles count references on a
 * shared weak block in which the instance has one share of its own; when a dropped handle leaves
 * just that share, a loaded or failed sound is disposed of. Repeated UpdateLoadState calls move a
 * sound from opening bank to opening subsound to loaded, and CreateChannel starts a voice at once
 * or queues it until then. Voices hold handles too, so a sound outlives them unless Dispose or the
 * destructor stops them.
 */
#include "Modules/Audio/Public/sound/SoundHandle.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint32_t s_SoundHandleNextID = 1;

uint32_t SoundHandleTakeID()
{
    // Zero is skipped on wrap: after 0xFFFFFFFF has been handed out the counter goes to 0 and is
    // moved on to 1.
    const uint32_t id = s_SoundHandleNextID++;
    if (s_SoundHandleNextID == 0)
        s_SoundHandleNextID = 1;
    return id;
}

const char* const kSoundManagerSource = "./Modules/Audio/Public/sound/SoundManager.cpp";
} // namespace

SoundHandleInstance::SoundHandleInstance() : m_ID(SoundHandleTakeID()), m_UserData(this)
{
    m_ManagerLink.owner = this;
    m_Channels.MakeHead();
    m_Pending.MakeHead();
    m_RingNext = m_RingPrevious = this;
    m_Weak = TEVRA_NEW(SoundHandleWeakData, kMemAudio)();
    m_Weak->instance = this;
}

SoundHandleInstance::~SoundHandleInstance()
{
    // Set before any voice ends: a dying voice drops its handle on this sound, and the flag stops
    // ReleaseIfNotReferenced from disposing of it a second time.
    m_Ending = true;
    DestroyChannels();
    if (m_Weak != nullptr)
    {
        m_Weak->instance = nullptr;
        if (--m_Weak->references == 0)
            TEVRA_DELETE(m_Weak, kMemAudio);
        m_Weak = nullptr;
    }
    LeaveRing();
    // A subsound goes with its bank, so with m_FSB set only the bank is released. The buffer in
    // m_FSBData is freed afterwards, in case the kit reads from it until then.
    if (m_FSB != nullptr)
        FMOD_ASSERT_AT(m_FSB->release(), 161, kSoundManagerSource);
    else if (m_Sound != nullptr)
        FMOD_ASSERT_AT(m_Sound->release(), 163, kSoundManagerSource);
    m_FSB = m_Sound = nullptr;
    if (m_FSBData != nullptr)
        TEVRA_FREE(kMemAudio, m_FSBData);
    m_FSBData = nullptr;
    m_ManagerLink.Unlink();
    while (!m_Pending.IsEmptyHead())
        m_Pending.next->Unlink();
}

void SoundHandleInstance::DestroyChannels()
{
    // Stopping a voice ends it at once (the kit reports the end synchronously), which unlinks it.
    while (!m_Channels.IsEmptyHead())
    {
        SoundChannelLink* link = m_Channels.next;
        SoundChannelInstance* channel = link->owner;
        // Unlink before Stop: the link lies inside the voice, which Stop may destroy, and taking
        // it off the list is what makes the loop advance.
        link->Unlink();
        channel->GetPendingLink().Unlink();
        channel->Stop();
    }
}

// Joins the two neighbours and leaves this instance as a ring of one, so the destructor may call
// it again after Dispose.
void SoundHandleInstance::LeaveRing()
{
    m_RingPrevious->m_RingNext = m_RingNext;
    m_RingNext->m_RingPrevious = m_RingPrevious;
    m_RingNext = m_RingPrevious = this;
}

size_t SoundHandleInstance::GetChannelCount() const
{
    size_t count = 0;
    for (const SoundChannelLink* link = m_Channels.next; link != &m_Channels; link = link->next)
        ++count;
    return count;
}

// Ends the sound whatever still refers to it: voices are stopped and the weak block is set to null
// for remaining handles. Without a manager the instance deletes itself, so nothing may touch it
// after this call.
void SoundHandleInstance::Dispose()
{
    if (m_Ending)
        return;
    m_Ending = true;
    DestroyChannels();
    if (m_Weak != nullptr)
    {
        m_Weak->instance = nullptr;
        if (--m_Weak->references == 0)
            TEVRA_DELETE(m_Weak, kMemAudio);
        m_Weak = nullptr;
    }
    LeaveRing();
    if (m_Manager != nullptr)
        m_Manager->DisposeSound(this);
    else
        TEVRA_DELETE(this, kMemAudio);
}

void SoundHandleInstance::ReleaseIfNotReferenced()
{
    // A count of 1 is the instance's own share, so no handle and no voice is left. A sound still
    // loading is kept even then.
    if (m_Ending || m_Weak == nullptr || m_Weak->references != 1 || (m_LoadState != kLoaded && m_LoadState != kFailed))
        return;
    if (m_Manager != nullptr)
        m_Manager->DisposeSound(this);
    else
        TEVRA_DELETE(this, kMemAudio);
}

void SoundHandleInstance::FinishLoading()
{
    FMOD_ASSERT_AT(m_Sound->setUserData(&m_UserData), 310, kSoundManagerSource);
    int channels = 0, bits = 0;
    FMOD_ASSERT_AT(m_Sound->getFormat(NULL, &m_SampleFormat, &channels, &bits), 314, kSoundManagerSource);
    // Only a sound that is neither streamed nor kept compressed has plain sample data to point at.
    // If the lock fails, the sound still counts as loaded.
    if ((m_Mode & (FMOD_CREATESTREAM | FMOD_CREATECOMPRESSEDSAMPLE)) == 0)
    {
        unsigned int lengthSamples = 0;
        FMOD_ASSERT_AT(m_Sound->getLength(&lengthSamples, FMOD_TIMEUNIT_PCM), 319, kSoundManagerSource);
        void* ptr1 = nullptr;
        void* ptr2 = nullptr;
        unsigned int len1 = 0, len2 = 0;
        // 44100 stereo 16-bit samples take 44100 * 2 * 16 / 8 = 176400 bytes. The product is
        // formed in 64 bits because 150,000,000 such samples come to 4.8 billion bits, more than
        // 32 bits hold.
        const unsigned int bytes = static_cast<unsigned int>((static_cast<uint64_t>(lengthSamples) * channels * bits) / 8);
        if (m_Sound->lock(0, bytes, &ptr1, &ptr2, &len1, &len2) == FMOD_OK)
        {
            m_PCMData = ptr1;
            FMOD_ASSERT_AT(m_Sound->unlock(ptr1, ptr2, len1, len2), 335, kSoundManagerSource);
        }
    }
    m_LoadState = kLoaded;
}

void SoundHandleInstance::UpdateLoadState()
{
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    unsigned int percent = 0;
    bool starving = false, diskBusy = false;
    if (m_LoadState == kLoadingBank && m_FSB != nullptr)
    {
        if (m_FSB->getOpenState(&openState, &percent, &starving, &diskBusy) != FMOD_OK)
        {
            TEVRA_LOG_ERROR_OBJECT(m_ClipInstanceID, "Failed getting load state of FSB.");
            return;
        }
        if (openState == FMOD_OPENSTATE_ERROR)
        {
            m_LoadState = kFailed;
            TEVRA_LOG_ERROR_OBJECT(m_ClipInstanceID, "Loading FSB failed.");
            return;
        }
        if (openState != FMOD_OPENSTATE_READY)
            return;
        if (FMOD::Sound* sub = FindSubSound(m_FSB, m_SubSoundIndex))
        {
            m_Sound = sub;
            m_LoadState = kLoadingSubSound;
        }
        else
        {
            // With no subsound found the bank itself is the sound. Moving it to m_Sound and
            // clearing m_FSB keeps a single owner, so the destructor releases it once.
            m_Sound = m_FSB;
            m_FSB = nullptr;
            m_LoadState = kLoaded;
            return;
        }
    }
    // Reached in the same call when the subsound was just found, so one that is ready at once need
    // not wait for another poll.
    if (m_LoadState == kLoadingSubSound && m_Sound != nullptr)
    {
        if (m_Sound->getOpenState(&openState, &percent, &starving, &diskBusy) != FMOD_OK)
        {
            TEVRA_LOG_ERROR_OBJECT(m_ClipInstanceID, "Failed getting load state of subsound.");
            return;
        }
        if (openState == FMOD_OPENSTATE_READY)
            FinishLoading();
        else if (openState == FMOD_OPENSTATE_ERROR)
            m_LoadState = kFailed;
    }
}

SoundChannel SoundHandleInstance::CreateChannel(SoundHandle& handle, bool paused)
{
    if (m_LoadState == kFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        TEVRA_LOG_ERROR("Error: Trying to play disposed sound!\n");
        return SoundChannel();
    }
    SoundManager* manager = m_Manager;
    if ((m_Flags & 1u) != 0 && !m_Channels.IsEmptyHead() && manager != nullptr)
    {
        // A stream plays once per instance: a further channel gets an instance of its own.
        SoundHandle further = manager->GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_ClipInstanceID, true);
        SoundHandleInstance* next = further.GetInstance();
        if (next == nullptr)
            return SoundChannel();
        // The new instance goes in right after this one: a ring of A and C becomes A, next, C. The
        // old neighbour is updated before m_RingNext is overwritten, while it can still be
        // reached.
        next->m_RingNext = m_RingNext;
        next->m_RingPrevious = this;
        m_RingNext->m_RingPrevious = next;
        m_RingNext = next;
        if (next->m_LoadState == kFailed)
        {
            manager->DisposeSound(next);
            return SoundChannel();
        }
        // This instance outlives the switch, since the voice already in m_Channels holds a handle
        // of its own on it.
        handle = further;
        if (next->m_LoadState == kLoaded)
            return next->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        next->m_Pending.PushBack(channel->GetPendingLink());
        next->m_Channels.PushBack(channel->GetSoundLink());
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    if (m_LoadState != kLoaded)
    {
        // Started by the manager's update once the sound has loaded.
        m_Pending.PushBack(channel->GetPendingLink());
        m_Channels.PushBack(channel->GetSoundLink());
        return channel;
    }
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::Channel* fmodChannel = nullptr;
    // The kit channel starts paused so that SetFMODChannel can apply the buffered values first; it
    // then sets the pause state the caller asked for.
    const FMOD_RESULT result = audio != nullptr && audio->GetFMODSystem() != nullptr
                                   ? audio->GetFMODSystem()->playSound(m_Sound, nullptr, true, &fmodChannel)
                                   : FMOD_ERR_UNINITIALIZED;
    if (result == FMOD_OK)
    {
        channel->SetFMODChannel(fmodChannel);
        m_Channels.PushBack(channel->GetSoundLink());
        return channel;
    }
    if (result == FMOD_ERR_NOTREADY)
    {
        TEVRA_LOG_WARNING_OBJECT(m_ClipInstanceID, "Streaming system overload -- deferring playback. FMOD Error: %s",
                                 FMOD_ErrorString(result));
        m_Pending.PushBack(channel->GetPendingLink());
        m_Channels.PushBack(channel->GetSoundLink());
        return channel;
    }
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        TEVRA_LOG_WARNING_OBJECT(m_ClipInstanceID, "Ran out of virtual channels. Sound will not be played.");
    else
        TEVRA_LOG_ERROR_OBJECT(m_ClipInstanceID, "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
    // With no kit channel Stop destroys the voice at once, so none is left behind outside the
    // lists.
    channel->Stop();
    return SoundChannel();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Weak(other.m_Weak)
{
    if (m_Weak != nullptr)
        ++m_Weak->references;
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Weak == m_Weak)
        return *this;
    // The new block is counted before the old one is dropped. If the old block survives, its
    // instance checks whether only its own share is left and may dispose of itself.
    SoundHandleWeakData* old = m_Weak;
    m_Weak = other.m_Weak;
    if (m_Weak != nullptr)
        ++m_Weak->references;
    if (old != nullptr)
    {
        SoundHandleInstance* instance = old->instance;
        if (--old->references == 0)
            TEVRA_DELETE(old, kMemAudio);
        else if (instance != nullptr)
            instance->ReleaseIfNotReferenced();
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    Release();
}

// Assigning an empty handle reuses the dropping steps of operator=; the temporary's own Release
// returns at the null check, so this does not recurse.
void SoundHandle::Release()
{
    if (m_Weak == nullptr)
        return;
    AUDIO_MAIN_THREAD_ONLY("void SoundHandle::Release()");
    *this = SoundHandle();
}

SoundHandle SoundHandle::Of(SoundHandleInstance* instance)
{
    SoundHandle handle;
    if (instance != nullptr && instance->m_Weak != nullptr)
    {
        handle.m_Weak = instance->m_Weak;
        ++handle.m_Weak->references;
    }
    return handle;
}

SoundHandle SoundHandle::Wrap(FMOD::Sound* sound)
{
    if (sound == nullptr)
        return SoundHandle();
    SoundHandleInstance* instance = TEVRA_NEW(SoundHandleInstance, kMemAudio)();
    sound->getMode(&instance->m_Mode);
    instance->m_FSB = sound;
    if (SoundManager* manager = GetSoundManager())
        return manager->GetHandleFromFMODSound(instance, 0);
    // Without a manager the sound is simply owned: loaded, in no list.
    instance->m_Sound = sound;
    // Clearing m_FSB leaves m_Sound as the one pointer to release, which the destructor does once
    // the last handle is dropped.
    instance->m_FSB = nullptr;
    instance->m_LoadState = SoundHandleInstance::kLoaded;
    sound->setUserData(&instance->m_UserData);
    return Of(instance);
}

SoundHandleInstance* SoundHandle::operator->() const
{
    AUDIO_MAIN_THREAD_ONLY("SoundHandleAPI *SoundHandle::operator->() const");
    return GetInstance();
}

FMOD::Sound* SoundHandle::GetSound() const
{
    SoundHandleInstance* instance = GetInstance();
    return instance != nullptr ? instance->m_Sound : nullptr;
}

SoundHandle::LoadState SoundHandle::GetLoadState() const
{
    SoundHandleInstance* instance = GetInstance();
    return instance != nullptr ? instance->m_LoadState : SoundHandleInstance::kNone;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    SoundHandleInstance* instance = GetInstance();
    if (instance == nullptr || instance->m_LoadState == SoundHandleInstance::kFailed)
        return SoundChannel();
    // Passing *this lets the instance rebind this handle to another instance when a stream is
    // already playing.
    return instance->CreateChannel(*this, paused);
}
