/*
 * Runs a voice from request to end and bridges the time in which it has no kit channel. Setters
 * store their value in the parameter buffer; without a kit channel they raise a flag, with one
 * they call the kit at once. SetFMODChannel hooks up the end callback, reads the base frequency
 * and pushes the buffer and the composed factors. The voice is destroyed by Stop when no kit
 * channel exists, otherwise by the end callback. Handles share a counted weak block whose instance
 * pointer the destructor clears.
 */
#include "Modules/Audio/Public/sound/SoundChannel.h"
#include <algorithm>
#include <cstring>
#include "Modules/Audio/Public/sound/FMODErrorReport.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Reports quote this file as the system's own sources name it.
constexpr const char* kSourceFile = "./Modules/Audio/Public/sound/SoundChannel.cpp";
#define CHANNEL_CHECK(call, line) FMOD_ASSERT_AT(call, line, kSourceFile)

// Both words of a delay are flagged together, each in its own run of bits: a type of value 1 gives
// bits 6 and 10. High flags must end before bit 9 and low ones before bit 13, which leaves room
// for four types.
uint32_t DelayFlags(FMOD_DELAYTYPE type)
{
    return (ParameterBuffer::kDelayHigh << type) | (ParameterBuffer::kDelayLow << type);
}
} // namespace

// Flags select the stored values to send, and each is cleared before its call, so a call that
// fails here is not sent again by a later apply. Loop mode goes before the start position, and the
// 3D values come last.
void ParameterBuffer::Apply(FMOD::Channel* channel)
{
    if (!anyPending)
        return;
    anyPending = false;
    if ((pending & kMute) != 0)
    {
        pending &= ~kMute;
        CHANNEL_CHECK(channel->setMute(mute), 504);
    }
    if ((pending & kLoop) != 0)
    {
        pending &= ~kLoop;
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    }
    if ((pending & kPositionPCM) != 0)
    {
        pending &= ~kPositionPCM;
        CHANNEL_CHECK(channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM), 512);
    }
    if ((pending & kGroup) != 0)
    {
        pending &= ~kGroup;
        CHANNEL_CHECK(channel->setChannelGroup(group), 514);
    }
    if ((pending & kPriority) != 0)
    {
        pending &= ~kPriority;
        CHANNEL_CHECK(channel->setPriority(priority), 515);
    }
    if ((pending & kReverb) != 0)
    {
        pending &= ~kReverb;
        CHANNEL_CHECK(channel->setReverbProperties(&reverbproperties), 516);
    }
    // Testing the high flag is enough, because DelayFlags raises and clears both halves together.
    if ((pending & (kDelayHigh << FMOD_DELAYTYPE_DSPCLOCK_START)) != 0)
    {
        pending &= ~DelayFlags(FMOD_DELAYTYPE_DSPCLOCK_START);
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START], delaylo[FMOD_DELAYTYPE_DSPCLOCK_START]), 517);
    }
    if ((pending & (kDelayHigh << FMOD_DELAYTYPE_DSPCLOCK_END)) != 0)
    {
        pending &= ~DelayFlags(FMOD_DELAYTYPE_DSPCLOCK_END);
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END], delaylo[FMOD_DELAYTYPE_DSPCLOCK_END]), 518);
    }
    if ((pending & (kDelayHigh << FMOD_DELAYTYPE_DSPCLOCK_PAUSE)) != 0)
    {
        pending &= ~DelayFlags(FMOD_DELAYTYPE_DSPCLOCK_PAUSE);
        CHANNEL_CHECK(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE], delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]), 519);
    }
    // A velocity without a position waits (its flag stays).
    if ((pending & kPosition) != 0)
    {
        pending &= ~(kPosition | kVelocity);
        CHANNEL_CHECK(channel->set3DAttributes(&pos, &vel), 521);
    }
    if ((pending & kDistances) != 0)
    {
        pending &= ~kDistances;
        CHANNEL_CHECK(channel->set3DMinMaxDistance(minDist, maxDist), 524);
    }
    if ((pending & kSpread) != 0)
    {
        pending &= ~kSpread;
        CHANNEL_CHECK(channel->set3DSpread(spread), 525);
    }
}

// The SoundHandle copy counts as a reference on the sound, which keeps ReleaseIfNotReferenced from
// disposing of it while the voice lives.
SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused)
    : m_Paused(paused), m_UserData(this), m_SoundHandle(sound)
{
    m_SoundLink.owner = m_PendingLink.owner = m_ManagerLink.owner = this;
    m_Weak = TEVRA_NEW(SoundChannelWeakData, kMemAudio)(kMemAudio, this);
    if (SoundManager* manager = GetSoundManager())
        manager->LinkChannel(m_ManagerLink);
}

SoundChannelInstance::~SoundChannelInstance()
{
    if (m_EffectDSP != nullptr)
    {
        m_EffectDSP->release();
        m_EffectDSP = nullptr;
    }
    // The links are cut here, ahead of the members' own destruction, because dropping
    // m_SoundHandle may dispose of the sound, and its DestroyChannels must no longer find this
    // voice.
    m_SoundLink.Unlink();
    m_PendingLink.Unlink();
    m_ManagerLink.Unlink();
    // Handles may outlive the voice; they keep the block and read null from it, while the voice
    // gives up only its own reference.
    m_Weak->instance = nullptr;
    m_Weak->Release();
    m_Weak = nullptr;
}

void SoundChannelInstance::DestroyInstance(SoundChannelInstance* instance)
{
    TEVRA_DELETE(instance, kMemAudio);
}

// Order matters: user data goes in before the callback that reads it, and the base frequency is
// read before ApplyBufferedParameters, whose UpdatePitch multiplies by it. Passing null just
// detaches the voice from its kit channel.
void SoundChannelInstance::SetFMODChannel(FMOD::Channel* fmodchannel)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_FMODChannel = fmodchannel;
    if (fmodchannel == nullptr)
        return;
    if (m_EffectDSP != nullptr)
        fmodchannel->addDSP(m_EffectDSP, nullptr);
    CHANNEL_CHECK(fmodchannel->setUserData(&m_UserData), 116);
    CHANNEL_CHECK(fmodchannel->setCallback(FMODChannelCallback), 117);
    CHANNEL_CHECK(fmodchannel->getFrequency(&m_BaseFrequency), 118);
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    // SoundHandleInstance::CreateChannel starts the kit channel paused, so position, volume and
    // pitch are in place before UpdatePauseState can let it be heard.
    m_Parameters.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
    UpdateStereoPan();
    Update3DPanLevel();
}

FMOD_RESULT SoundChannelInstance::isPlaying(bool* playing)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
    {
        *playing = false;
        return FMOD_OK;
    }
    return CHANNEL_CHECK(m_FMODChannel->isPlaying(playing), 152);
}

// Either pointer may be null, which leaves the stored half as it was. Before the kit channel
// exists only the halves given are flagged, so a velocity alone waits for a position.
FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (pos != nullptr)
        m_Parameters.pos = *pos;
    if (vel != nullptr)
        m_Parameters.vel = *vel;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise((pos != nullptr ? ParameterBuffer::kPosition : 0u) | (vel != nullptr ? ParameterBuffer::kVelocity : 0u));
        return FMOD_OK;
    }
    m_Parameters.pending &= ~(ParameterBuffer::kPosition | ParameterBuffer::kVelocity);
    return CHANNEL_CHECK(m_FMODChannel->set3DAttributes(pos, vel), 162);
}

FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.minDist = minDist;
    m_Parameters.maxDist = maxDist;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kDistances);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kDistances;
    // The kit gets a minimum of at least 0 and a maximum no smaller than it: (5, 2) goes out as 5
    // and 5, (-1, 10) as 0 and 10.
    minDist = std::max(minDist, 0.0f);
    maxDist = minDist < maxDist ? maxDist : minDist;
    return CHANNEL_CHECK(m_FMODChannel->set3DMinMaxDistance(minDist, maxDist), 203);
}

FMOD_RESULT SoundChannelInstance::set3DSpread(float spread)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.spread = spread;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kSpread);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kSpread;
    spread = std::clamp(spread, 0.0f, 360.0f);
    return CHANNEL_CHECK(m_FMODChannel->set3DSpread(spread), 213);
}

FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup* group)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.group = group;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kGroup);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kGroup;
    return CHANNEL_CHECK(m_FMODChannel->setChannelGroup(group), 231);
}

FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    // The type indexes the delay arrays and shifts the flag bits, so one out of range is refused
    // before either is touched.
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    m_Parameters.delayhi[delaytype] = delayhi;
    m_Parameters.delaylo[delaytype] = delaylo;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(DelayFlags(delaytype));
        return FMOD_OK;
    }
    m_Parameters.pending &= ~DelayFlags(delaytype);
    return CHANNEL_CHECK(m_FMODChannel->setDelay(delaytype, delayhi, delaylo), 241);
}

// Answers from the stored values without asking the kit, so a delay that was never set reads as 0.
// Either output may be null when only one half is wanted.
FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    if (delayhi != nullptr)
        *delayhi = m_Parameters.delayhi[delaytype];
    if (delaylo != nullptr)
        *delaylo = m_Parameters.delaylo[delaytype];
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::setMute(bool mute)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.mute = mute;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kMute);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kMute;
    return CHANNEL_CHECK(m_FMODChannel->setMute(mute), 250);
}

FMOD_RESULT SoundChannelInstance::setPriority(int priority)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.priority = priority;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kPriority);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kPriority;
    return CHANNEL_CHECK(m_FMODChannel->setPriority(priority), 259);
}

FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    // Null leaves the stored copy alone and raises no flag, since there would be nothing to hand
    // over later.
    if (reverbproperties != nullptr)
        m_Parameters.reverbproperties = *reverbproperties;
    if (m_FMODChannel == nullptr)
    {
        if (reverbproperties != nullptr)
            m_Parameters.Raise(ParameterBuffer::kReverb);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kReverb;
    return CHANNEL_CHECK(m_FMODChannel->setReverbProperties(reverbproperties), 268);
}

FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* reverbproperties)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (reverbproperties != nullptr)
        *reverbproperties = m_Parameters.reverbproperties;
    if (m_FMODChannel == nullptr)
        return FMOD_OK;
    return CHANNEL_CHECK(m_FMODChannel->getReverbProperties(reverbproperties), 277);
}

FMOD_RESULT SoundChannelInstance::isVirtual(bool* isVirtual)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
    {
        *isVirtual = true;
        return FMOD_OK;
    }
    return CHANNEL_CHECK(m_FMODChannel->isVirtual(isVirtual), 288);
}

// Not-ready is treated as a delay, not a failure: the flag goes up and the voice tries again. Any
// other error is only logged, and the caller gets FMOD_OK on every path.
FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int samples)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.position_pcm = samples;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kPositionPCM);
        return FMOD_OK;
    }
    const FMOD_RESULT result = m_FMODChannel->setPosition(samples, FMOD_TIMEUNIT_PCM);
    if (result == FMOD_ERR_NOTREADY)
        m_Parameters.Raise(ParameterBuffer::kPositionPCM); // retried by Update and the next apply
    else if (result != FMOD_OK)
        CHANNEL_CHECK(result, 341);
    return FMOD_OK;
}

FMOD_RESULT SoundChannelInstance::SetLoop(bool loop)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    m_Parameters.loop = loop;
    if (m_FMODChannel == nullptr)
    {
        m_Parameters.Raise(ParameterBuffer::kLoop);
        return FMOD_OK;
    }
    m_Parameters.pending &= ~ParameterBuffer::kLoop;
    return CHANNEL_CHECK(m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF), 353);
}

void SoundChannelInstance::UpdateVolume()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    // The owners' volume and the distance factor multiply: 0.5 and 0.5 give 0.25. Changing either
    // field does not reach the kit channel until this runs.
    const float mixVolume = m_DistanceVolume * m_Volume;
    CHANNEL_CHECK(m_FMODChannel->setVolume(mixVolume), 408);
}

void SoundChannelInstance::UpdatePitch()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    // m_BaseFrequency holds the rate read when the kit channel arrived, so factors of 1.5 and 1 on
    // 44100 Hz set 66150 Hz, and repeated calls do not pile up.
    CHANNEL_CHECK(m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency), 418);
}

void SoundChannelInstance::UpdatePauseState()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    CHANNEL_CHECK(m_FMODChannel->setPaused(paused), 429);
}

void SoundChannelInstance::UpdateStereoPan()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    const float pan = std::clamp(m_StereoPan, -1.0f, 1.0f);
    CHANNEL_CHECK(m_FMODChannel->setPan(pan), 441);
}

void SoundChannelInstance::Update3DPanLevel()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr)
        return;
    FMOD_MODE mode = 0;
    // A voice in 2D mode has no 3D pan level to set, and if the mode cannot be read the level is
    // left alone too; neither case is logged.
    if (m_FMODChannel->getMode(&mode) != FMOD_OK || (mode & FMOD_2D) != 0)
        return;
    const float spatialLevel = std::clamp(m_SpatialBlend, 0.0f, 1.0f);
    CHANNEL_CHECK(m_FMODChannel->set3DPanLevel(spatialLevel), 460);
}

// The first unit wins: a later one is ignored, neither attached nor released here. Without a kit
// channel the unit is kept until SetFMODChannel attaches it.
void SoundChannelInstance::SetEffectDSP(FMOD::DSP* dsp)
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_EffectDSP != nullptr || dsp == nullptr)
        return;
    m_EffectDSP = dsp;
    if (m_FMODChannel != nullptr)
        m_FMODChannel->addDSP(dsp, nullptr);
}

// The instance may be gone when this returns, so callers must not use a raw pointer to it
// afterwards.
void SoundChannelInstance::Stop()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    // Clearing the pointer keeps the destructor, which may run further down inside this very call,
    // from releasing the unit again.
    if (m_EffectDSP != nullptr)
    {
        m_EffectDSP->release();
        m_EffectDSP = nullptr;
    }
    if (m_FMODChannel == nullptr)
    {
        DestroyInstance(this);
        return;
    }
    // The kit reports the end through the channel callback, which destroys this instance.
    CHANNEL_CHECK(m_FMODChannel->stop(), 393);
}

void SoundChannelInstance::Update()
{
    AUDIO_MAIN_THREAD_ONLY(__PRETTY_FUNCTION__);
    if (m_FMODChannel == nullptr || (m_Parameters.pending & ParameterBuffer::kPositionPCM) == 0)
        return;
    // The flag falls only on success, so any failure is tried again on the next call, without a
    // log line.
    if (m_FMODChannel->setPosition(m_Parameters.position_pcm, FMOD_TIMEUNIT_PCM) == FMOD_OK)
        m_Parameters.pending &= ~ParameterBuffer::kPositionPCM;
}

// Other event types, and user data that is missing or carries another tag, are answered with
// FMOD_OK and otherwise ignored. The pointer read here is the m_UserData that SetFMODChannel
// registered, which lives inside the voice.
FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD::Channel* fmodchannel, FMOD_CHANNEL_CALLBACKTYPE type, void*, void*)
{
    void* raw = nullptr;
    if (CHANNEL_CHECK(fmodchannel->getUserData((void**)&raw), 19) != FMOD_OK || raw == nullptr)
        return FMOD_OK;
    auto* userData = static_cast<SoundUserDataGeneric<SoundChannelInstance>*>(raw);
    if (userData->m_Type != SoundUserDataGeneric<SoundChannelInstance>::Tag() || type != FMOD_CHANNEL_CALLBACKTYPE_END ||
        userData->m_Owner == nullptr)
        return FMOD_OK;
    // Detach first, then destroy: clearing the user data stops a later callback on this kit
    // channel from reaching the deleted voice, and owner is copied out because m_UserData goes
    // away with the instance.
    CHANNEL_CHECK(fmodchannel->setUserData(NULL), 31);
    SoundChannelInstance* owner = userData->m_Owner;
    owner->m_FMODChannel = nullptr;
    DestroyInstance(owner);
    return FMOD_OK;
}

SoundChannel::SoundChannel(SoundChannelWeakData* data) : m_Data(data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundChannel::SoundChannel(const SoundChannel& other) : SoundChannel(other.m_Data) {}

// The new block is referenced before the old one is released, so assigning a handle to itself
// cannot drop the last reference in between.
SoundChannel& SoundChannel::operator=(const SoundChannel& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    Release();
    m_Data = other.m_Data;
    return *this;
}

SoundChannel::~SoundChannel()
{
    Release();
}

void SoundChannel::Release()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

// The handle does not own the voice: dropping it leaves the instance alive until Stop or the kit's
// end callback. The caller still has to link the voice into its sound's lists, as
// SoundHandleInstance::CreateChannel does.
SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    AUDIO_MAIN_THREAD_ONLY("static SoundChannel SoundChannel::Create(const SoundHandle&, bool)");
    SoundChannelInstance* instance = TEVRA_NEW(SoundChannelInstance, kMemAudio)(sound, paused);
    return SoundChannel(instance->GetWeakData());
}

SoundChannelInstance* SoundChannel::operator->() const
{
    AUDIO_MAIN_THREAD_ONLY("SoundChannelInstance *SoundChannel::operator->() const");
    // Null comes back both for an empty handle and for a voice that has ended, so callers need to
    // test before they dereference.
    return m_Data != nullptr ? m_Data->instance : nullptr;
}

void SoundChannel::Invalidate()
{
    if (m_Data != nullptr)
        m_Data->instance = nullptr;
}
