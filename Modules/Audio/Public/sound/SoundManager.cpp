/*
 * Keeps the engine's opened kit sounds in three circular lists (loading, loaded, disposed) and its
 * channel instances in a fourth. LoadSound opens a kit sound into a fresh instance, and
 * IntegrateFMODSound then picks the playable sound, puts the instance in a list and returns a
 * handle. Update, once per frame, moves instances that finished loading to the loaded list, starts
 * the channels waiting for them and destroys disposed ones whose loading has ended. Disposal
 * therefore has two steps, a move to the disposed list and a later deletion, and
 * FlushDisposedSounds pumps Update until that list is empty. The lists have no locks, so they
 * depend on the main-thread rule.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Allocator/MemoryMacros.h"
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
    // Reached when a debugger or a signal handler lets the program run on after the trap; the
    // caller must not get control back.
    std::abort();
}

namespace
{
const char* const kSoundManagerCallSource = "./Modules/Audio/Public/sound/SoundManager.cpp";
} // namespace

// Heads have to be circular before first use: PushBack writes through the head's previous link,
// and the walks stop when they come back to the head.
SoundManager::SoundManager()
{
    m_Channels.MakeHead();
    m_Loading.MakeHead();
    m_Loaded.MakeHead();
    m_Disposed.MakeHead();
}

// Drains the lists in the order an instance passes through them: loading, loaded, disposed.
// Disposing an instance puts it in the disposed list, so that list has to be emptied after the
// other two.
SoundManager::~SoundManager()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    while (!m_Loading.IsEmptyHead())
    {
        // One round of updates that leaves the count unchanged ends the wait. With three sounds
        // loading, a round that finishes one (3 to 2) earns another round, while 2 to 2 gives up
        // on both.
        const size_t before = GetLoadingCount();
        Update();
        if (system != nullptr)
            system->update();
        if (GetLoadingCount() == before)
        {
            // Nothing more will load: what is left is disposed of as it stands.
            while (!m_Loading.IsEmptyHead())
                m_Loading.next->owner->Dispose();
        }
    }
    while (!m_Loaded.IsEmptyHead())
        m_Loaded.next->owner->Dispose();
    // Unlike Update, this doesn't look at the load state, because no later frame will come back
    // for an instance.
    while (!m_Disposed.IsEmptyHead())
        DestroyInstance(m_Disposed.next->owner);
    // Channel instances are only taken off the list, not deleted, so that their links don't keep
    // pointing at a head that goes away with the manager.
    while (!m_Channels.IsEmptyHead())
        m_Channels.next->Unlink();
}

size_t SoundManager::GetChannelCount() const
{
    size_t count = 0;
    for (const SoundChannelLink* link = m_Channels.next; link != &m_Channels; link = link->next)
        ++count;
    return count;
}

size_t SoundManager::CountInstances(const SoundInstanceLink& head)
{
    size_t count = 0;
    for (const SoundInstanceLink* link = head.next; link != &head; link = link->next)
        ++count;
    return count;
}

void SoundManager::DestroyInstance(SoundHandleInstance* instance)
{
    TEVRA_DELETE(instance, kMemAudio);
}

// A failing count is reported, but a refused index is not: it just gives null. Callers pass -1
// when they have no sub-sound in mind, and IntegrateFMODSound answers null by playing the opened
// sound itself.
FMOD::Sound* FindSubSound(FMOD::Sound* sound, int index)
{
    int numSubSounds = 0;
    if (FMOD_ASSERT_AT(sound->getNumSubSounds(&numSubSounds), 228, kSoundManagerCallSource) != FMOD_OK || numSubSounds <= 0)
        return nullptr;
    FMOD::Sound* sub = nullptr;
    return sound->getSubSound(index, &sub) == FMOD_OK ? sub : nullptr;
}

// On success the new instance holds the opened sound in m_FSB and is in no list yet, so the caller
// has to integrate it. Past the check of the out pointer, each failure deletes the instance and
// sets the result to null. A creation record passed in is written to: its user data, and in some
// cases its offset, length and type hint.
FMOD_RESULT SoundManager::LoadSound(SoundHandleInstance** out, const char* name, FMOD_MODE mode, int clipInstanceID,
                                    uint64_t size, uint64_t offset, FMOD_CREATESOUNDEXINFO* info)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    FMOD_CREATESOUNDEXINFO local{};
    if (info == nullptr)
    {
        local.cbsize = sizeof(local);
        // The record's fields are 32 bits wide, so larger values are capped instead of wrapping: a
        // size of 5 GiB becomes 4294967295, where a plain cast would give 1073741824.
        local.length = static_cast<unsigned int>(std::min<uint64_t>(size, 0xFFFFFFFFu));
        local.fileoffset = static_cast<unsigned int>(std::min<uint64_t>(offset, 0xFFFFFFFFu));
        local.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        info = &local;
    }
    SoundHandleInstance* instance = TEVRA_NEW(SoundHandleInstance, kMemAudio)();
    instance->m_LoadState = (mode & FMOD_NONBLOCKING) != 0 ? SoundHandleInstance::kLoadingBank : SoundHandleInstance::kLoadingSubSound;
    instance->m_Mode = mode;
    instance->m_ClipInstanceID = clipInstanceID;
    // The kit gets a pointer into the instance, so the instance has to outlive the sound opened
    // with this record.
    info->userdata = &instance->m_UserData;
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    if (system == nullptr || name == nullptr)
    {
        TEVRA_DELETE(instance, kMemAudio);
        *out = nullptr;
        return FMOD_ERR_UNINITIALIZED;
    }
    const char* openName = name;
    FMOD_MODE openMode = mode;
    // Streams are opened from the file. Otherwise a non-blocking open reads the bytes itself
    // unless FMOD_CREATESAMPLE is set, and a blocking open does so only with
    // FMOD_CREATECOMPRESSEDSAMPLE. For example, FMOD_NONBLOCKING alone goes through memory, while
    // FMOD_NONBLOCKING with FMOD_CREATESAMPLE goes to the file.
    const bool fromMemory = (mode & FMOD_CREATESTREAM) == 0 &&
                            (((mode & FMOD_NONBLOCKING) != 0 && (mode & FMOD_CREATESAMPLE) == 0) ||
                             ((mode & FMOD_NONBLOCKING) == 0 && (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0));
    if (fromMemory)
    {
        // The bank's bytes are read here and the kit plays them in place. (A non-blocking sound
        // reads them at once too; its load state still turns to loaded only in the next update.)
        // The stored range must lie inside the file before its size is allocated: a reference to a
        // bank of gigabytes in a small resource file is refused without taking the memory first.
        const uint64_t fileLength = GetFileLength(core::string(name));
        // The offset is tested first so that the subtraction can't wrap, and offset plus size is
        // never formed because that sum could. In a file of 1000 bytes, offset 900 with size 100
        // passes, and size 101 is refused.
        const bool readable = size > 0 && size <= 0xFFFFFFFFu && offset <= fileLength && size <= fileLength - offset;
        instance->m_FSBDataSize = readable ? static_cast<uint32_t>(size) : 0;
        instance->m_FSBData = readable ? static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemAudio, static_cast<size_t>(size), 16)) : nullptr;
        if (instance->m_FSBData == nullptr || !ReadFromFile(core::string(name), instance->m_FSBData, offset, static_cast<size_t>(size)))
        {
            TEVRA_LOG_ERROR_OBJECT(clipInstanceID, (mode & FMOD_NONBLOCKING) != 0 ? "Failed loading FSB data for AudioClip."
                                                                                  : "Failed reading FSB data for for AudioClip.");
            TEVRA_DELETE(instance, kMemAudio);
            *out = nullptr;
            return FMOD_ERR_FILE_BAD;
        }
        openName = reinterpret_cast<const char*>(instance->m_FSBData);
        // With FMOD_OPENMEMORY_POINT the kit keeps using this buffer instead of a copy, so
        // m_FSBData must stay allocated for as long as the sound lives.
        openMode = mode | FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT;
        // The buffer starts at the bank's first byte, so the offset within the file no longer
        // applies.
        info->fileoffset = 0;
        info->length = instance->m_FSBDataSize;
    }
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = system->createSound(openName, openMode, info, &sound);
    // The type in the record is only a hint. When the kit rejects the format, one more attempt
    // lets it detect the type by itself.
    if (result == FMOD_ERR_FORMAT)
    {
        info->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = system->createSound(openName, openMode, info, &sound);
    }
    if (result != FMOD_OK)
    {
        TEVRA_LOG_ERROR(fromMemory ? "Error: Cannot create FMOD::Sound instance for resource %s, (%s)."
                                   : "Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                        name, FMOD_ErrorString(result));
        TEVRA_DELETE(instance, kMemAudio);
        *out = nullptr;
        return result;
    }
    if (!fromMemory && instance->m_FSBData != nullptr)
    {
        TEVRA_FREE(kMemAudio, instance->m_FSBData);
        instance->m_FSBData = nullptr;
    }
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return FMOD_OK;
}

// Only the loaded list is searched, so two non-blocking requests for one resource made before the
// first has loaded open it twice. A failed open gives an empty handle.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, uint32_t flags,
                                    int clipInstanceID, bool forceNew)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (!forceNew)
    {
        for (SoundInstanceLink* link = m_Loaded.next; link != &m_Loaded; link = link->next)
        {
            SoundHandleInstance* instance = link->owner;
            // The mode has to match exactly, since it decides how the kit holds and plays the
            // sound. An instance with flag bit 0 set is not shared.
            if (instance->m_Resource == resource && instance->m_SubSoundIndex == subSoundIndex && instance->m_Mode == mode &&
                (instance->m_Flags & 1u) == 0 && !instance->m_Disposed)
                return SoundHandle::Of(instance);
        }
    }
    SoundHandleInstance* instance = nullptr;
    if (LoadSound(&instance, resource.m_Source.c_str(), mode, clipInstanceID, resource.m_Size, resource.m_Offset, nullptr) != FMOD_OK)
        return SoundHandle();
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, SoundHandleInstance::kLoadingBank);
}

// The opened sound is itself what plays, so it moves from m_FSB to m_Sound and no sub-sound is
// looked up. On failure the caller's handle is released, so it doesn't go on holding the sound it
// had before.
FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* info, SoundHandle& out,
                                              uint32_t flags, int clipInstanceID)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    SoundHandleInstance* instance = nullptr;
    const FMOD_RESULT result = LoadSound(&instance, name, mode, clipInstanceID, 0, 0, info);
    if (result != FMOD_OK)
    {
        out.Release();
        return result;
    }
    instance->m_Sound = instance->m_FSB;
    instance->m_FSB = nullptr;
    out = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandleInstance::kLoaded);
    return FMOD_OK;
}

// Takes over the instance passed in: it is either integrated or, for a duplicate, deleted, so the
// caller should go on with the returned handle and not with its pointer. An instance without a kit
// sound gives an empty handle and is left untouched.
SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandleInstance* instance, uint32_t flags)
{
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB != nullptr ? instance->m_FSB : instance->m_Sound;
    if (sound == nullptr)
        return SoundHandle();
    for (SoundInstanceLink* link = m_Loaded.next; link != &m_Loaded; link = link->next)
    {
        if (link->owner != instance && link->owner->m_Sound == sound)
        {
            // The kit sound already has its instance; this one gives up its claim on it.
            instance->m_FSB = instance->m_Sound = nullptr;
            // Both sound pointers were cleared first, so the deleted instance no longer refers to
            // the sound that the loaded instance goes on using.
            TEVRA_DELETE(instance, kMemAudio);
            return SoundHandle::Of(link->owner);
        }
    }
    // Stored as a bank so that IntegrateFMODSound runs its usual choice; with index -1 the sound
    // normally ends up as the playable one itself.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandleInstance::kLoadingBank);
}

// Fills in the instance, picks its list by state and returns the first handle. A caller passing
// kLoadingBank needn't know whether the open was blocking, because a blocking one is turned into
// kLoaded here.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandleInstance* instance, const StreamedResource& resource, uint32_t flags,
                                             int subSoundIndex, SoundHandleInstance::LoadState state)
{
    if (state == SoundHandleInstance::kLoadingBank && (instance->m_Mode & FMOD_NONBLOCKING) == 0)
    {
        // Opened synchronously: the playable sound is there at once.
        instance->m_Sound = instance->m_FSB != nullptr ? FindSubSound(instance->m_FSB, subSoundIndex) : nullptr;
        // A bank without the wanted sub-sound is played as a whole. The pointer moves instead of
        // being copied, so one kit sound isn't held in both fields.
        if (instance->m_Sound == nullptr)
        {
            instance->m_Sound = instance->m_FSB;
            instance->m_FSB = nullptr;
        }
        state = SoundHandleInstance::kLoaded;
    }
    instance->m_Manager = this;
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = state;
    instance->m_Resource = resource;
    // The record's user data went to the sound that was opened; a sub-sound is a separate kit
    // object and needs its own.
    if (instance->m_Sound != nullptr)
        FMOD_ASSERT_AT(instance->m_Sound->setUserData(&instance->m_UserData), 1257, kSoundManagerCallSource);
    if (state == SoundHandleInstance::kLoaded)
        m_Loaded.PushBack(instance->m_ManagerLink);
    else
        m_Loading.PushBack(instance->m_ManagerLink);
    if ((instance->m_Mode & FMOD_NONBLOCKING) == 0 && instance->m_Sound != nullptr)
        instance->FinishLoading();
    return SoundHandle::Of(instance);
}

// Starts each waiting channel paused, applies its stored settings and only then its pause state,
// so that nothing is heard at the kit's default values. A refused channel stays in the pending
// list, where Update finds it again.
void SoundManager::StartPendingChannels(SoundHandleInstance& instance, bool report)
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    for (SoundChannelLink* link = instance.m_Pending.next; link != &instance.m_Pending;)
    {
        // Read ahead because Unlink clears the link's next pointer.
        SoundChannelLink* next = link->next;
        SoundChannelInstance* channel = link->owner;
        FMOD::Channel* fmodChannel = nullptr;
        const FMOD_RESULT result = system != nullptr ? system->playSound(instance.m_Sound, nullptr, true, &fmodChannel)
                                                     : FMOD_ERR_UNINITIALIZED;
        if (result == FMOD_OK)
        {
            channel->SetFMODChannel(fmodChannel);
            channel->ApplyBufferedParameters();
            channel->UpdateVolume();
            channel->UpdatePauseState();
            link->Unlink();
        }
        else if (!report)
        {
            // A retry: the refusal was reported when the sound had loaded.
        }
        else if (result == FMOD_ERR_NOTREADY)
            TEVRA_LOG_WARNING_OBJECT(instance.m_ClipInstanceID, "Streaming system overload -- deferring playback. FMOD Error: %s",
                                     FMOD_ErrorString(result));
        else if (result == FMOD_ERR_CHANNEL_ALLOC)
            TEVRA_LOG_WARNING_OBJECT(instance.m_ClipInstanceID, "Ran out of virtual channels. Sound will not be played.");
        else
            TEVRA_LOG_ERROR_OBJECT(instance.m_ClipInstanceID, "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
        link = next;
    }
}

// The retry loop runs before the loading loop, so a channel refused when its sound loads in this
// frame isn't tried a second time until the next one.
void SoundManager::Update()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    UpdateChannels();
    // Channels the kit refused when their sound had just loaded (not ready, no free voice) are
    // tried again each frame until they start or go, instead of waiting for good.
    for (SoundInstanceLink* link = m_Loaded.next; link != &m_Loaded; link = link->next)
    {
        if (!link->owner->m_Pending.IsEmptyHead())
            StartPendingChannels(*link->owner, false);
    }
    for (SoundInstanceLink* link = m_Loading.next; link != &m_Loading;)
    {
        SoundInstanceLink* next = link->next;
        SoundHandleInstance* instance = link->owner;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandleInstance::kLoaded)
        {
            StartPendingChannels(*instance, true);
            // PushBack first unlinks from the loading list, so the instance is in one list at a
            // time.
            m_Loaded.PushBack(instance->m_ManagerLink);
        }
        else if (instance->m_LoadState == SoundHandleInstance::kFailed)
            DisposeSound(instance);
        link = next;
    }
    // Runs last, so a sound that failed to load above is disposed and destroyed within the same
    // call.
    for (SoundInstanceLink* link = m_Disposed.next; link != &m_Disposed;)
    {
        SoundInstanceLink* next = link->next;
        SoundHandleInstance* instance = link->owner;
        // An instance the kit is still opening is polled, not deleted. If it finishes in this
        // pass, the next Update destroys it.
        if (instance->m_LoadState == SoundHandleInstance::kLoaded || instance->m_LoadState == SoundHandleInstance::kFailed)
            DestroyInstance(instance);
        else
            instance->UpdateLoadState();
        link = next;
    }
}

void SoundManager::UpdateChannels()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    for (SoundChannelLink* link = m_Channels.next; link != &m_Channels;)
    {
        // Read before the update so that the walk goes on even if this channel leaves the list
        // during it.
        SoundChannelLink* next = link->next;
        link->owner->Update();
        link = next;
    }
}

// Only moves and marks the instance; Update deletes it later. The mark makes a second call do
// nothing.
void SoundManager::DisposeSound(SoundHandleInstance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_Disposed.PushBack(instance->m_ManagerLink);
    instance->m_Disposed = true;
}

// Holds the main thread and repeats full updates, so channels and other loading sounds advance
// too. The kit's own update runs in each round so that pending opens can finish.
void SoundManager::FlushDisposedSounds()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* system = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    while (!m_Disposed.IsEmptyHead())
    {
        Update();
        if (system != nullptr)
            system->update();
        // Skips the 10 ms sleep when the round has just emptied the list.
        if (m_Disposed.IsEmptyHead())
            break;
        Thread::Sleep(0.01);
    }
}

void SoundManager::UnloadClip(int clipInstanceID, const StreamedResource& resource)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    for (SoundInstanceLink* head : {&m_Loading, &m_Loaded})
    {
        for (SoundInstanceLink* link = head->next; link != head;)
        {
            SoundInstanceLink* next = link->next;
            SoundHandleInstance* instance = link->owner;
            // The resource counts only for instances without a clip. A sound opened for clip 7
            // survives the unloading of clip 9 even when both name the same resource, and a clip
            // ID of 0 never matches by ID.
            if ((clipInstanceID != 0 && instance->m_ClipInstanceID == clipInstanceID) ||
                (instance->m_ClipInstanceID == 0 && instance->m_Resource == resource))
                instance->Dispose();
            link = next;
        }
    }
    // Waits for the deletions, so the sounds disposed above are gone when this returns.
    FlushDisposedSounds();
}

// Gives null while there is no audio manager. The thread check comes first, so a call from a
// worker thread stops the program even then.
SoundManager* GetSoundManager()
{
    AUDIO_MAIN_THREAD_ONLY("SoundManager *GetSoundManager()");
    AudioManager* audio = GetAudioManagerPtr();
    return audio != nullptr ? audio->GetSoundManager() : nullptr;
}
