// A voice: its parameters as the mixer reads them, and its end.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include "Platform/AudioKit/AudioKitMixer.h"

namespace
{
// Keeps the settings of one voice: setters check and store them, and getters hand them back. A
// call first checks that the voice is in use and then checks its arguments, and a refused call
// leaves the voice as it was. Many of the calls also report themselves to an optional log hook
// before any check, so refused calls show up there too. A voice ends in End(), reached from stop()
// or from the release of the unit that feeds it, and its slot can then be used again. The hook and
// the not-ready counter below are shared by all channels.
void (*s_CallLog)(const char* call, void* userData) = nullptr;
void* s_CallLogUserData = nullptr;
// Zero unless a test raises it, and then it goes down by one for each setPosition() on a voice in
// use.
int s_NotReadyPositions = 0;

// Test hook: every channel call, with its arguments, as the caller made it.
void LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns at once when no hook is set, so nothing is formatted then. The declaration above lets
// the compiler check the arguments against the format string.
void LogCall(const char* format, ...)
{
    if (s_CallLog == nullptr)
        return;
    // Longer calls are cut to 255 characters plus the terminator. The buffer is gone when this
    // function returns, so a hook that wants to keep the text must copy it.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    s_CallLog(text, s_CallLogUserData);
}
} // namespace

// Passing null as the log turns logging off. The user data goes back to the hook unchanged.
void FMOD_SetChannelCallLogForTests(void (*log)(const char* call, void* userData), void* userData)
{
    s_CallLog = log;
    s_CallLogUserData = userData;
}

// With a count of 2, the next two setPosition() calls on voices in use return FMOD_ERR_NOTREADY
// and the third one seeks.
void FMOD_SetNotReadyPositionsForTests(int count)
{
    s_NotReadyPositions = count;
}

namespace FMOD
{
// Returns from the calling method itself, so it fits only methods that return FMOD_RESULT. The
// do/while wrapper makes it one statement that takes a semicolon.
#define KIT_CHANNEL_VALID() \
    do \
    { \
        if (!m_InUse) \
            return FMOD_ERR_INVALID_HANDLE; \
    } while (0)

// Callers must have checked m_InUse, since the sound's count would otherwise go down twice. The
// callback has to run first, because the lines below clear the sound and the user data it may ask
// for. Volume, pan and the other settings are not reset here.
void Channel::End()
{
    // The callback still sees a valid channel (its user data); afterwards the slot is free.
    if (m_Callback != nullptr)
        m_Callback(this, FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    // m_Sound is null for a voice fed by a unit, and then there is no count to lower.
    if (m_Sound != nullptr)
        --m_Sound->m_PlayingChannels;
    // The units outlive the voice. Without clearing the owner, a later Detach() would go looking
    // in the unit list of whichever voice holds this slot next.
    for (int u = 0; u < m_UnitCount; ++u)
        m_Units[u]->m_OwnerChannel = nullptr;
    m_UnitCount = 0;
    m_InUse = false;
    m_Ended = false;
    m_Sound = nullptr;
    m_SourceDSP = nullptr;
    m_Callback = nullptr;
    m_UserData = nullptr;
}

FMOD_RESULT Channel::stop()
{
    LogCall("stop()");
    KIT_CHANNEL_VALID();
    End();
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    LogCall("setPaused(%d)", paused ? 1 : 0);
    KIT_CHANNEL_VALID();
    m_Paused = paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    KIT_CHANNEL_VALID();
    if (paused == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *paused = m_Paused;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float volume)
{
    LogCall("setVolume(%g)", volume);
    KIT_CHANNEL_VALID();
    // Tested before the clamp, because comparisons with NaN are false and std::clamp would let it
    // through.
    if (std::isnan(volume))
        return FMOD_ERR_INVALID_PARAM;
    // 1.5 is stored as 1 and -0.2 as 0, and the call still succeeds.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    KIT_CHANNEL_VALID();
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *volume = m_Volume;
    return FMOD_OK;
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    LogCall("setFrequency(%g)", frequency);
    KIT_CHANNEL_VALID();
    // Refuses NaN and both infinities. Sign and size are not checked, so zero and negative rates
    // are stored as given.
    if (!std::isfinite(frequency))
        return FMOD_ERR_INVALID_PARAM;
    m_Frequency = frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    KIT_CHANNEL_VALID();
    if (frequency == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *frequency = m_Frequency;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPan(float pan)
{
    LogCall("setPan(%g)", pan);
    KIT_CHANNEL_VALID();
    if (std::isnan(pan))
        return FMOD_ERR_INVALID_PARAM;
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
    return FMOD_OK;
}

FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    LogCall("setDelay(%d, %u, %u)", static_cast<int>(delaytype), delayhi, delaylo);
    KIT_CHANNEL_VALID();
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Each delay type has its own 64-bit slot. High word 1 and low word 5 give 4294967301. The
    // cast must come before the shift, as a 32-bit value can't be shifted by 32.
    m_Delay[delaytype] = (static_cast<uint64_t>(delayhi) << 32) | delaylo;
    return FMOD_OK;
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    KIT_CHANNEL_VALID();
    if (delaytype < FMOD_DELAYTYPE_END_MS || delaytype >= FMOD_DELAYTYPE_MAX)
        return FMOD_ERR_INVALID_PARAM;
    // Either half may be left out by passing null. The low half below is simply the cast that
    // drops the upper 32 bits.
    if (delayhi != nullptr)
        *delayhi = static_cast<unsigned int>(m_Delay[delaytype] >> 32);
    if (delaylo != nullptr)
        *delaylo = static_cast<unsigned int>(m_Delay[delaytype]);
    return FMOD_OK;
}

FMOD_RESULT Channel::setMute(bool mute)
{
    LogCall("setMute(%d)", mute ? 1 : 0);
    KIT_CHANNEL_VALID();
    m_Mute = mute;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPriority(int priority)
{
    LogCall("setPriority(%d)", priority);
    KIT_CHANNEL_VALID();
    // Both ends are allowed, so 0 and 256 are valid priorities.
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    m_Priority = priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    KIT_CHANNEL_VALID();
    if (priority == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *priority = m_Priority;
    return FMOD_OK;
}

FMOD_RESULT Channel::setPosition(unsigned int position, FMOD_TIMEUNIT postype)
{
    LogCall("setPosition(%u, %u)", position, postype);
    KIT_CHANNEL_VALID();
    // Comes after the handle check but before the position is looked at, so even an out-of-range
    // seek gets the not-ready answer.
    if (s_NotReadyPositions > 0)
    {
        --s_NotReadyPositions;
        return FMOD_ERR_NOTREADY;
    }
    if (m_Sound == nullptr)
        return FMOD_ERR_UNSUPPORTED; // a voice fed by a unit has no position to seek to
    const unsigned int frames = m_Sound->ToFrames(position, postype);
    // With 1000 frames, 999 is the last position accepted. A sound whose length is 0 skips the
    // check.
    if (frames >= m_Sound->m_LengthFrames && m_Sound->m_LengthFrames > 0)
        return FMOD_ERR_INVALID_PARAM;
    m_Position = static_cast<double>(frames);
    // A seek also resets the direction, whichever way the voice was running.
    m_Forward = true;
    return FMOD_OK;
}

FMOD_RESULT Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT postype)
{
    KIT_CHANNEL_VALID();
    // Without a sound only the frame count can be given, since bytes need its frame size and
    // milliseconds its rate.
    if (position == nullptr || (m_Sound == nullptr && postype != FMOD_TIMEUNIT_PCM))
        return FMOD_ERR_INVALID_PARAM;
    // The position can lie between two frames. At 44100 Hz, 66150.7 becomes frame 66150, which is
    // 1500 ms.
    const double frames = std::floor(m_Position);
    switch (postype)
    {
    case FMOD_TIMEUNIT_PCM: *position = static_cast<unsigned int>(frames); break;
    case FMOD_TIMEUNIT_PCMBYTES: *position = static_cast<unsigned int>(frames) * m_Sound->FrameBytes(); break;
    case FMOD_TIMEUNIT_MS: *position = static_cast<unsigned int>(frames * 1000.0 / m_Sound->m_Frequency); break;
    default: return FMOD_ERR_INVALID_PARAM;
    }
    return FMOD_OK;
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    LogCall("setReverbProperties(%d)", properties != nullptr ? properties->Room : 0);
    KIT_CHANNEL_VALID();
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    m_Reverb = *properties;
    return FMOD_OK;
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    KIT_CHANNEL_VALID();
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *properties = m_Reverb;
    return FMOD_OK;
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* group)
{
    LogCall("setChannelGroup(%s)", group != nullptr ? group->m_Name : "null");
    KIT_CHANNEL_VALID();
    // Null means the master group, so this call never leaves a voice without a group.
    m_Group = group != nullptr ? group : m_System->m_Mixer->master;
    return FMOD_OK;
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** group)
{
    KIT_CHANNEL_VALID();
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *group = m_Group;
    return FMOD_OK;
}

FMOD_RESULT Channel::setCallback(FMOD_CHANNEL_CALLBACK callback)
{
    KIT_CHANNEL_VALID();
    // Null is fine and removes the callback, as End() tests for it.
    m_Callback = callback;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    LogCall("set3DAttributes(%g %g %g, %g %g %g)", pos ? pos->x : 0.0f, pos ? pos->y : 0.0f, pos ? pos->z : 0.0f, vel ? vel->x : 0.0f, vel ? vel->y : 0.0f, vel ? vel->z : 0.0f);
    KIT_CHANNEL_VALID();
    // A null pointer leaves that vector unchanged, so position and velocity can be set separately.
    if (pos != nullptr)
        m_Pos = *pos;
    if (vel != nullptr)
        m_Vel = *vel;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    LogCall("set3DMinMaxDistance(%g, %g)", mindistance, maxdistance);
    KIT_CHANNEL_VALID();
    // Written as negated comparisons so that NaN fails too. Equal distances are allowed.
    if (!(mindistance >= 0.0f) || !(maxdistance >= mindistance))
        return FMOD_ERR_INVALID_PARAM;
    m_MinDistance = mindistance;
    m_MaxDistance = maxdistance;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeSettings(float insideangle, float outsideangle, float outsidevolume)
{
    KIT_CHANNEL_VALID();
    if (insideangle < 0.0f || outsideangle < insideangle || outsidevolume < 0.0f || outsidevolume > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    m_ConeInside = insideangle;
    m_ConeOutside = outsideangle;
    m_ConeOutsideVolume = outsidevolume;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DConeOrientation(FMOD_VECTOR* orientation)
{
    KIT_CHANNEL_VALID();
    if (orientation == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    m_ConeOrientation = *orientation;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    LogCall("set3DSpread(%g)", angle);
    KIT_CHANNEL_VALID();
    if (!(angle >= 0.0f && angle <= 360.0f))
        return FMOD_ERR_INVALID_PARAM;
    m_Spread = angle;
    return FMOD_OK;
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    LogCall("set3DPanLevel(%g)", level);
    KIT_CHANNEL_VALID();
    if (!(level >= 0.0f && level <= 1.0f))
        return FMOD_ERR_INVALID_PARAM;
    m_PanLevel = level;
    return FMOD_OK;
}

FMOD_RESULT Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    KIT_CHANNEL_VALID();
    // A full unit list gives the same error as a null unit.
    if (dsp == nullptr || m_UnitCount >= static_cast<int>(sizeof(m_Units) / sizeof(m_Units[0])))
        return FMOD_ERR_INVALID_PARAM;
    // A unit has one owner at a time. It must leave the old list before m_OwnerChannel is
    // overwritten, because Detach() finds that list through the owner.
    dsp->Detach();
    m_Units[m_UnitCount++] = dsp;
    dsp->m_OwnerChannel = this;
    if (connection != nullptr)
        *connection = nullptr;
    return FMOD_OK;
}

// Skips the usual macro so that the flag is written even for a free slot: the caller then gets
// false together with FMOD_ERR_INVALID_HANDLE. A voice marked as ended also gives false, but with
// FMOD_OK.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isplaying = m_InUse && !m_Ended;
    return m_InUse ? FMOD_OK : FMOD_ERR_INVALID_HANDLE;
}

FMOD_RESULT Channel::isVirtual(bool* isvirtual)
{
    KIT_CHANNEL_VALID();
    if (isvirtual == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *isvirtual = m_Virtual;
    return FMOD_OK;
}

// Only the loop and 2D/3D bits of a voice may change.
FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    LogCall("setMode(%u)", mode);
    KIT_CHANNEL_VALID();
    constexpr FMOD_MODE kLoopBits = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
    constexpr FMOD_MODE kPlacementBits = FMOD_2D | FMOD_3D;
    // Each set of bits is replaced only if the caller names one of them. Passing just FMOD_3D to a
    // voice with FMOD_LOOP_NORMAL and FMOD_2D keeps the loop and swaps the placement.
    if ((mode & kLoopBits) != 0)
        m_Mode = (m_Mode & ~kLoopBits) | (mode & kLoopBits);
    if ((mode & kPlacementBits) != 0)
        m_Mode = (m_Mode & ~kPlacementBits) | (mode & kPlacementBits);
    return FMOD_OK;
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    LogCall("getMode()");
    KIT_CHANNEL_VALID();
    if (mode == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *mode = m_Mode;
    return FMOD_OK;
}

// Succeeds with a null sound for a voice fed by a unit.
FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    KIT_CHANNEL_VALID();
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = m_Sound;
    return FMOD_OK;
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    KIT_CHANNEL_VALID();
    m_UserData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    KIT_CHANNEL_VALID();
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *userdata = m_UserData;
    return FMOD_OK;
}
} // namespace FMOD
