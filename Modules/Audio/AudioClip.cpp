/*
 * Holds a clip's settings and its place in a streamed resource, and opens the sound from them
 * through the sound manager. CalculateMode turns the settings into open flags, CreateSound
 * requests a handle with them, and CreateChannel opens the sound on demand. m_SoundOpening records
 * how the last attempt ended, so a refused sound is not requested on every play. Releasing the
 * sound on purpose, or setting another resource, puts it back to kNone. Most operations first
 * check that audio is available and otherwise leave the clip's sound alone.
 */
#include "Modules/Audio/AudioClip.h"
#include <cctype>
#include <cstring>
#include <string>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
// The manager is tested first because the other two conditions are read through it.
bool AudioClipAudioAvailable()
{
    const AudioManager* audio = GetAudioManagerPtr();
    return audio != nullptr && !audio->IsAudioDisabled() && audio->GetSoundManager() != nullptr;
}
} // namespace

AudioClip::AudioClip(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LoadType(0), m_Channels(0), m_Frequency(0), m_BitsPerSample(0), m_Length(0.0f),
      m_IsTrackerFormat(false), m_Ambisonic(false), m_PreloadAudioData(true), m_LoadInBackground(false),
      m_Legacy3D(false), m_CompressionFormat(0)
{
}

AudioClip::~AudioClip() = default;

void AudioClip::CleanupBeforeDestroy()
{
    m_Sound.Release();
    Super::CleanupBeforeDestroy();
}

// The stored load type is adjusted before it picks a creation flag. A stereo clip of 0.3 seconds
// with type 2 becomes type 1, a compressed sample; a six-channel clip with type 1 and a nonzero
// compression format becomes type 2, a stream. At exactly 0.5 seconds a type 2 clip stays a
// stream.
FMOD_MODE AudioClip::CalculateMode() const
{
    FMOD_MODE mode = (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8) ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
        mode |= 0x4000u;
        if (m_LoadInBackground)
            TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                                   "At present background loading of tracked music files is not supported and will therefore "
                                   "block the system. Consider changing the load type of the AudioClip such that it is loaded "
                                   "when the scene is initialized.");
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    int loadType = m_LoadType;
    if (m_Channels < 3 && loadType == 2 && m_Length < 0.5f)
        loadType = 1; // short mono and stereo clips are held compressed instead of streamed
    else if (m_Channels >= 3 && loadType == 1 && m_CompressionFormat != 0)
        loadType = 2;
    if (loadType == 2)
        mode |= FMOD_CREATESTREAM;
    else if (loadType == 1)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadType == 0)
        mode |= FMOD_CREATESAMPLE;
    return mode;
}

// Judges by the computed mode, since CalculateMode may have replaced the stored load type. Tracker
// clips also count as streams when their stored type is 1.
bool AudioClip::IsStream(FMOD_MODE mode) const
{
    if (m_IsTrackerFormat)
        return (mode & FMOD_CREATESTREAM) != 0 || m_LoadType == 1;
    return (mode & FMOD_CREATESTREAM) != 0;
}

void AudioClip::CreateSound()
{
    // Returning here leaves m_SoundOpening as it was, so missing audio or an empty source is not
    // recorded as a refusal and a later call can try again.
    if (!AudioClipAudioAvailable() || m_Resource.m_Source.empty())
        return;
    const FMOD_MODE mode = CalculateMode();
    m_Sound = GetAudioManagerPtr()->GetSoundManager()->GetHandle(m_Resource, m_SubsoundIndex, mode, IsStream(mode) ? 1u : 0u,
                                                                  GetInstanceID());
    m_SoundOpening = m_Sound.IsValid() ? SoundOpening::kOpened : SoundOpening::kRefused;
}

// The clip lets go of its own handle before the manager unloads the sound, then opens it afresh.
// Going through kNone also lifts an earlier refusal.
void AudioClip::ReloadSound()
{
    if (!AudioClipAudioAvailable())
        return;
    m_Sound.Release();
    m_SoundOpening = SoundOpening::kNone;
    if (!m_Resource.m_Source.empty())
        GetAudioManagerPtr()->GetSoundManager()->UnloadClip(GetInstanceID(), m_Resource);
    CreateSound();
}

void AudioClip::UnloadAllForKitClose()
{
    dynamic_array<Object*> clips(kMemAudio);
    Object::FindObjectsOfType(TypeOf<AudioClip>(), clips, false);
    for (Object* object : clips)
    {
        AudioClip* clip = static_cast<AudioClip*>(object);
        // Remembered before the release, because afterwards the handle no longer tells which clips
        // had a sound. ReloadAllAfterKitStart reopens just those.
        clip->m_ReloadAfterKitStart = clip->m_Sound.IsValid();
        clip->m_Sound.Release();
        // Clips refused earlier are reset too, so their next play may try again.
        clip->m_SoundOpening = SoundOpening::kNone;
    }
}

void AudioClip::ReloadAllAfterKitStart()
{
    dynamic_array<Object*> clips(kMemAudio);
    Object::FindObjectsOfType(TypeOf<AudioClip>(), clips, false);
    for (Object* object : clips)
    {
        AudioClip* clip = static_cast<AudioClip*>(object);
        if (!clip->m_ReloadAfterKitStart)
            continue;
        // Cleared first, so a second call does not open the sound again.
        clip->m_ReloadAfterKitStart = false;
        clip->CreateSound();
    }
}

// Does not look at m_SoundOpening, so an explicit load tries again even after a refusal. The
// result is true on both paths; the outcome of the opening is kept in m_SoundOpening.
bool AudioClip::LoadAudioData()
{
    if (!AudioClipAudioAvailable())
        return true;
    CreateSound();
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (!AudioClipAudioAvailable())
        return true;
    // Read before the release below, while the handle still refers to the sound being loaded.
    const SoundHandle::LoadState state = m_Sound.GetLoadState();
    if (m_Sound.IsValid() && state != SoundHandleInstance::kLoaded && state != SoundHandleInstance::kFailed)
        TEVRA_LOG_WARNING_OBJECT(GetInstanceID(),
                                 "Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                                 "lot, some scripts may be doing too many dynamic load/unload operations which will "
                                 "negatively affect performance.");
    m_Sound.Release();
    m_SoundOpening = SoundOpening::kNone;
    GetAudioManagerPtr()->GetSoundManager()->UnloadClip(GetInstanceID(), m_Resource);
    return true;
}

// With no valid sound, kNone leads to an opening attempt and kRefused to an empty channel. A sound
// that opened but then failed to load moves from kOpened to kRefused here, so this play and the
// following ones return early until something resets the state.
SoundChannel AudioClip::CreateChannel(bool paused)
{
    if (!AudioClipAudioAvailable())
        return SoundChannel();
    if (!m_Sound.IsValid())
    {
        // A sound that was opened and is gone without being released failed while it loaded.
        if (m_SoundOpening == SoundOpening::kOpened)
            m_SoundOpening = SoundOpening::kRefused;
        // Refused once, with the kit's reason in the log: not opened again on every play.
        if (m_SoundOpening == SoundOpening::kRefused)
            return SoundChannel();
        CreateSound();
    }
    return m_Sound.CreateChannel(paused);
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded clips open their sound on first use; clips set up in code when woken.
    if ((mode & 0x2) == 0 && m_PreloadAudioData && m_LoadType != 2)
        ReloadSound();
}

int AudioClip::GetTypeFromURL(const char* url)
{
    if (url == nullptr)
        return 0;
    std::string path(url);
    // The query or fragment goes first, since it may contain dots and slashes of its own:
    // "music/Theme.OGG?v=1.2" is cut to "music/Theme.OGG", whose extension gives 14.
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos)
        path.resize(query);
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "v1.2/theme" has no extension and gives 0.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return 0;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "ogg")
        return 14;
    if (extension == "mp2" || extension == "mp3")
        return 13;
    if (extension == "wav")
        return 20;
    if (extension == "it")
        return 10;
    if (extension == "xm")
        return 21;
    if (extension == "s3m")
        return 17;
    if (extension == "mod")
        return 12;
    return 0;
}

// Only stores the values; they take effect when a sound is next opened, as CalculateMode reads
// them then.
void AudioClip::SetSettings(int loadType, int channels, int frequency, float length, bool preload, bool background)
{
    m_LoadType = loadType;
    m_Channels = channels;
    m_Frequency = frequency;
    m_Length = length;
    m_PreloadAudioData = preload;
    m_LoadInBackground = background;
}

void AudioClip::SetResource(const StreamedResource& resource, int subsoundIndex)
{
    m_Resource = resource;
    m_SubsoundIndex = subsoundIndex;
    // A refusal belonged to the previous resource and must not block the new one.
    m_SoundOpening = SoundOpening::kNone;
}

// The order of the fields and the Align calls after the runs of bools define the serialized
// layout, so moving one shifts what follows in data read in sequence. The sound handle, its
// opening state and the reload flag are left out, being runtime state.
template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Transfer(m_Ambisonic, "m_Ambisonic");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_CLASS(AudioClip, 83, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
