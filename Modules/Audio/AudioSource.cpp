/*
 * Plays a clip or a script filter through one channel and keeps that channel in step with the
 * source's transform and settings. Play builds the kit groups, makes a paused channel, applies the
 * settings and queues the node with the audio manager, which starts it. While the source is
 * listed, each update runs ComputeCache, which gathers values into m_Cache, then ApplyCache, which
 * sends them to the channel and plug-in records. Sound runs from the channel through the dry group
 * and normally the wet group to a mixer or manager group. Stop drops the channel and takes the
 * node off the list.
 */
#include "Modules/Audio/AudioSource.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include "Modules/Audio/AudioClip.h"
#include "Modules/Audio/AudioListener.h"
#include "Modules/Audio/AudioSourceCache.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/CurveTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/Transform.h"

#define AUDIO_SOURCE_CHECK(call) FMOD_ASSERT_AT(call, __LINE__, "./Modules/Audio/Public/AudioSource.cpp")

namespace
{
constexpr int16_t kAudioSourceStoredVersion = 4;

// Starts from an empty curve, so keys from earlier settings do not remain beside the new ones.
void AudioSourceSetKeys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve = AnimationCurve();
    for (const auto& [time, value] : keys)
        curve.AddKey(Keyframe(time, value));
}

// A curve left without keys gets its default ones; a single key's value is kept in range.
void AudioSourceRepairCurve(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> defaults,
                            float maxValue)
{
    // Curves with two or more keys are left as they are; only an empty or a constant curve is
    // repaired.
    if (curve.GetKeyCount() == 0)
        AudioSourceSetKeys(curve, defaults);
    else if (curve.GetKeyCount() == 1)
        curve.GetKey(0).value = std::clamp(curve.GetKey(0).value, 0.0f, maxValue);
}

// Old curves were in distance units; now their times are fractions of the maximum distance.
void AudioSourceScaleCurveTimes(AnimationCurve& curve, float maxDistance)
{
    // Written as a negated test so that a NaN distance returns here as well as zero and negative
    // ones.
    if (!(maxDistance > 0.0f))
        return;
    // Slopes are divided by the factor that multiplies the times, so the shape is kept. With a
    // maximum of 500, a key at 250 moves to 0.5 and a slope of -0.002 becomes -1.
    for (size_t i = 0; i < curve.GetKeyCount(); ++i)
    {
        Keyframe& key = curve.GetKey(i);
        key.time *= 1.0f / maxDistance;
        key.inSlope /= 1.0f / maxDistance;
        key.outSlope /= 1.0f / maxDistance;
    }
}

FMOD_VECTOR AudioSourceKitVector(const Vector3f& v)
{
    return FMOD_VECTOR{v.x, v.y, v.z};
}

// Modes 1 to 6 index the table from zero: mode 5 reads entry 4 and gives 6 channels. Without a
// kit, or with a mode outside that range, the answer is stereo.
int AudioSourceOutputChannels(const AudioManager& audio)
{
    static const int kChannelsBySpeakerMode[] = {1, 2, 4, 5, 6, 8};
    const int mode = audio.GetActiveConfig().speakerMode;
    if (audio.GetFMODSystem() == nullptr || mode < 1 || mode > 6)
        return 2;
    return kChannelsBySpeakerMode[mode - 1];
}
} // namespace

// Handing over the channel ends the queued state, after which IsPlaying judges by the channel
// itself. The result is null when the source was stopped while it waited.
FMOD::Channel* AudioSource::Entry::GetPendingChannel()
{
    source->m_Queued = false;
    return source->m_Channel.IsNull() ? nullptr : source->m_Channel->GetFMODChannel();
}

// The 64-bit clock value travels as two 32-bit halves, high one first: 0x100000002 is passed as 1
// and 2. The flag set at the end tells ApplyPauseState that there is a start to move.
void AudioSource::Entry::SetScheduledStart(uint64_t start)
{
    // Kept on the channel too, so that a pause can move the start later.
    if (!source->m_Channel.IsNull())
        AUDIO_SOURCE_CHECK(source->m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(start >> 32),
                                                       static_cast<unsigned int>(start)));
    source->m_HasScheduledStart = true;
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_PlayOnAwake(true), m_Volume(1.0f), m_Pitch(1.0f), m_Loop(false), m_Mute(false),
      m_Spatialize(false), m_SpatializePostEffects(false), m_Priority(128), m_DopplerLevel(1.0f), m_MinDistance(1.0f),
      m_MaxDistance(500.0f), m_Pan2D(0.0f), m_RolloffMode(0), m_BypassEffects(false), m_BypassListenerEffects(false),
      m_BypassReverbZones(false)
{
    // A constructed source starts with a pan level of 1, whereas Reset gives 0. The rolloff curve
    // stays empty here until Reset, loading or CheckConsistency fills it.
    AudioSourceSetKeys(m_PanLevelCustomCurve, {{0.0f, 1.0f}});
    AudioSourceSetKeys(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    AudioSourceSetKeys(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}});
    m_Cache.sourceMatrix.SetIdentity();
    m_Cache.listenerMatrix.SetIdentity();
    m_Entry.source = this;
    m_Node.owner = static_cast<AudioUpdatable*>(&m_Entry);
}

// The node leaves the manager's list first, so no update can reach a source that is partly torn
// down. The filter being played is then told that its source is gone, as it holds a pointer to it.
AudioSource::~AudioSource()
{
    AudioObjectList::Unlink(m_Node);
    if (!m_Channel.IsNull())
        m_Channel->Stop();
    m_Channel.Invalidate();
    if (m_PlayedFilter != nullptr)
        m_PlayedFilter->SetPlayingSource(nullptr);
    ReleaseSpatializer();
    ReleaseAmbisonicRecord();
    ReleaseGroups();
}

void AudioSource::ReleaseGroups()
{
    const AudioManager* audio = GetAudioManagerPtr();
    // Groups are released only into the kit that made them. When the kit has gone or been
    // replaced, the pointers are merely forgotten, because the groups went with it.
    if (audio != nullptr && audio->GetFMODSystem() == m_GroupsKit && m_GroupsKit != nullptr)
    {
        if (m_DryGroup != nullptr)
            AUDIO_SOURCE_CHECK(m_DryGroup->release());
        if (m_WetGroup != nullptr)
            AUDIO_SOURCE_CHECK(m_WetGroup->release());
    }
    m_DryGroup = m_WetGroup = nullptr;
    m_GroupsKit = nullptr;
    // New groups will start without filters, so the chain has to be built again.
    m_FilterChainDirty = true;
}

void AudioSource::ReleaseSpatializer()
{
    // The unit frees its data record; a kit that has shut down has freed the unit itself.
    const AudioManager* audio = GetAudioManagerPtr();
    // m_GroupsKit also records which kit made the spatializer unit. ReleaseGroups clears it, so
    // this method must run before ReleaseGroups; in the other order the unit would be forgotten
    // without being released.
    if (m_SpatializerDSP != nullptr && audio != nullptr && audio->GetFMODSystem() == m_GroupsKit && m_GroupsKit != nullptr)
        AUDIO_SOURCE_CHECK(m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
    m_SpatializerData = nullptr;
    m_SpatializerFlags = 0;
    m_DspCon = nullptr;
}

// The record owns its data block, so the block is freed first, while the record can still be read.
// A decoder on the channel was given the block's address, and both callers stop the channel before
// coming here.
void AudioSource::ReleaseAmbisonicRecord()
{
    if (m_AmbisonicRecord == nullptr)
        return;
    TEVRA_DELETE(m_AmbisonicRecord->data, kMemAudio);
    TEVRA_DELETE(m_AmbisonicRecord, kMemAudio);
    m_AmbisonicRecord = nullptr;
}

// The flag is kept even when there is no spatializer; RebuildFilterChain uses it to set the
// activity of a unit it places later.
void AudioSource::SetEffectsVirtualized(bool virtualized)
{
    if (m_SpatializerDSP != nullptr)
        AUDIO_SOURCE_CHECK(m_SpatializerDSP->setActive(!virtualized));
    m_EffectsVirtualized = virtualized;
}

void AudioSource::SetUpAmbisonicDecoder()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->GetFMODSystem() == nullptr)
        return;
    // The record outlives a single channel. Later plays reuse it, and with it the parameter values
    // it has collected.
    if (m_AmbisonicRecord == nullptr)
    {
        m_AmbisonicRecord = TEVRA_NEW(AudioSourceAmbisonicRecord, kMemAudio)();
        m_AmbisonicRecord->data = TEVRA_NEW(AudioAmbisonicData, kMemAudio)();
        AudioAmbisonicData& data = *m_AmbisonicRecord->data;
        std::memset(&data, 0, sizeof(data));
        // Steps of five reach elements 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both
        // matrices start as identity.
        for (int i = 0; i < 4; ++i)
            data.listenerMatrix[i * 5] = data.sourceMatrix[i * 5] = 1.0f;
        data.volume = 1.0f;
    }
    AudioEffectInternal* decoder = audio->FindAmbisonicDecoderDefinition(kAudioEffectFlagAmbisonicDecoder);
    std::vector<float>& parameters = m_AmbisonicRecord->parameters;
    // Infinity marks a parameter that has no value yet. A decoder with a different number of
    // parameters resets the whole list, because the old values belong to other slots.
    if (decoder != nullptr && decoder->GetDescription() != nullptr &&
        parameters.size() != decoder->GetDescription()->m_Definition.numParameters)
        parameters.assign(decoder->GetDescription()->m_Definition.numParameters, std::numeric_limits<float>::infinity());
    if (m_Channel.IsNull())
        return;
    // A channel that already has an effect unit keeps it; a second one is not made.
    if (m_Channel->GetEffectDSP() == nullptr && decoder != nullptr)
        m_Channel->SetEffectDSP(decoder->Instantiate(audio->GetFMODSystem(), nullptr, nullptr, m_AmbisonicRecord->data, nullptr));
    FMOD::DSP* dsp = m_Channel->GetEffectDSP();
    if (dsp == nullptr)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be "
                                "created successfully. Make sure an ambisonic decoder is selected in the audio settings.");
        return;
    }
    // Finite values go to the decoder; the others are read back from it.
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // A finite value read back here is written to the decoder at the next play, so values
        // carry over from one channel's decoder to the next.
        if (std::isfinite(parameters[i]))
            AUDIO_SOURCE_CHECK(dsp->setParameter(static_cast<int>(i), parameters[i]));
        else
            AUDIO_SOURCE_CHECK(dsp->getParameter(static_cast<int>(i), &parameters[i], nullptr, 0));
    }
}

// Gives the plug-ins the matrices last gathered by ComputeCache, which must therefore have run
// first. The remaining record fields, such as blend, spread and distances, are filled by
// ApplyCache.
void AudioSource::UpdatePluginRecords()
{
    if (m_SpatializerData != nullptr)
    {
        std::memcpy(m_SpatializerData->sourceMatrix, m_Cache.sourceMatrix.GetPtr(), sizeof(float) * 16);
        std::memcpy(m_SpatializerData->listenerMatrix, m_Cache.listenerMatrix.GetPtr(), sizeof(float) * 16);
    }
    if (m_AmbisonicRecord != nullptr)
    {
        AudioAmbisonicData& data = *m_AmbisonicRecord->data;
        std::memcpy(data.sourceMatrix, m_Cache.sourceMatrix.GetPtr(), sizeof(float) * 16);
        std::memcpy(data.listenerMatrix, m_Cache.listenerMatrix.GetPtr(), sizeof(float) * 16);
        data.outputChannels = m_Cache.outputChannelCount;
    }
}

void AudioSource::RebuildFilterChain()
{
    // Returning early leaves the dirty flag as it was, so a chain that cannot be built yet is
    // built by a later call.
    if (m_WetGroup == nullptr || !m_FilterChainDirty || GetGameObjectPtr() == nullptr)
        return;
    std::vector<FMOD::DSP*> filters;
    GetScriptAudioFilters(filters);
    // The unit played as the source's sound stays on its channel.
    FMOD::DSP* played = m_PlayedFilter != nullptr ? m_PlayedFilter->GetDSP() : nullptr;
    for (FMOD::DSP* dsp : filters)
    {
        if (dsp == played)
            continue;
        // Removing before adding takes the unit out of an earlier place, such as a previous wet
        // group, and keeps a repeated rebuild from chaining it twice.
        AUDIO_SOURCE_CHECK(dsp->remove());
        AUDIO_SOURCE_CHECK(m_WetGroup->addDSP(dsp, nullptr));
    }
    if (m_SpatializerDSP != nullptr)
    {
        AUDIO_SOURCE_CHECK(m_SpatializerDSP->remove());
        // The dry group normally feeds the wet one, so a spatializer on the dry group works before
        // the script filters. Placing it on the wet group is for sources that ask for
        // spatialization after effects, and is pointless when effects are bypassed, since the
        // sound then skips that group.
        if (!m_BypassEffects && m_SpatializePostEffects)
            AUDIO_SOURCE_CHECK(m_WetGroup->addDSP(m_SpatializerDSP, nullptr));
        else if (m_DryGroup != nullptr)
            AUDIO_SOURCE_CHECK(m_DryGroup->addDSP(m_SpatializerDSP, nullptr));
        AUDIO_SOURCE_CHECK(m_SpatializerDSP->setActive(!m_EffectsVirtualized));
    }
    // The input connection belonged to the unit's former place; ComputeCache looks it up again
    // when it is null.
    m_DspCon = nullptr;
    m_FilterChainDirty = false;
}

// Reached through the component added and removed messages, since either can change which filters
// belong in the chain.
void AudioSource::OnComponentsChanged()
{
    m_FilterChainDirty = true;
    RebuildFilterChain();
}

// Used by Play when there is no clip: the first script filter on the game object becomes the sound
// itself. Returns true only when a kit channel was obtained, with m_Channel wrapping it.
bool AudioSource::PlayScriptFilter()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* kit = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    if (kit == nullptr || gameObject == nullptr)
        return false;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        FMOD::DSP* dsp = nullptr;
        AudioCustomFilter* filter = AudioCustomFilter::OfComponent(gameObject->GetComponentAtIndex(i), dsp);
        if (filter == nullptr)
            continue;
        // The filter is claimed before the kit is asked to play it, so that a rebuild leaves its
        // unit on the channel instead of moving it to the wet group. The failure path below undoes
        // the claim.
        m_PlayedFilter = filter;
        filter->SetPlayingSource(this);
        m_FilterChainDirty = true;
        AUDIO_SOURCE_CHECK(dsp->remove());
        FMOD::Channel* channel = nullptr;
        // Started paused, so that Play can set group, volume and position before anything is
        // heard.
        const FMOD_RESULT result = kit->playDSP(dsp, true, &channel);
        if (result != FMOD_OK || channel == nullptr)
        {
            if (result == FMOD_ERR_CHANNEL_ALLOC)
                DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                        "Ran out of virtual channels. Sound will not be played.");
            else
                DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, GetInstanceID(),
                                        "Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result));
            // Both ends of the link are cleared together; otherwise the filter would still name
            // this source and a listener would refuse to use it.
            filter->SetPlayingSource(nullptr);
            m_PlayedFilter = nullptr;
            return false;
        }
        AUDIO_SOURCE_CHECK(channel->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL));
        int rate = 0;
        AUDIO_SOURCE_CHECK(kit->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
        // The channel runs at the mixer's own rate, so a kit mixing at 48000 plays the filter at
        // 48000 before pitch is applied.
        AUDIO_SOURCE_CHECK(channel->setFrequency(static_cast<float>(rate)));
        // There is no clip sound behind this channel, hence the empty sound handle.
        m_Channel = SoundChannel::Create(SoundHandle(), true);
        m_Channel->SetFMODChannel(channel);
        return true;
    }
    return false;
}

// Must run before ReleaseGroups, while the wet group the units are connected to still exists.
void AudioSource::ReleaseFilters()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    IAudio* audio = GetIAudio();
    for (int i = 0; audio != nullptr && i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr || !component->Is<ScriptBehaviour>())
            continue;
        // Taken out of the wet group that is about to go; the filter keeps its unit.
        if (FMOD::DSP* dsp = static_cast<FMOD::DSP*>(static_cast<ScriptBehaviour*>(component)->GetAudioFilterDSP()))
            AUDIO_SOURCE_CHECK(dsp->remove());
    }
    m_FilterChainDirty = true;
}

void AudioSource::Reset()
{
    Super::Reset();
    m_AudioClip = PPtr<AudioClip>();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_SpatializePostEffects = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = 0;
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    // Curve times are fractions of the maximum distance, so this falls from full volume at the
    // source to silence at m_MaxDistance.
    AudioSourceSetKeys(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}});
    AudioSourceSetKeys(m_PanLevelCustomCurve, {{0.0f, 0.0f}});
    AudioSourceSetKeys(m_SpreadCustomCurve, {{0.0f, 0.0f}});
    AudioSourceSetKeys(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}});
    // A fresh cache also forgets the previous position and Doppler state, and the matrices are
    // then set to identity as in the constructor.
    m_Cache = AudioSourceParameters();
    m_Cache.sourceMatrix.SetIdentity();
    m_Cache.listenerMatrix.SetIdentity();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is replaced before clamping because std::clamp would return it unchanged.
    m_Volume = std::isnan(m_Volume) ? 1.0f : std::clamp(m_Volume, 0.0f, 1.0f);
    m_Pitch = std::isnan(m_Pitch) ? 1.0f : std::clamp(m_Pitch, -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::isnan(m_DopplerLevel) ? 1.0f : std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    m_MinDistance = std::isnan(m_MinDistance) ? 1.0f : std::max(m_MinDistance, 0.0f);
    // The negated test also catches a NaN maximum. With a minimum of 1 and a maximum of 0.5, the
    // maximum becomes 1.000001, which leaves the rolloff a range that is not empty.
    if (!(m_MaxDistance >= m_MinDistance + 0.000001f))
        m_MaxDistance = m_MinDistance + 0.000001f;
    AudioSourceRepairCurve(m_RolloffCustomCurve, {{0.0f, 1.0f}, {1.0f, 0.0f}}, 1.0f);
    AudioSourceRepairCurve(m_PanLevelCustomCurve, {{0.0f, 0.0f}}, 1.0f);
    AudioSourceRepairCurve(m_SpreadCustomCurve, {{0.0f, 0.0f}}, 1.0f);
    // This curve may go up to 1.1, whereas the others stop at 1.
    AudioSourceRepairCurve(m_ReverbZoneMixCustomCurve, {{0.0f, 1.0f}}, 1.1f);
    // Sources saved before 2D clips existed were fully 3D whatever their clip said.
    const AudioClip* clip = GetClip();
    // Transfer sets m_NeedsUpgrade for stored versions 1 to 3. A pan curve with several keys was
    // shaped by hand and is left alone; only a constant one is changed.
    if (m_NeedsUpgrade && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        if (m_ReverbZoneMixCustomCurve.GetKeyCount() > 0)
            m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
    }
}

bool AudioSource::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (IsActiveAndEnabled())
    {
        // The position is taken over before ApplySettings computes the cache, so a source that was
        // just loaded does not seem to have travelled from its old cached position.
        if ((mode & (0x1 | 0x4 | 0x8)) != 0)
            if (Transform* transform = QueryTransform())
                m_Cache.position = transform->GetPosition();
        ApplySettings();
    }
    else if (QueryTransform() != nullptr && AudioListener::GetCurrent() != nullptr)
        ComputeCache(0.0f);
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || !m_PlayOnAwake || !IsWorldPlayingThisFrame())
        return;
    // With a listener present the source can start at once, and Play links the node itself.
    if (audio->GetLastListener() != nullptr)
    {
        m_PendingPlayOnAwake = false;
        Play(0.0);
        return;
    }
    // No listener yet: the next per-frame update starts the source.
    m_PendingPlayOnAwake = true;
    // The data is requested now, so that loading can be under way while the source waits for a
    // listener.
    if (AudioClip* clip = GetClip())
        clip->LoadAudioData();
    // The node goes on the list for updates, not as a queued start. IsPlaying still answers true,
    // through m_PendingPlayOnAwake.
    m_Queued = false;
    audio->AddSource(m_Node);
}

// The order matters: the channel stops before its groups go, the filters leave the wet group
// before it is released, and the spatializer is released while m_GroupsKit still names its kit.
void AudioSource::RemoveFromManager()
{
    Stop(true);
    ReleaseFilters();
    ReleaseSpatializer();
    ReleaseAmbisonicRecord();
    ReleaseGroups();
    m_Queued = false;
    AudioObjectList::Unlink(m_Node);
}

void AudioSource::ReleaseKitObjectsForReset()
{
    // Asked before Stop, which would turn the answer to false. The playing position is saved in
    // PCM samples for the same reason, as the channel does not survive.
    m_PlayAfterReset = IsPlaying();
    m_PositionAfterReset = 0;
    if (!m_Channel.IsNull() && m_Channel->GetFMODChannel() != nullptr)
        m_Channel->GetFMODChannel()->getPosition(&m_PositionAfterReset, FMOD_TIMEUNIT_PCM);
    // Stop clears this flag, so it is carried around the call; a source still waiting for a
    // listener goes on waiting after the reset.
    const bool pendingPlayOnAwake = m_PendingPlayOnAwake;
    Stop(true);
    m_PendingPlayOnAwake = pendingPlayOnAwake;
    ReleaseSpatializer();
    ReleaseGroups();
}

void AudioSource::ResumeAfterReset()
{
    // Sources that were silent or paused at the reset are not started, because IsPlaying was false
    // for them.
    if (!m_PlayAfterReset)
        return;
    m_PlayAfterReset = false;
    if (m_PendingPlayOnAwake)
    {
        // Still waiting for a listener: the next update starts it.
        if (AudioManager* audio = GetAudioManagerPtr())
            audio->AddSource(m_Node);
        return;
    }
    Play(0.0);
    // Play makes a channel at the beginning of the sound, so the saved position is applied
    // afterwards. A position of zero needs no seek.
    if (!m_Channel.IsNull() && m_PositionAfterReset != 0)
        m_Channel->SetPositionPCM(m_PositionAfterReset);
}

// Creates whatever is lacking and leaves the rest, so it can be called before each play. Without a
// kit it does nothing and the group pointers stay as they are.
void AudioSource::EnsureGroups()
{
    AudioManager* audio = GetAudioManagerPtr();
    FMOD::System* kit = audio != nullptr ? audio->GetFMODSystem() : nullptr;
    if (kit == nullptr)
        return;
    if (m_GroupsKit != kit)
    {
        // Whatever the previous kit made went with it.
        m_DryGroup = m_WetGroup = nullptr;
        // Forgotten without a release, because the kit that made the unit no longer exists.
        // Comparing kits here catches a replacement that this source was not told about.
        m_SpatializerDSP = nullptr;
        m_SpatializerData = nullptr;
        m_GroupsKit = kit;
    }
    if (m_DryGroup == nullptr)
    {
        AUDIO_SOURCE_CHECK(kit->createChannelGroup("ASrcDryGroup", &m_DryGroup));
        m_FilterChainDirty = true;
    }
    if (m_WetGroup == nullptr)
    {
        AUDIO_SOURCE_CHECK(kit->createChannelGroup("ASrcWetGroup", &m_WetGroup));
        m_FilterChainDirty = true;
    }
    // Turning spatialization off frees the unit. With it on but no plug-in named in the settings,
    // no unit is made and no warning is given; the kit's own 3D panning then places the sound.
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr && !audio->m_SpatializerPlugin.empty())
    {
        if (AudioEffectInternal* definition = audio->FindSpatializerDefinition())
        {
            m_SpatializerDSP = definition->Instantiate(kit, nullptr, nullptr, nullptr, &m_SpatializerData);
            m_FilterChainDirty = true;
            // After a failure the pointer stays null, so ApplyCache falls back to the kit's
            // panning and the next call tries again.
            if (m_SpatializerDSP != nullptr)
            {
                m_SpatializerFlags = definition->GetFlags();
                RebuildFilterChain();
            }
            else
                DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                        "Audio source failed to initialize audio spatializer. Please check that the "
                                        "project audio settings and make sure that the selected spatializer is "
                                        "compatible with the target.");
        }
        else
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                    "Audio source failed to initialize audio spatializer. An audio spatializer is "
                                    "specified in the audio project settings, but the associated plugin was not found "
                                    "or initialized properly. Please make sure that the selected spatializer is "
                                    "compatible with the target.");
    }
    RouteGroups();
}

// Connects dry group, wet group and output. Normally the dry group feeds the wet one, which feeds
// the output; with effects bypassed the dry group goes straight to the output and so skips the
// filters on the wet group.
void AudioSource::RouteGroups()
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    FMOD::ChannelGroup* output = nullptr;
    if (AudioMixer* mixer = LiveOutputMixer())
        output = mixer->GetGroupOutput(m_OutputMixerGroup.m_GUID);
    else
        m_OutputMixerGroup = AudioMixerGroup(); // its mixer went: the source lets go of it
    // Reached without a mixer and also when the mixer has no output for the stored group id. The
    // choice decides whether the listener's effects are heard on this source.
    if (output == nullptr)
        output = m_BypassListenerEffects ? audio->GetChannelGroup_NoFX_UseVolume() : audio->GetChannelGroup_FX_UseVolume();
    if (output == nullptr)
        return;
    FMOD::ChannelGroup* dryParent = m_BypassEffects ? output : m_WetGroup;
    FMOD::ChannelGroup* parent = nullptr;
    // The present parent is compared first, so that a repeated call with unchanged routing does
    // not reconnect the groups.
    m_DryGroup->getParentGroup(&parent);
    if (parent != dryParent)
        AUDIO_SOURCE_CHECK(dryParent->addGroup(m_DryGroup));
    parent = nullptr;
    m_WetGroup->getParentGroup(&parent);
    if (parent != output)
        AUDIO_SOURCE_CHECK(output->addGroup(m_WetGroup));
    RebuildFilterChain();
}

AudioMixer* AudioSource::LiveOutputMixer() const
{
    const AudioManager* audio = GetAudioManagerPtr();
    // The manager is asked whether it still has this mixer before the pointer is used, since a
    // mixer can go away while a source still names it.
    AudioMixer* mixer = m_OutputMixerGroup.m_Mixer;
    return audio != nullptr && audio->HasMixer(mixer) ? mixer : nullptr;
}

// A null group returns the source to the manager's default groups. Routing is done at once, so a
// sound already playing moves to the new output.
void AudioSource::SetOutputAudioMixerGroup(const AudioMixerGroup* group)
{
    m_OutputMixerGroup = group != nullptr ? *group : AudioMixerGroup();
    RouteGroups();
}

void AudioSource::WakeOutputMixer()
{
    if (AudioMixer* mixer = LiveOutputMixer())
        mixer->WakeUp();
}

// Brings stored settings into range and passes them through the setters, which also hand them to
// an existing channel. It must run after a channel is made, as Play does, for pitch and loop to
// reach it.
void AudioSource::ApplySettings()
{
    RouteGroups();
    RebuildFilterChain();
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // Here the minimum yields to the maximum, while CheckConsistency raises the maximum instead. A
    // minimum of 20 with a maximum of 5 becomes 5 and 5.
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : std::min(m_MinDistance, m_MaxDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    // A step of zero refreshes the cache outside the regular updates, when no measured time has
    // passed.
    ComputeCache(0.0f);
}

// Starts the source, resumes it when its channel is paused, or restarts it when it is already
// playing. The new channel is only queued here; the manager starts it from its pending list.
void AudioSource::Play(double time)
{
    AudioManager* audio = GetAudioManagerPtr();
    if (audio == nullptr || audio->IsAudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Can not play a disabled audio source");
        return;
    }
    // The groups must exist before the channel is made, because the channel is put in the dry
    // group below.
    EnsureGroups();
    AudioClip* clip = GetClip();
    if (clip != nullptr && clip->GetAmbisonic() && m_Spatialize)
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                                "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not work "
                                "as expected.");
    // Only a clip whose loading has not begun is asked to load, so a load in progress is not
    // requested again.
    if (clip != nullptr && clip->GetLoadState() == SoundHandleInstance::kNone)
        clip->LoadAudioData();
    if (!m_Channel.IsNull())
    {
        AUDIO_SOURCE_CHECK(m_Channel->setChannelGroup(m_DryGroup));
        if (m_Channel->m_Paused)
        {
            // A paused channel resumes where it stopped.
            ApplySettings();
            ApplyCache(m_Channel);
            // Cleared before ApplyPauseState, which copies it to the channel. If the manager is
            // paused, the channel stays paused until the world resumes.
            m_Paused = false;
            ApplyPauseState(false, audio->GetPause());
            WakeOutputMixer();
            return;
        }
        // A channel that is running is dropped, so playing again starts from the beginning instead
        // of layering a second sound.
        Stop(false);
    }
    // Created paused, so that nothing is heard before the group, filters and settings below are in
    // place.
    if (clip != nullptr)
        m_Channel = clip->CreateChannel(true);
    else if (!PlayScriptFilter())
        return;
    // A clip without audio data gives an empty channel, and the source then stays off the pending
    // list.
    if (m_Channel.IsNull())
        return;
    AUDIO_SOURCE_CHECK(m_Channel->setChannelGroup(m_DryGroup));
    if (clip != nullptr && clip->GetAmbisonic())
        SetUpAmbisonicDecoder();
    RebuildFilterChain();
    ApplySettings();
    // Run after ApplySettings, which has just filled the cache with current values; the channel
    // then has its volume and position before it starts.
    const bool isVirtual = ApplyCache(m_Channel);
    // The spatializer may have been switched off while the source was idle. It is switched on
    // again when the channel is audible or when the manager does not virtualize effects.
    if (m_EffectsVirtualized && (!isVirtual || !audio->m_VirtualizeEffects))
        SetEffectsVirtualized(false);
    m_Paused = false;
    m_PlayTime = time;
    // Keeps IsPlaying true between this call and the moment the manager collects the channel
    // through GetPendingChannel.
    m_Queued = true;
    audio->AddPendingSource(m_Node);
    WakeOutputMixer();
}

// Can be called without a channel; it then still cancels a waiting play on awake and a scheduled
// start. Ends in IdleCheck, which needs m_Channel to be empty already to take the source off the
// list.
void AudioSource::Stop(bool)
{
    m_PendingPlayOnAwake = false;
    m_HasScheduledStart = false;
    if (!m_Channel.IsNull())
        m_Channel->Stop();
    m_Channel.Invalidate();
    m_Channel = SoundChannel();
    if (m_PlayedFilter != nullptr)
    {
        // The filter stops being the sound and becomes an ordinary effect again: its unit is
        // disconnected, and the dirty flag makes the next rebuild put it on the wet group.
        if (FMOD::DSP* dsp = m_PlayedFilter->GetDSP())
            AUDIO_SOURCE_CHECK(dsp->remove());
        m_PlayedFilter->SetPlayingSource(nullptr);
        m_PlayedFilter = nullptr;
        m_FilterChainDirty = true;
    }
    IdleCheck();
}

// Does nothing while there is a channel. Otherwise the source leaves the manager's lists and costs
// no further updates until it is played again.
void AudioSource::IdleCheck()
{
    if (!m_Channel.IsNull())
        return;
    m_Queued = false;
    AudioObjectList::Unlink(m_Node);
    const AudioManager* audio = GetAudioManagerPtr();
    // An idle source has nothing to spatialize, so its plug-in is switched off when the manager
    // virtualizes effects.
    if (audio != nullptr && audio->m_VirtualizeEffects)
        SetEffectsVirtualized(true);
}

// The cases are ordered: a queued start counts as playing before the kit reports anything, and a
// paused channel counts as not playing whatever the kit says.
bool AudioSource::IsPlaying() const
{
    if (m_Queued && m_Node.IsLinked() && !m_Paused)
        return true;
    // Without a channel, a source waiting for its listener already counts as playing, so that
    // callers do not start it a second time.
    if (m_Channel.IsNull())
        return m_PendingPlayOnAwake;
    if (m_Channel->m_Paused)
        return false;
    bool playing = false;
    if (m_Channel->isPlaying(&playing) == FMOD_OK && playing)
        return true;
    // A channel the kit does not yet report as playing still counts while it is pending.
    return m_Channel->IsPending();
}

void AudioSource::ApplyPauseState(bool applicationPaused, bool worldPaused)
{
    if (m_Channel.IsNull())
        return;
    const AudioManager* audio = GetAudioManagerPtr();
    const uint64_t now = audio != nullptr ? audio->GetDSPClock() : 0;
    if (applicationPaused || worldPaused)
    {
        // The channel's flag is set but m_Paused is not, so the source's own pause state is still
        // known when the world resumes.
        m_Channel->m_Paused = true;
        // Only the first pause notes the clock. A second pause on top would otherwise shorten the
        // time measured.
        if (m_PauseClock == 0)
            m_PauseClock = now;
    }
    else
    {
        if (m_PauseClock != 0 && m_HasScheduledStart)
        {
            // A start still ahead moves later by the time the world stood still.
            unsigned int high = 0, low = 0;
            if (m_Channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &high, &low) == FMOD_OK)
            {
                // With a start at 10000, a pause at 4000 and a resume at 7000, the start moves to
                // 13000. A start at 3000 would move to 6000, which is already past, so it is left
                // alone.
                const uint64_t moved = ((static_cast<uint64_t>(high) << 32) | low) + (now - m_PauseClock);
                if (moved > now)
                    AUDIO_SOURCE_CHECK(m_Channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START,
                                                           static_cast<unsigned int>(moved >> 32),
                                                           static_cast<unsigned int>(moved)));
            }
        }
        m_PauseClock = 0;
        // A source paused by itself stays paused when the world resumes.
        m_Channel->m_Paused = m_Paused;
    }
    m_Channel->UpdatePauseState();
}

// NaN is ignored and the old volume kept. The channel hears the new value when the cache is next
// computed and applied, not from this call.
void AudioSource::SetVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!");
        return;
    }
    if (std::isnan(pitch))
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!");
        return;
    }
    const AudioClip* clip = GetClip();
    // Playing backwards is refused for a clip with a nonzero compression format and a nonzero load
    // type; the earlier pitch stays. Either value being zero lets a negative pitch through.
    if (pitch < 0.0f && clip != nullptr && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != 0)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                                "supported for AudioClips which are stored in an uncompressed format or will be "
                                "decompressed at load time.");
        return;
    }
    m_Pitch = pitch;
    // Unlike the volume, the pitch goes to the channel at once. Without a channel it is stored,
    // and Play hands it over through ApplySettings.
    if (!m_Channel.IsNull())
    {
        m_Channel->m_Pitch = pitch;
        m_Channel->UpdatePitch();
    }
}

void AudioSource::SetLoop(bool loop)
{
    // Stored even without a channel, since ApplySettings passes it to the next one.
    m_Loop = loop;
    if (!m_Channel.IsNull())
        AUDIO_SOURCE_CHECK(m_Channel->SetLoop(loop));
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Compares what is wanted with what exists, so EnsureGroups runs only to make a lacking unit
    // or free one no longer wanted. It returns quickly when nothing differs, which suits the call
    // from ApplySettings.
    if (spatialize != (m_SpatializerDSP != nullptr))
    {
        m_FilterChainDirty = true;
        EnsureGroups();
    }
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip;
}

void AudioSource::SetClip(PPtr<AudioClip> clip)
{
    // Setting the same clip again leaves a playing sound undisturbed. Another clip stops the
    // source, which then needs a new Play.
    if (clip.GetInstanceID() == m_AudioClip.GetInstanceID())
        return;
    Stop(false);
    m_AudioClip = clip;
}

// Gives 1 when the object or an ancestor has a rigid body, else 2, and keeps the answer after the
// first search. The mode decides which of the two update entries measures movement, so that
// displacement is divided by the matching time step.
int AudioSource::VelocityUpdateMode()
{
    if (m_VelocityUpdateMode != 0)
        return m_VelocityUpdateMode;
    m_VelocityUpdateMode = 2;
    const TypeRecord* rigidbody = TypeManager::Get().FindTypeByName("Rigidbody");
    for (Transform* at = QueryTransform(); at != nullptr && rigidbody != nullptr; at = at->GetParent())
        if (at->GetGameObjectPtr() != nullptr && at->GetGameObjectPtr()->QueryComponentByType(rigidbody) != nullptr)
        {
            m_VelocityUpdateMode = 1;
            break;
        }
    return m_VelocityUpdateMode;
}

void AudioSource::AudioUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_PendingPlayOnAwake)
    {
        // Cleared before Play, so the source is started once even if Play returns early.
        m_PendingPlayOnAwake = false;
        ComputeCache(step);
        Play(0.0);
    }
    // The source has ended or could not start, so it gives up its place in the list instead of
    // being visited each frame.
    if (!IsPlaying() && m_Channel.IsNull())
    {
        IdleCheck();
        return;
    }
    if (VelocityUpdateMode() == 2)
        DoUpdate(step);
}

void AudioSource::AudioFixedUpdate()
{
    // Sources without a body are handled by AudioUpdate; updating them here too would measure the
    // same movement twice.
    if (VelocityUpdateMode() != 1)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    DoUpdate(time != nullptr ? time->GetFixedDeltaTime() : 0.0f);
}

// One full step for a playing source: compute the cache, apply it, then copy the matrices to the
// plug-ins. Each stage reads what the one before it wrote, so the order must stay.
void AudioSource::DoUpdate(float timeStep)
{
    if (!IsActiveAndEnabled())
        return;
    // The channel can be gone while the node is still listed; the queue state is cleared so that
    // IsPlaying stops answering true.
    if (m_Channel.IsNull())
    {
        m_HasScheduledStart = false;
        if (m_Queued)
        {
            m_Queued = false;
            AudioObjectList::Unlink(m_Node);
        }
        IdleCheck();
        return;
    }
    ComputeCache(timeStep);
    const AudioManager* audio = GetAudioManagerPtr();
    // ApplyCache stands first in the condition because it does the work of updating the channel.
    // Behind another test it could be skipped by short-circuit evaluation.
    const bool allVirtual = ApplyCache(m_Channel) && audio != nullptr && audio->m_VirtualizeEffects;
    if (allVirtual != m_EffectsVirtualized)
        SetEffectsVirtualized(allVirtual);
    UpdatePluginRecords();
}

// Gathers everything ApplyCache sends, from the transform, the current listener, the manager and
// the settings. It also needs the previous contents of m_Cache, for velocity and Doppler, so a few
// fields are read before they are overwritten.
void AudioSource::ComputeCache(float timeStep)
{
    AudioManager* audio = GetAudioManagerPtr();
    Transform* transform = QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_Cache.position;
    // Uses the cached position of the previous computation, which is replaced further down.
    const Vector3f velocity = AudioVelocityFromStep(m_Cache.position, position, timeStep);
    const AudioListener* listener = AudioListener::GetCurrent();
    if (listener != nullptr)
    {
        m_Cache.direction = position - listener->GetPosition();
        m_Cache.distance = Magnitude(m_Cache.direction);
        m_Cache.relativeVelocity = velocity - listener->GetVelocity();
    }
    else
    {
        // Without a listener the source is treated as lying at the ear and not moving against it.
        m_Cache.direction = Vector3f(0.0f, 0.0f, 0.0f);
        m_Cache.distance = 0.0f;
        m_Cache.relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
    m_Cache.position = position;
    m_Cache.velocity = velocity;

    const float distance = m_Cache.distance;
    m_Cache.spatialBlend = std::clamp(AudioSourceCurveValue(m_PanLevelCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f);
    // The curve gives a fraction of a full circle: 0.25 becomes a spread of 90 degrees.
    m_Cache.spread = std::clamp(AudioSourceCurveValue(m_SpreadCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f) * 360.0f;
    m_Cache.stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;
    // When reverb zones are bypassed the curve is not read and -1 is passed in its place.
    const float reverbCurve =
        m_BypassReverbZones ? -1.0f : AudioSourceCurveValue(m_ReverbZoneMixCustomCurve, distance, m_MaxDistance);
    AudioReverbZoneMix(m_BypassReverbZones, reverbCurve, m_Cache.reverbZoneMix, m_Cache.reverbRoom);
    const float dopplerFactor = audio != nullptr ? audio->m_DopplerFactor : 1.0f;
    // The level held from the previous computation: a source's first update hears no Doppler shift.
    m_Cache.dopplerPitch = AudioDopplerPitch(m_DopplerLevel > 0.0f ? m_Cache.dopplerLevel : 0.0f, m_Cache.spatialBlend,
                                             dopplerFactor, m_Cache.direction, m_Cache.relativeVelocity);
    // Stored after the pitch is computed, so it takes part from the next computation on.
    m_Cache.dopplerLevel = m_DopplerLevel;
    if (transform != nullptr)
        m_Cache.sourceMatrix = transform->GetLocalToWorldMatrix();
    m_Cache.listenerMatrix = listener != nullptr ? listener->GetListenerMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannelCount = audio != nullptr ? AudioSourceOutputChannels(*audio) : 2;
    const float rolloffScale = audio != nullptr ? audio->m_RolloffScale : 1.0f;
    m_Cache.distanceAttenuation =
        AudioRolloffGain(m_RolloffMode, distance, m_MinDistance, m_MaxDistance, rolloffScale, m_RolloffCustomCurve);
    float volume = m_Volume;
    float audibility = 1.0f;
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
    {
        // The plug-in may attenuate by distance its own way.
        if (m_SpatializerData->distanceAttenuationCallback != nullptr)
        {
            const auto callback = reinterpret_cast<AudioEffectDistanceAttenuationCallback>(m_SpatializerData->distanceAttenuationCallback);
            float result = 0.0f;
            // A result of zero means the plug-in supplied a value; with another result the
            // attenuation computed above stands.
            if (callback(static_cast<AudioEffectState*>(m_SpatializerDSP->m_State.plugindata), distance,
                         m_Cache.distanceAttenuation, &result) == 0)
                m_Cache.distanceAttenuation = result;
        }
        // Weakens the attenuation by the blend, so a 2D sound is not attenuated. An attenuation of
        // 0.25 at a blend of 0.5 gives -0.75 * 0.5 + 1 = 0.625. The blend is the one ApplyCache
        // last wrote to the record.
        audibility = (m_Cache.distanceAttenuation - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
        float mix = audibility;
        // Attenuation is applied in one place only. A plug-in that does it itself gets a mix of 1;
        // a spatializer on the dry group has it folded into the volume; one placed after the
        // effects gets it as the mix of its input, so the effects still work on the full signal.
        if ((m_SpatializerFlags & kAudioEffectFlagAppliesDistanceAttenuation) != 0)
            mix = 1.0f;
        else if (!m_SpatializePostEffects || m_BypassEffects)
        {
            volume *= audibility;
            audibility = 1.0f;
            mix = 1.0f;
        }
        // The kit's group units are processed in place and have no input connection to mix.
        int inputs = 0;
        if (m_DspCon == nullptr && m_SpatializerDSP->getNumInputs(&inputs) == FMOD_OK && inputs > 0)
            AUDIO_SOURCE_CHECK(m_SpatializerDSP->getInput(0, nullptr, &m_DspCon));
        if (m_DspCon != nullptr)
            AUDIO_SOURCE_CHECK(m_DspCon->setMix(mix));
    }
    // Tells the group how audible the source is when the attenuation is not already part of its
    // volume; in the other cases the factor is 1.
    if (m_DryGroup != nullptr)
        AUDIO_SOURCE_CHECK(m_DryGroup->setAudibilityFactor(audibility));
    m_Cache.volume = volume;
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
}

// Sends the cached values to the channel and the plug-in records, and returns whether the kit
// holds the channel as virtual. An empty handle counts as virtual, as nothing can be heard from
// it.
bool AudioSource::ApplyCache(const SoundChannel& handle)
{
    if (handle.IsNull())
        return true;
    SoundChannelInstance& channel = *handle.Get();
    const bool spatializer = m_SpatializerDSP != nullptr && m_SpatializerData != nullptr;
    FMOD::DSP* decoderDSP = channel.GetEffectDSP();
    AudioAmbisonicData* ambisonic = m_AmbisonicRecord != nullptr ? m_AmbisonicRecord->data : nullptr;
    const bool decoder = decoderDSP != nullptr && ambisonic != nullptr;
    // A plug-in that places the sound gets it unattenuated and undistorted by the kit's 3D.
    if (!spatializer && !decoder)
    {
        const float blend = std::clamp(channel.m_SpatialBlend, 0.0f, 1.0f);
        // Mixes the attenuation with full volume by the blend: an attenuation of 0.2 at a blend of
        // 0.5 gives 0.1 + 0.5 = 0.6, and a 2D sound stays at 1.
        channel.m_DistanceVolume = m_Cache.distanceAttenuation * blend + (1.0f - blend);
    }
    else
        channel.m_DistanceVolume = 1.0f;
    channel.UpdateVolume();
    if (decoder)
    {
        float attenuation = m_Cache.distanceAttenuation;
        if (ambisonic->distanceAttenuationCallback != nullptr)
        {
            const auto callback = reinterpret_cast<AudioEffectDistanceAttenuationCallback>(ambisonic->distanceAttenuationCallback);
            float result = 0.0f;
            if (callback(static_cast<AudioEffectState*>(decoderDSP->m_State.plugindata), m_Cache.distance, attenuation,
                         &result) == 0)
                attenuation = result;
        }
        // The decoder's attenuation is kept apart from m_DistanceVolume, which is 1 in this case,
        // and is multiplied into the channel's volume below.
        channel.m_SpatializerVolume = (attenuation - 1.0f) * ambisonic->spatialBlend + 1.0f;
    }
    const FMOD_VECTOR position = AudioSourceKitVector(m_Cache.position);
    const FMOD_VECTOR velocity = AudioSourceKitVector(m_Cache.velocity);
    AUDIO_SOURCE_CHECK(channel.set3DAttributes(&position, &velocity));
    // The kit's panning is switched off when a plug-in unit is present, otherwise the sound would
    // be placed twice.
    if (m_SpatializerDSP != nullptr || decoderDSP != nullptr)
    {
        channel.m_SpatialBlend = 0.0f;
        channel.Update3DPanLevel();
        channel.m_StereoPan = 0.0f;
        channel.UpdateStereoPan();
    }
    else
    {
        channel.m_SpatialBlend = m_Cache.spatialBlend;
        channel.Update3DPanLevel();
        AUDIO_SOURCE_CHECK(channel.set3DSpread(m_Cache.spread));
        channel.m_StereoPan = m_Cache.stereoPan;
        channel.UpdateStereoPan();
    }
    if (m_SpatializerData != nullptr)
    {
        // The plug-in gets the real blend, spread and pan that were withheld from the channel
        // above.
        m_SpatializerData->spatialBlend = m_Cache.spatialBlend;
        m_SpatializerData->spread = m_Cache.spread;
        m_SpatializerData->stereoPan = m_Cache.stereoPan;
    }
    if (ambisonic != nullptr)
    {
        ambisonic->spatialBlend = m_Cache.spatialBlend;
        ambisonic->spread = m_Cache.spread;
        ambisonic->stereoPan = m_Cache.stereoPan;
    }
    AUDIO_SOURCE_CHECK(channel.set3DMinMaxDistance(m_Cache.minDistance, m_Cache.maxDistance));
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->minDistance = m_Cache.minDistance;
        m_SpatializerData->maxDistance = m_Cache.maxDistance;
    }
    FMOD_REVERB_CHANNELPROPERTIES props{};
    // The present properties are read first, so that changing Room leaves the other fields as the
    // kit has them.
    AUDIO_SOURCE_CHECK(channel.getReverbProperties(&props));
    if (m_SpatializerData != nullptr)
        m_SpatializerData->reverbZoneMix = m_Cache.reverbZoneMix;
    if (ambisonic != nullptr)
        ambisonic->reverbZoneMix = m_Cache.reverbZoneMix;
    // With a plug-in, the zone mix went to its record above, so the channel's room level is a
    // fixed value instead of the one from the cache.
    props.Room = m_SpatializerData != nullptr || ambisonic != nullptr ? -10000 : m_Cache.reverbRoom;
    AUDIO_SOURCE_CHECK(channel.setReverbProperties(&props));
    channel.m_DopplerPitch = m_Cache.dopplerPitch;
    channel.UpdatePitch();
    channel.m_Volume = decoder ? m_Cache.volume * channel.m_SpatializerVolume : m_Cache.volume;
    // Muting reaches the decoder through its volume as well, since its record has a volume field
    // but is given no mute state.
    if (decoder)
        ambisonic->volume = m_Cache.mute ? 0.0f : m_Cache.volume;
    // Needed a second time, because m_Volume has changed since the update above.
    channel.UpdateVolume();
    AUDIO_SOURCE_CHECK(channel.setMute(m_Cache.mute));
    AUDIO_SOURCE_CHECK(channel.setPriority(m_Cache.priority));
    bool isVirtual = true;
    // When the kit cannot answer, the channel is treated as virtual.
    if (AUDIO_SOURCE_CHECK(channel.isVirtual(&isVirtual)) != FMOD_OK)
        return true;
    return isVirtual;
}

// Replaces the rolloff curve with samples of the older formula, volume over a denominator that
// grows with distance. It relies on m_Volume and m_MaxDistance having been read already, and
// leaves the source in custom rolloff mode so that the curve is used.
template <class TransferFunction>
void AudioSource::TransferLegacyRolloff(TransferFunction& transfer)
{
    float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    const float volume = m_Volume;
    auto height = [&](float d) {
        // At a distance of 1 the denominator is 1. With a factor of 0.5 and a volume of 1, a
        // distance of 3 gives a denominator of 2 and a height of 0.5. A denominator of zero or
        // less yields the plain volume, not a division.
        const float denominator = (d - 1.0f) * rolloffFactor + 1.0f;
        const float value = denominator <= 0.0f ? volume : std::min(maxVolume, volume / denominator);
        return std::max(minVolume, value);
    };
    m_RolloffCustomCurve = AnimationCurve();
    // The same formula at a distance of zero, where the denominator is 1 minus the factor.
    const float first = 1.0f - rolloffFactor <= 0.0f ? volume : std::min(maxVolume, volume / (1.0f - rolloffFactor));
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, std::max(minVolume, first)));
    // Distances double from 0.1, which puts keys densely where the curve bends most. A maximum of
    // 500 gives 13 keys here, the last near 409.6, besides the two end keys.
    for (float t = 0.1f; t < m_MaxDistance; t *= 2.0f)
    {
        Keyframe key(t, height(t));
        // Slopes are measured over a tenth of the key's distance on either side, so the step grows
        // with the spacing of the keys.
        const float step = t / 10.0f;
        key.inSlope = (height(t) - height(t - step)) / step;
        key.outSlope = (height(t + step) - height(t)) / step;
        m_RolloffCustomCurve.AddKey(key);
    }
    // Closes the curve at the maximum distance, which the loop stops short of.
    m_RolloffCustomCurve.AddKey(Keyframe(m_MaxDistance, height(m_MaxDistance)));
    m_RolloffMode = kAudioRolloffCustom;
}

// The order, names and alignment here form the stored layout, so a change to them needs a new
// stored version and an upgrade step below.
template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kAudioSourceStoredVersion);
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    // Remapping is concerned with references to other objects, so plain values and curves are
    // passed over.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Transfer(m_Mute, "Mute");
        transfer.Transfer(m_Spatialize, "Spatialize");
        transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
        transfer.Align();
        transfer.Transfer(m_Priority, "Priority");
        transfer.Transfer(m_DopplerLevel, "DopplerLevel");
        transfer.Transfer(m_MinDistance, "MinDistance");
        transfer.Transfer(m_MaxDistance, "MaxDistance");
        transfer.Transfer(m_Pan2D, "Pan2D");
        transfer.Transfer(m_RolloffMode, "rolloffMode");
        transfer.Transfer(m_BypassEffects, "BypassEffects");
        transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
        transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
        transfer.Align();
        transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
        transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
        transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
        transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
        // Upgrades exist for SafeBinaryRead alone. They come after the fields above because they
        // use the volume, maximum distance and curves just read.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsOldVersion(1))
                TransferLegacyRolloff(transfer);
            if (transfer.IsOldVersion(2))
            {
                // The reverb zone mix curve is not rescaled with the other three.
                AudioSourceScaleCurveTimes(m_RolloffCustomCurve, m_MaxDistance);
                AudioSourceScaleCurveTimes(m_PanLevelCustomCurve, m_MaxDistance);
                AudioSourceScaleCurveTimes(m_SpreadCustomCurve, m_MaxDistance);
            }
            // Only noted here; CheckConsistency does the upgrade, as it has to look at the clip's
            // own settings.
            if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2) || transfer.IsOldVersion(3))
                m_NeedsUpgrade = true;
        }
    }
}

namespace
{
// Serves both messages, since adding and removing a component need the same rebuild.
void AudioSourceOnComponentsChanged(Object* receiver, int, MessageData&)
{
    static_cast<AudioSource*>(receiver)->OnComponentsChanged();
}

void InitializeAudioSourceClass()
{
    // Messages are numbered before the class callbacks run; a program without the message
    // registry has nobody to send them.
    if (kOnDidAddComponent.GetMessageID() < 0 || kOnDidRemoveComponent.GetMessageID() < 0)
        return;
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(TypeOf<AudioSource>(), kOnDidAddComponent, &AudioSourceOnComponentsChanged,
                                    TypeOf<Component>());
    handler.RegisterMessageCallback(TypeOf<AudioSource>(), kOnDidRemoveComponent, &AudioSourceOnComponentsChanged,
                                    TypeOf<Component>());
    // Registering after the support table was built calls for building it again, so that it
    // includes these callbacks.
    if (handler.IsSupportTableBuilt())
        handler.BuildSupportTable();
}
} // namespace

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(AudioSource, kClassIDAudioSource, kTypeNoFlags, &InitializeAudioSourceClass, nullptr,
                                      nullptr)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
